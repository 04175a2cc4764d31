#include "fs/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "dynlib/dynlib.h"
#include "text/text.h"

namespace fs = std::filesystem;

namespace dova::platform {

fs::path path_from_gbk(std::string_view gbk) {
    std::string utf8 = gbk_to_utf8(gbk);
    for (char& c : utf8)
        if (c == '\\') c = '/';
    return fs::path(utf8);
}

std::string gbk_from_path(const fs::path& path) { return utf8_to_gbk(path.string()); }

fs::path user_files_folder() {
    const fs::path program = program_folder();
    if (!program.empty() && ::access(program.c_str(), W_OK) == 0) return program;
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && *data_home == '/') return fs::path(data_home) / "dova";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".local" / "share" / "dova";
}

std::optional<fs::path> path_inside(const fs::path& folder, std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::string text(name);
    for (char& c : text)
        if (c == '\\') c = '/';
    const fs::path relative(text);
    if (relative.is_absolute() || relative.has_root_name()) return std::nullopt;
    for (const auto& step : relative)
        if (step == "..") return std::nullopt;

    // A symbolic link already inside the folder could still lead out of it.
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(folder, ec);
    if (ec) return std::nullopt;
    const fs::path resolved = fs::weakly_canonical(base / relative, ec);
    if (ec) return std::nullopt;
    auto b = base.begin();
    auto r = resolved.begin();
    for (; b != base.end(); ++b, ++r)
        if (r == resolved.end() || *b != *r) return std::nullopt;
    return folder / relative;
}

temp_folder::temp_folder(const fs::path& parent) {
    std::error_code ec;
    const fs::path base = parent.empty() ? fs::temp_directory_path(ec) : parent;
    if (ec) return;
    std::string pattern = (base / "dova-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

temp_folder::~temp_folder() { remove(); }

temp_folder::temp_folder(temp_folder&& other) noexcept : path_(std::move(other.path_)) {
    other.path_.clear();
}

temp_folder& temp_folder::operator=(temp_folder&& other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

void temp_folder::remove() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
    path_.clear();
}

atomic_file::atomic_file(const fs::path& target) : target_(target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return;
    temp_ = pattern;
    // mkstemp makes the file private; a saved document gets ordinary rights.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        abandon();
    }
}

atomic_file::~atomic_file() { abandon(); }

bool atomic_file::commit() {
    if (!file_) return false;
    bool good = std::ferror(file_) == 0 && std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
    good = (std::fclose(file_) == 0) && good;
    file_ = nullptr;
    if (good && ::rename(temp_.c_str(), target_.c_str()) == 0) {
        temp_.clear();
        return true;
    }
    abandon();
    return false;
}

void atomic_file::abandon() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool save_file_atomically(const fs::path& target, std::string_view bytes) {
    atomic_file out(target);
    if (!out.ok()) return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size())
        return false;
    return out.commit();
}

std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return data;
}

}  // namespace dova::platform
