#include "dx_iface.h"

#include <cstdio>
#include <string>

#include "dxf_reader.h"

namespace dova::cad {

namespace {

// The text after the file name's last ".", upper-cased byte by byte; the
// whole name when it has none. Dots in folder names do not count.
std::string upper_extension(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? name : name.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext;
}

void say(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

}  // namespace

bool dx_iface::import_file(const std::filesystem::path& path, dx_drawing& drawing) {
    const std::string ext = upper_extension(path);
    if (ext == "DXF") {
        dx_iface iface(drawing);
        return dxf::read_dxf_file(path, iface).ok;
    }
    if (ext == "DWG") return false;  // DWG drawings are not read
    say("file extension can be dxf or dwg\n");
    return false;
}

}  // namespace dova::cad
