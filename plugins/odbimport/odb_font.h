#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "odb_line_reader.h"

namespace dova::odb {

// A stroke font of a job's "fonts" folder: glyphs of line strokes in font
// units, drawn by text records scaled to their character size.
struct odb_stroke {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool dark = true;   // "P"
    bool round = true;  // "R"
    double width = 0;
};

struct odb_glyph {
    unsigned char character = 0;
    std::vector<odb_stroke> strokes;
};

struct odb_font {
    std::string name;  // as a text record asked for it
    bool found = false;  // false: there is no such font, and it is not looked for again
    double xsize = 0;  // character cell [font units]
    double ysize = 0;
    double offset = 0;
    std::vector<odb_glyph> glyphs;

    // The first glyph of the character, or null.
    const odb_glyph* glyph(unsigned char c) const;
    // Makes glyph() find each character's first glyph; after reading.
    void index_glyphs();

private:
    std::array<int32_t, 256> first_glyph_{};  // index + 1; 0 for none
};

// The most strokes one glyph may have. Real glyphs have a few, at most
// about fifteen; a glyph of more is dropped, so that a text cannot draw
// far more than its length.
inline constexpr std::size_t odb_max_glyph_strokes = 64;

// Reads a font file: XSIZE, YSIZE and OFFSET lines, and glyphs from CHAR to
// ECHAR with one LINE per stroke. Lines of any other form are skipped, and
// so are strokes outside a CHAR ... ECHAR run.
odb_font odb_read_font(odb_line_reader& lines);

// Fonts looked up by a read, found or not, each read once.
using odb_font_cache = std::deque<odb_font>;

}  // namespace dova::odb
