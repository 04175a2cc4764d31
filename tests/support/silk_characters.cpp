/*
 * Builds a Gerber text of stroke-font characters together with a list of where each one was inked,
 * so that a search result can be checked against it. write_silk_sheet emits the header, the rows
 * and the words; sheet_writer::put draws one character and records its box in the same step, which
 * keeps text and list in agreement. character_at then looks up a found box in that list.
 */
#include "silk_characters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "common/stroke_glyphs.h"
#include "tools/stroke_text_writer.h"

namespace dova::test {

namespace {

constexpr double units_per_inch = 1e6;  // the file's coordinate step: 6 decimals
constexpr double cap_height_font_units = 29.0;
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string coord(const char* axis, int64_t v) { return axis + std::to_string(v); }

// The writer is one shared object, so put finishes each character, from Begin until NextStroke
// gives 0, before the next one starts.
struct sheet_writer {
    silk_sheet sheet;
    tools::StrokeTextWriter& writer = tools::SharedStrokeTextWriter();

    // One character with its pen at (x, y) [file units]; returns its advance.
    int64_t put(char ch, int32_t scale, int32_t x, int32_t y, bool in_word) {
        const char text[2] = {ch, 0};
        writer.Begin(text, scale, x, y);
        // The box starts inside out, so the first point sets all four sides. A character without
        // strokes keeps it that way, and character_at cannot match it.
        placed_character placed{ch, 1e300, 1e300, -1e300, -1e300, in_word};
        std::array<int32_t, 4096> buf{};
        // n counts points, and each takes two places in buf, x then y.
        for (int n = writer.NextStroke(buf); n > 0; n = writer.NextStroke(buf)) {
            for (int i = 0; i < n; ++i) {
                const int32_t px = buf[static_cast<size_t>(2 * i)], py = buf[static_cast<size_t>(2 * i + 1)];
                // A stroke of one point becomes a flash (D03). Otherwise the first point moves
                // with the pen up (D02) and the rest draw (D01).
                sheet.gerber += coord("X", px) + coord("Y", py) + (n == 1 ? "D03*\n" : i == 0 ? "D02*\n" : "D01*\n");
                placed.x1 = std::min(placed.x1, px / units_per_inch);
                placed.y1 = std::min(placed.y1, py / units_per_inch);
                placed.x2 = std::max(placed.x2, px / units_per_inch);
                placed.y2 = std::max(placed.y2, py / units_per_inch);
            }
        }
        // The points lie on the pen's centre line, so the ink reaches half a pen, 0.004 inch,
        // further on each side.
        placed.x1 -= silk_pen / 2;
        placed.y1 -= silk_pen / 2;
        placed.x2 += silk_pen / 2;
        placed.y2 += silk_pen / 2;
        sheet.characters.push_back(placed);
        const strokefont::stroke_glyph* g = strokefont::find_stroke_glyph(static_cast<unsigned char>(ch));
        return static_cast<int64_t>(g ? g->advance : strokefont::stroke_unknown_advance) * scale;
    }
};

// File units per font unit: a height of 0.04 gives 0.04 / 29 * 1e6 = 1379.
int32_t scale_for(double height) {
    return static_cast<int32_t>(std::lround(height / cap_height_font_units * units_per_inch));
}

}  // namespace

silk_sheet write_silk_sheet() {
    sheet_writer w;
    char aperture[64];
    std::snprintf(aperture, sizeof aperture, "%%ADD10C,%.4f*%%\n", silk_pen);
    // The format 36 states six decimals, which must agree with units_per_inch.
    w.sheet.gerber = std::string("G04 stroke characters*\n%FSLAX36Y36*%\n%MOIN*%\n") + aperture + "D10*\n";
    // Rows of lone characters, two heights apart, so no two touch.
    double row_y = 0.0;
    for (const double h : silk_heights) {
        const int32_t scale = scale_for(h);
        for (int i = 0; alphabet[i]; ++i)
            w.put(alphabet[i], scale, static_cast<int32_t>(std::lround(i * 2.0 * h * units_per_inch)),
                  static_cast<int32_t>(std::lround(row_y * units_per_inch)), false);
        // With the four heights given, the rows start at y = 0, 0.12, 0.30 and 0.54.
        row_y += 3.0 * h;
    }
    // Words written as the writer writes a text: each pen after the last.
    const int32_t scale = scale_for(silk_word_height);
    double word_x = 0.0;
    for (const std::string& word : silk_words) {
        int64_t pen = std::lround(word_x * units_per_inch);
        for (const char c : word)
            pen += w.put(c, scale, static_cast<int32_t>(pen), static_cast<int32_t>(std::lround(-1.0 * units_per_inch)), true);
        word_x += 1.0;
    }
    w.sheet.gerber += "M02*\n";
    return w.sheet;
}

// The comparison is strict, so a centre on a box's border does not match; where boxes overlap, the
// character placed first wins.
char character_at(const silk_sheet& sheet, double x1, double y1, double x2, double y2) {
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    for (const placed_character& c : sheet.characters)
        if (cx > c.x1 && cx < c.x2 && cy > c.y1 && cy < c.y2) return c.ch;
    return 0;
}

}  // namespace dova::test
