#include "stroke_font.h"

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>

namespace dova::paint {

namespace {

struct glyph_metrics {
    char ch;
    uint8_t count;
    uint8_t advance;
};

// Stroke count and advance per character, in font order.
constexpr glyph_metrics metrics[stroke_glyph_count] = {
    {' ', 0, 25},  {'!', 2, 12},  {'"', 2, 22},  {'#', 4, 30},  {'$', 3, 29},  {'%', 15, 25}, {'&', 1, 38},
    {'\'', 1, 9},  {'(', 1, 20},  {')', 1, 18},  {'*', 3, 22},  {'+', 2, 37},  {',', 1, 12},  {'-', 1, 37},
    {'.', 1, 12},  {'/', 1, 24},  {'0', 1, 29},  {'1', 1, 21},  {'2', 1, 29},  {'3', 1, 29},  {'4', 2, 30},
    {'5', 1, 29},  {'6', 1, 30},  {'7', 2, 29},  {'8', 1, 29},  {'9', 1, 27},  {':', 2, 12},  {';', 2, 12},
    {'<', 2, 28},  {'=', 2, 37},  {'>', 2, 28},  {'?', 2, 25},  {'A', 3, 28},  {'B', 3, 31},  {'C', 1, 30},
    {'D', 2, 31},  {'E', 4, 30},  {'F', 3, 30},  {'G', 2, 30},  {'H', 3, 31},  {'I', 1, 9},   {'J', 1, 20},
    {'K', 3, 31},  {'L', 2, 28},  {'M', 4, 34},  {'N', 3, 31},  {'O', 1, 32},  {'P', 2, 31},  {'Q', 2, 32},
    {'R', 3, 31},  {'S', 1, 29},  {'T', 2, 24},  {'U', 1, 31},  {'V', 2, 28},  {'W', 4, 35},  {'X', 2, 29},
    {'Y', 2, 28},  {'Z', 3, 29},  {'[', 3, 31},  {'\\', 1, 20}, {']', 3, 8},   {'_', 1, 28},  {'`', 1, 9},
    {'a', 2, 25},  {'b', 2, 28},  {'c', 1, 25},  {'d', 2, 25},  {'e', 1, 25},  {'f', 2, 17},  {'g', 2, 25},
    {'h', 2, 26},  {'i', 2, 10},  {'j', 2, 12},  {'k', 3, 26},  {'l', 1, 9},   {'m', 3, 44},  {'n', 2, 26},
    {'o', 1, 27},  {'p', 2, 28},  {'q', 2, 25},  {'r', 2, 22},  {'s', 1, 24},  {'t', 2, 17},  {'u', 2, 26},
    {'v', 2, 23},  {'w', 4, 32},  {'x', 2, 24},  {'y', 2, 23},  {'z', 3, 24},  {'|', 1, 9},   {'~', 1, 19},
};

struct glyph_index {
    std::array<stroke_glyph, stroke_glyph_count> table{};
    std::array<int16_t, 256> by_char{};

    constexpr glyph_index() {
        by_char.fill(-1);
        int16_t first = 0;
        for (int i = 0; i < stroke_glyph_count; ++i) {
            table[i] = {metrics[i].ch, first, metrics[i].count, metrics[i].advance};
            by_char[static_cast<unsigned char>(metrics[i].ch)] = static_cast<int16_t>(i);
            first = static_cast<int16_t>(first + metrics[i].count);
        }
    }
};

constexpr glyph_index glyphs{};
static_assert(glyphs.table[stroke_glyph_count - 1].first + glyphs.table[stroke_glyph_count - 1].count ==
              stroke_record_count);
static_assert(glyphs.table[32].ch == 'A' && glyphs.table[32].first == 63);

}  // namespace

std::span<const stroke_glyph> stroke_glyph_table() { return glyphs.table; }

const stroke_glyph* find_stroke_glyph(unsigned char ch) {
    const int16_t i = glyphs.by_char[ch];
    return i < 0 ? nullptr : &glyphs.table[i];
}

stroke_font stroke_font::from_bytes(std::span<const uint8_t> bytes) {
    stroke_font f;
    if (bytes.empty()) return f;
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
