#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/stroke_glyphs.h"

namespace dova::paint {

// The glyph table is shared with the main program's stroke writer.
using strokefont::find_stroke_glyph;
using strokefont::stroke_baseline_byte;
using strokefont::stroke_glyph;
using strokefont::stroke_glyph_count;
using strokefont::stroke_glyph_table;
using strokefont::stroke_record_count;
using strokefont::stroke_record_end;
using strokefont::stroke_unknown_advance;

// A record longer than this [bytes] ends every text at that stroke.
inline constexpr int stroke_record_max_bytes = 1024;

// The stroke records of a font file: a record is a run of bytes, x then y
// per point, ended by 0xFF; the file's last byte never belongs to a record.
class stroke_font {
public:
    stroke_font() = default;
    static stroke_font from_bytes(std::span<const uint8_t> bytes);
    // A missing or unreadable file gives a font without records.
    static stroke_font from_file(const std::filesystem::path& path);

    const std::vector<std::vector<uint8_t>>& records() const { return records_; }

private:
    std::vector<std::vector<uint8_t>> records_;
};

// A point of a laid-out text: font units times the unit scale k.
struct stroke_point {
    int64_t x;
    int64_t y;
};

// Lays out a text stroke by stroke. Size value v gives the unit scale
// k = v / 4; one font unit becomes k / 1,200,000 logical units.
class stroke_layout {
public:
    stroke_layout(const stroke_font& font, std::string_view text, int32_t size_value);
    // Points of the next stroke into out (room for 512 points); 0 when the
    // text is done, negative for a record longer than 1024 bytes.
    int next(std::vector<stroke_point>& out);
    int32_t unit_scale() const { return k_; }

private:
    const stroke_font& font_;
    std::string text_;
    int64_t pen_x_ = 0;
    int64_t pen_y_ = 0;
    int32_t k_;
    std::size_t position_ = 0;
    int stroke_ = 0;
};

// Logical units per layout unit: a layout point (X, Y) is (X, Y) / 1.2e6.
inline constexpr double layout_units_per_logical = 100000.0 * 12.0;

// The size value of a text size [logical units]: trunc(size x 100000),
// pinned to the int32 range.
int32_t stroke_size_value(double size);

}  // namespace dova::paint
