/*
 * Derives output names from a typed path, a setting or a layer name, and prepares text for
 * writing. The name rules are pure byte arithmetic on the end of the path; only the existence
 * check touches the disk.
 */
#include "shell/output/export_names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "fs/fs.h"

// The length test keeps the index from wrapping. "top.jpeg" has 'j' in that place, so it counts as
// having no extension.
bool HasTypedExtension(std::string_view path) { return path.size() > 3 && path[path.size() - 4] == '.'; }

std::string WithExtension(std::string_view path, std::string_view extension) {
    std::string out(path);
    if (!HasTypedExtension(path)) out += extension;
    return out;
}

std::string ExtensionFromSaveName(std::string_view save_name) {
    const std::size_t dot = save_name.find('.');
    return std::string(dot == std::string_view::npos ? save_name : save_name.substr(dot));
}

namespace {

// The path must hold at least three bytes, otherwise the subtraction wraps and nothing is cut;
// both callers check this first.
std::string with_last_three(std::string_view path, std::string_view ending) {
    return std::string(path.substr(0, path.size() - 3)) + std::string(ending);
}

}  // namespace

std::string PictureBmpPath(std::string_view chosen) {
    return HasTypedExtension(chosen) ? with_last_three(chosen, "bmp") : std::string(chosen) + ".bmp";
}

std::string PicturePngPath(std::string_view bmp_path) {
    return bmp_path.size() < 3 ? std::string(bmp_path) + ".png" : with_last_three(bmp_path, "png");
}

std::string OutputTextPath(std::string_view output_path) {
    // No dot is looked for: "top.gbr" gives "top.txt", and a path under four bytes is kept whole.
    const std::string_view stem = output_path.size() < 4 ? output_path : output_path.substr(0, output_path.size() - 4);
    return std::string(stem) + ".txt";
}

void RemoveCarriageReturns(std::string& text) { std::erase(text, '\r'); }

std::string CrLfLines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        // Dropping these first makes "a\r\nb" and "a\nb" come out alike, without a doubled
        // carriage return.
        if (c == '\r') continue;
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::optional<std::u16string> LayerFileName(std::u16string_view layer_name) {
    if (layer_name.empty() || layer_name == u"." || layer_name == u"..") return std::nullopt;
    std::u16string name(layer_name);
    for (char16_t& c : name)
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F) c = u'_';
    return name;
}

bool FileExistsCp936(std::string_view path) {
    std::error_code error;
    // The error_code overload reports failure instead of throwing, so a path that cannot be
    // examined counts as not existing.
    const std::filesystem::file_status status = std::filesystem::status(dova::platform::path_from_gbk(path), error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}
