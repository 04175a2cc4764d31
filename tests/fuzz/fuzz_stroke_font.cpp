#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "stroke_font.h"

// Run open-ended with: scripts/fuzz.sh stroke_font 300 (seeds in corpus/stroke_font/).
// A damaged or hostile stroke font file: the first bytes are also laid out
// as a text, so every glyph's records are looked up in whatever the file
// holds.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace dova::paint;
    const stroke_font font = stroke_font::from_bytes(std::span<const uint8_t>(data, size));
    const std::string text(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
    for (int32_t value : {4, 100000, 2147483647}) {
        stroke_layout layout(font, text, value);
        std::vector<stroke_point> points;
        for (int i = 0; i < 10000 && layout.next(points) > 0; ++i)
            if (points.size() > 512) __builtin_trap();
    }
    return 0;
}
