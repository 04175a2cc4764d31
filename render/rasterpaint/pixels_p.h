#pragma once

// Pixel access shared by every primitive. Coordinates arrive as int32 and
// are widened to int64 before any arithmetic, so sums and products of huge
// or negative coordinates never overflow; every write is clipped here.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/raster_canvas.h"

namespace dova::raster {

using i64 = int64_t;

// The palette index that the primitives write.
inline uint8_t fill_index(const raster_canvas& c) { return static_cast<uint8_t>(c.fill_word & 0xFF); }

// The picture that receives filled primitives: the temporary layer while it
// is active, else the canvas itself.
inline raster_canvas& fill_target(raster_canvas& c) {
    return (c.temp_active != 0 && c.temp_layer != nullptr) ? *c.temp_layer : c;
}

inline bool inside(const raster_canvas& c, i64 x, i64 y) {
    return x >= 0 && x < c.column_count && y >= 0 && y < c.row_count;
}

inline void set_pixel(raster_canvas& c, i64 x, i64 y, uint8_t v) {
    if (inside(c, x, y)) c.row_table[y][x] = v;
}

// Writes columns x0..x1 (both included) of row y, clipped to the canvas.
// memset writes the whole words of the fill index that the span needs.
inline void fill_span(raster_canvas& c, i64 y, i64 x0, i64 x1, uint8_t v) {
    if (y < 0 || y >= c.row_count) return;
    x0 = std::max<i64>(x0, 0);
    x1 = std::min<i64>(x1, c.column_count - 1);
    if (x0 > x1) return;
    std::memset(c.row_table[y] + x0, v, static_cast<std::size_t>(x1 - x0 + 1));
}

// Toggles mask bytes x0..x1 of a row already clipped by the caller:
// 1 becomes 0, anything else 1.
inline void toggle_span(uint8_t* row, i64 x0, i64 x1) {
    for (i64 x = x0; x <= x1; ++x) row[x] = row[x] == 1 ? 0 : 1;
}

inline int sign_of(i64 v) { return (v > 0) - (v < 0); }

// floor(k * num / den) for 0 <= k, num and den > 0, without overflow. The
// 128-bit division is a library call; canvas-sized operands, whose product
// fits 64 bits, divide natively (same quotient).
inline i64 scaled_floor(i64 k, i64 num, i64 den) {
    constexpr i64 native_below = i64{1} << 31;
    if (k == 0) return 0;  // where most walks start: no division at all
    if (k < native_below && num < native_below) return k * num / den;
    return static_cast<i64>(static_cast<__int128>(k) * num / den);
}

}  // namespace dova::raster
