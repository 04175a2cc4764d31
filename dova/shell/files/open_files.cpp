/*
 * Sorts files handed to the program into a project to open or a list to import. A path is split as
 * UTF-16, tested by its extension and leading bytes, and converted to code page 936 for the links.
 * A project that is found travels through the shared string of open_project_path, which is filled
 * before the command that reads it is sent.
 */
#include "shell/files/open_files.h"

#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "services/gbk_text.h"

namespace {

constexpr std::array<std::string_view, 5> project_tags{"GBR5.2", "GBR5.3", "GBR5.4", "GBR5.5", "GBR5.6"};

std::size_t separator_of(std::u16string_view path) {
    // A backslash counts only when the path has no slash at all, so "C:/a\b.gbr" has the file name
    // "a\b.gbr".
    const std::size_t slash = path.rfind(u'/');
    return slash != std::u16string_view::npos ? slash : path.rfind(u'\\');
}

}  // namespace

// "C:/jobs/top.gbr" gives "gbr" and "C:/jobs"; "C:/jobs/top" has no dot in its name and gives
// "top" twice.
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
    // Opened by its UTF-16 path, so names code page 936 cannot hold open too.
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    if (!file) return false;
    std::array<char, 6> head{};
    file.read(head.data(), head.size());
    // A file shorter than the six bytes of a tag is no project; without this check its zero-filled
    // rest would be compared.
    if (file.gcount() != static_cast<std::streamsize>(head.size())) return false;
    const std::string_view read(head.data(), head.size());
    return std::ranges::find(project_tags, read) != project_tags.end();
}

std::string& open_project_path() {
    static std::string path;
    return path;
}

void OpenQueuedFiles(const std::vector<std::u16string>& queued, const queued_file_links& links) {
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
    // Both forms go along, since code page 936 may lose characters that the UTF-16 path keeps.
    for (const std::u16string& path : queued) files.push_back({WideToGbk(path), path});
    if (links.import_files) links.import_files(files);
}

std::vector<std::u16string> DroppedLocalFiles(const QMimeData& data) {
    std::vector<std::u16string> files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdU16String());
    return files;
}
