/*
 * Splits a font file's bytes into stroke records and walks a text through them, one stroke per
 * call. The glyph table says which records a character uses and how far the pen then moves. The
 * layout keeps pen, character and stroke between calls, so callers repeat next() until it returns
 * 0 or less. It holds the font by reference, so the font must outlive it.
 */
#include "stroke_font.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace dova::paint {

stroke_font stroke_font::from_bytes(std::span<const uint8_t> bytes) {
    stroke_font f;
    if (bytes.empty()) return f;
    // Two 0xFF in a row leave an empty record, which keeps the numbering the glyphs refer to: 10
    // 20 FF FF 30 40 FF gives three records, the middle one empty.
    f.records_.emplace_back();
    // The last byte never belongs to a record: it is the 0xFF of the last one.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == stroke_record_end)
            f.records_.emplace_back();
        else
            f.records_.back().push_back(bytes[i]);
    }
    return f;
}

stroke_font stroke_font::from_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {};
    return from_bytes(bytes);
}

int32_t stroke_size_value(double size) {
    const double v = std::trunc(size * 100000.0);
    // The negated comparison also sends NaN to INT32_MIN.
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(v);
}

stroke_layout::stroke_layout(const stroke_font& font, std::string_view text, int32_t size_value)
    : font_(font), text_(text), k_(size_value / 4) {}

int stroke_layout::next(std::vector<stroke_point>& out) {
    out.clear();
    while (position_ < text_.size()) {
        const stroke_glyph* g = find_stroke_glyph(static_cast<unsigned char>(text_[position_]));
        if (!g) {
            pen_x_ += int64_t{stroke_unknown_advance} * k_;
            ++position_;
            continue;
        }
        if (stroke_ < g->count) {
            const std::size_t record = static_cast<std::size_t>(g->first) + static_cast<std::size_t>(stroke_++);
            // A short or damaged font lacks records: such strokes have no points.
            if (record >= font_.records().size()) continue;
            const std::vector<uint8_t>& r = font_.records()[record];
            if (r.size() > static_cast<std::size_t>(stroke_record_max_bytes))
                return stroke_record_max_bytes - static_cast<int>(r.size());
            const std::size_t n = r.size() / 2;
            if (n == 0) continue;
            // Computed in 64 bits, since a byte times a large k exceeds int32. With k = 15 and the
            // pen at 300, an x byte of 10 gives 450.
            for (std::size_t i = 0; i < n; ++i)
                out.push_back({int64_t{r[2 * i]} * k_ + pen_x_,
                               (int64_t{r[2 * i + 1]} - stroke_baseline_byte) * k_ + pen_y_});
            return static_cast<int>(n);
        }
        pen_x_ += int64_t{g->advance} * k_;
        stroke_ = 0;
        ++position_;
    }
    return 0;
}

}  // namespace dova::paint
