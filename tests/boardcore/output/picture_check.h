#pragma once

// The board pictures as picture_check.py reads them: Python's standard
// library only, nothing shared with the writer or with Qt.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "process/process.h"

namespace dova::test {

struct picture_facts {
    bool ok = false;
    std::string output;  // the reader's JSON, or its complaint
    long width = 0;
    long height = 0;
    long ink = 0;                      // pixels not of the background
    std::array<long, 4> ink_box{};     // BMP only: left, top, right, bottom [px]
    std::string background;            // BMP only: palette entry 0, rrggbb
};

namespace picture_detail {
inline long number_after(const std::string& text, const std::string& key, size_t from = 0) {
    const size_t at = text.find("\"" + key + "\": ", from);
    return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + key.size() + 4, nullptr, 10);
}
}  // namespace picture_detail

// kind "bmp" or "png"; a BMP's ink written as a PGM mask when mask is given.
inline picture_facts read_picture(const std::string& kind, const std::filesystem::path& file,
                                  const std::filesystem::path& mask = {}) {
    platform::process_options o;
    o.capture_output = true;
    std::vector<std::string> args{PICTURE_CHECK_SCRIPT, kind, file.string()};
    if (!mask.empty()) args.push_back(mask.string());
    const platform::process_result r = platform::run_program("/usr/bin/python3", args, o);
    picture_facts f;
    f.output = r.output;
    f.ok = r.started && r.exit_code == 0;
    if (!f.ok) return f;
    using picture_detail::number_after;
    f.width = number_after(r.output, "width");
    f.height = number_after(r.output, "height");
    f.ink = number_after(r.output, "ink");
    const size_t box = r.output.find("\"ink_box\": [");
    if (box != std::string::npos) {
        const char* p = r.output.c_str() + box + 12;
        for (long& v : f.ink_box) {
            char* end = nullptr;
            v = std::strtol(p, &end, 10);
            p = end + 1;
        }
    }
    const size_t bg = r.output.find("\"background\": \"");
    if (bg != std::string::npos) f.background = r.output.substr(bg + 15, 6);
    return f;
}

}  // namespace dova::test
