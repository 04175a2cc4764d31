/*
 * Turns a text into pen strokes, one per call, using a font file split into byte records and a
 * glyph table that gives each character its first stroke, stroke count and advance. Begin must
 * come first; NextStroke then resumes from the character index, stroke index and pen position kept
 * in the public fields. The stroke list is loaded once, in the constructor, and is only read
 * afterwards.
 */
#include "stroke_text_writer.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "common/stroke_glyphs.h"
#include "dynlib/dynlib.h"

namespace dova::tools {

namespace {

using namespace dova::strokefont;

std::vector<std::vector<uint8_t>> read_font_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {};
    return read_font_strokes(bytes);
}

// Font units times scale plus the pen, kept to 32 bits like the caller's
// buffer (a wide value wraps rather than being undefined).
int32_t place(int64_t font_units, int32_t scale, int32_t pen) {
    // Going through unsigned drops the high bits: 3 font units at scale 10 with the pen at 100
    // give 130.
    return static_cast<int32_t>(static_cast<uint64_t>(font_units * scale + pen));
}

}  // namespace

std::vector<std::vector<uint8_t>> read_font_strokes(std::span<const uint8_t> bytes) {
    std::vector<std::vector<uint8_t>> strokes;
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Empty records are kept so that later strokes keep the index the glyph table expects: 1 2
        // FF FF 3 gives {1,2}, {} and {3}.
        std::vector<uint8_t>& s = strokes.emplace_back();
        for (; i < bytes.size() && bytes[i] != stroke_record_end; ++i) s.push_back(bytes[i]);
        ++i;  // past the 0xFF (or the end)
    }
    return strokes;
}

StrokeTextWriter::StrokeTextWriter() : StrokeTextWriter(platform::program_folder() / "strokefont.so") {}

StrokeTextWriter::StrokeTextWriter(const std::filesystem::path& font_file) : strokes_(read_font_file(font_file)) {}

void StrokeTextWriter::Begin(const char* t, int32_t s, int32_t x, int32_t y) {
    text = t;
    scale = s;
    pen_x = x;
    pen_y = y;
    char_index = 0;
    stroke_index = 0;
}

int StrokeTextWriter::NextStroke(std::span<int32_t> out) {
    if (!text || char_index < 0 || stroke_index < 0) return 0;
    const std::size_t length = std::strlen(text);
    while (static_cast<std::size_t>(char_index) < length) {
        // The unsigned cast keeps bytes of 0x80 and above from becoming negative codes.
        const stroke_glyph* g = find_stroke_glyph(static_cast<unsigned char>(text[char_index]));
        if (!g) {
            pen_x = place(stroke_unknown_advance, scale, pen_x);
            ++char_index;
            continue;
        }
        if (stroke_index < g->count) {
            const std::size_t index = static_cast<std::size_t>(g->first) + static_cast<std::size_t>(stroke_index);
            // A stroke missing from a short font, or stored empty, writes
            // nothing: 0 is kept for the end of the text.
            if (index >= strokes_.size() || strokes_[index].size() < 2) {
                ++stroke_index;
                continue;
            }
            const std::vector<uint8_t>& s = strokes_[index];
            const std::size_t values = s.size() & ~std::size_t{1};  // an odd last byte has no partner
            // A stroke of 10 values offered room for 6 returns -4; no index or pen has moved yet,
            // so a retry starts at the same stroke.
            if (values > out.size()) return static_cast<int>(static_cast<int64_t>(out.size()) - int64_t(values));
            for (std::size_t i = 0; i < values; i += 2) {
                out[i] = place(s[i], scale, pen_x);
                out[i + 1] = place(int64_t{s[i + 1]} - stroke_baseline_byte, scale, pen_y);
            }
            ++stroke_index;
            return static_cast<int>(values / 2);
        }
        // The pen advances only after the glyph's last stroke, so all its strokes share one
        // origin.
        stroke_index = 0;
        pen_x = place(g->advance, scale, pen_x);
        ++char_index;
    }
    return 0;
}

StrokeTextWriter& SharedStrokeTextWriter() {
    static StrokeTextWriter writer;
    return writer;
}

}  // namespace dova::tools
