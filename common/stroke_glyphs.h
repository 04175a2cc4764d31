#pragma once

#include <array>
#include <cstdint>
#include <span>

// The glyph table of the stroke font file strokefont.so: which strokes
// (records of the file, counted from 0) draw each character and how far the
// pen then moves. The drawing library and the main program read the same
// file, each with its own record reader, and share this one table.
namespace dova::strokefont {

// One character: its strokes are the records first .. first + count - 1;
// the pen then moves on by advance [font units].
struct stroke_glyph {
    char ch;
    int16_t first;
    uint8_t count;
    uint8_t advance;
};

inline constexpr int stroke_glyph_count = 91;
inline constexpr int stroke_record_count = 186;
inline constexpr uint8_t stroke_record_end = 0xFF;
// Stored y minus this is the font y: the baseline sits at byte 11.
inline constexpr int stroke_baseline_byte = 11;
// A byte without a glyph moves the pen this far [font units].
inline constexpr int stroke_unknown_advance = 25;

namespace detail {

struct glyph_metrics {
    char ch;
    uint8_t count;
    uint8_t advance;
};

// Stroke count and advance per character, in font order: space to '?',
// 'A' to ']', '_' to 'z', '|' and '~'.
inline constexpr glyph_metrics metrics[stroke_glyph_count] = {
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

inline constexpr glyph_index glyphs{};
static_assert(glyphs.table[stroke_glyph_count - 1].first + glyphs.table[stroke_glyph_count - 1].count ==
              stroke_record_count);
static_assert(glyphs.table[32].ch == 'A' && glyphs.table[32].first == 63);

}  // namespace detail

// The glyph table, in font order.
inline std::span<const stroke_glyph> stroke_glyph_table() { return detail::glyphs.table; }

// The glyph of a byte; null for a byte without one (0x40, 0x5E, 0x7B, 0x7D,
// 0x7F, control characters and bytes above 0x7F).
inline const stroke_glyph* find_stroke_glyph(unsigned char ch) {
    const int16_t i = detail::glyphs.by_char[ch];
    return i < 0 ? nullptr : &detail::glyphs.table[i];
}

}  // namespace dova::strokefont
