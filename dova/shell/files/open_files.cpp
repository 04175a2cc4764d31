#include "shell/files/open_files.h"

#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "fs/fs.h"
#include "fs/plain_file.h"
#include "services/gbk_text.h"

namespace {

constexpr std::array<std::string_view, 5> project_tags{"GBR5.2", "GBR5.3", "GBR5.4", "GBR5.5", "GBR5.6"};

constexpr std::size_t tag_bytes = 6;

// Something there that is neither a regular file nor a folder: a pipe, a
// device or a socket. A stat, which never waits; a missing file is not one.
bool IsSpecialFile(const std::u16string& path) {
    const std::filesystem::path p(path);
    std::error_code ec;
    return std::filesystem::exists(p, ec) && !std::filesystem::is_directory(p, ec) &&
           !dova::platform::is_plain_file(p);
}

std::size_t separator_of(std::u16string_view path) {
    const std::size_t slash = path.rfind(u'/');
    return slash != std::u16string_view::npos ? slash : path.rfind(u'\\');
}

}  // namespace

file_name_split SplitFileName(std::u16string_view path) {
    const std::size_t sep = separator_of(path);
    const std::u16string_view name = sep == std::u16string_view::npos ? path : path.substr(sep + 1);
    const std::size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos) return {std::u16string(name), std::u16string(name)};
    const std::u16string_view folder = sep == std::u16string_view::npos ? std::u16string_view() : path.substr(0, sep);
    return {std::u16string(name.substr(dot + 1)), std::u16string(folder)};
}

bool IsTaggedProject(const std::u16string& path) {
    const std::u16string extension = SplitFileName(path).extension;
    if (extension != u"dova" && extension != u"DOVA") return false;
    // Opened by its UTF-16 path, so names code page 936 cannot hold open too;
    // a pipe or device is refused before it is opened.
    const std::optional<std::string> head = dova::platform::read_file_start(std::filesystem::path(path), tag_bytes);
    if (!head || head->size() != tag_bytes) return false;
    return std::ranges::find(project_tags, std::string_view(*head)) != project_tags.end();
}

std::string& open_project_path() {
    static std::string path;
    return path;
}

void OpenQueuedFiles(const std::vector<std::u16string>& given, const queued_file_links& links) {
    std::vector<std::u16string> queued, unreadable;
    for (const std::u16string& path : given) (IsSpecialFile(path) ? unreadable : queued).push_back(path);
    if (!unreadable.empty() && links.report_unreadable) links.report_unreadable(unreadable);
    if (queued.empty()) return;
    for (const std::u16string& path : queued) {
        if (!IsTaggedProject(path)) continue;
        open_project_path() = WideToGbk(path);
        if (links.do_command) links.do_command(open_queued_project_command);
        return;
    }
    // The folder of the last file, even when its name has no dot (the split
    // then gives the name, which is no folder).
    const std::u16string& last = queued.back();
    const std::size_t sep = separator_of(last);
    if (links.store_read_folder && sep != std::u16string::npos) links.store_read_folder(WideToGbk(last.substr(0, sep)));
    std::vector<import_file> files;
    files.reserve(queued.size());
    for (const std::u16string& path : queued) files.push_back({WideToGbk(path), path});
    if (links.import_files) links.import_files(files);
}

std::vector<std::u16string> DroppedLocalFiles(const QMimeData& data) {
    std::vector<std::u16string> files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdU16String());
    return files;
}
