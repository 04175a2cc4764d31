/*
 * Locates a job's folders and files on disk. The lookups go through odb_list_folder, whose sorted
 * names make the result independent of the order in which the file system lists entries. After
 * unpacking, the job folder is picked out first; from there a path is walked one name at a time,
 * refusing symbolic links at each step, and the end result is checked against the private folder.
 * Nothing is cached, so each call reads the disk anew.
 */
#include "odb_find.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "fs/fs.h"
#include "odb_matrix.h"
#include "odb_text.h"

namespace dova::odb {
namespace {

namespace fs = std::filesystem;

bool is_plain_folder(const fs::path& path) {
    // lstat looks at the entry itself, so a link to a folder does not count as a folder; neither
    // does a missing path.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_tar(const fs::path& path) { return odb_path_extension(path.string()) == ".tar"; }

// The folder itself is tested before its children, and depth is 0 at the start, so a folder eight
// levels down is still tested but not entered further. Names that are files list as empty and end
// their branch at once.
std::optional<fs::path> find_steps_below(const fs::path& folder, int depth) {
    const auto names = odb_list_folder(folder);
    if (std::find(names.begin(), names.end(), "steps") != names.end()) return folder;
    if (depth >= odb_max_search_depth) return std::nullopt;
    for (const auto& name : names)
        if (auto found = find_steps_below(folder / name, depth + 1)) return found;
    return std::nullopt;
}

}  // namespace

std::vector<std::string> odb_list_folder(const fs::path& folder) {
    std::vector<std::string> names;
    if (!is_plain_folder(folder)) return names;
    // With the error code an unreadable folder ends the loop instead of throwing, and the names
    // gathered so far are kept.
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

odb_unpacked_entries odb_find_job_folder(const fs::path& unpack_folder) {
    odb_unpacked_entries found;
    const auto names = odb_list_folder(unpack_folder);
    if (names.size() >= 3) {
        if (std::find(names.begin(), names.end(), "steps") != names.end()) found.job_folder = unpack_folder;
        return found;
    }
    // A folder is the job. A file is the archive inside a compressed one:
    // a gzip names its member as it likes, so a .tgz may leave "board" or
    // "board.gz" as well as "board.tar"; a .tar is preferred when there
    // are several.
    for (const auto& name : names) {
        const fs::path path = unpack_folder / name;
        if (is_plain_folder(path)) {
            found.job_folder = path;
            return found;
        }
        // The first file is taken, a ".tar" replaces whatever is held, and another file replaces
        // only a non-tar. With "board.tar" and "notes", the second fails all three tests and
        // "board.tar" stays.
        if (found.archive_path.empty() || is_tar(path) || !is_tar(found.archive_path)) found.archive_path = path;
    }
    return found;
}

std::optional<fs::path> odb_find_steps_folder(const fs::path& start) { return find_steps_below(start, 0); }

std::optional<fs::path> odb_find_entry(const fs::path& folder, std::string_view name) {
    if (!odb_name_is_path_safe(name)) return std::nullopt;
    const auto names = odb_list_folder(folder);
    auto match = std::find(names.begin(), names.end(), name);
    if (match == names.end()) {
        const std::string wanted = upper_copy(name);
        match = std::find_if(names.begin(), names.end(), [&](const std::string& n) { return upper_copy(n) == wanted; });
    }
    if (match == names.end()) return std::nullopt;
    const fs::path path = folder / *match;
    struct stat st {};
    // A match that is a link ends the search without trying another spelling.
    if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return std::nullopt;
    return path;
}

std::optional<fs::path> odb_find_job_path(const fs::path& private_folder, const fs::path& job_folder,
                                          const std::vector<std::string_view>& parts) {
    fs::path path = job_folder;
    for (const auto part : parts) {
        auto next = odb_find_entry(path, part);
        if (!next) return std::nullopt;
        path = *next;
    }
    // This compares spelling only: /t/a/steps against /t/a gives "steps", while /t/b against /t/a
    // gives "../b" and is refused.
    const auto relative = path.lexically_relative(private_folder);
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    return platform::path_inside(private_folder, relative.string());
}

}  // namespace dova::odb
