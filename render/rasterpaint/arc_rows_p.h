#pragma once

// The per-row extents that the arc fills collect: row_left holds the
// smallest column met on a row by the left half of an arc (octants 2 to
// 5), row_right the largest met by the right half. Columns are kept
// clamped to -1..W, which keeps their order and tells left of, on and
// right of the canvas apart.

#include <limits>

#include "pixels_p.h"

namespace dova::raster {

inline constexpr int32_t row_empty = std::numeric_limits<int32_t>::max();

struct arc_rows {
    int32_t* left;
    int32_t* right;
    i64 bottom;  // the rows bottom..top are in use (emptied by the caller)
    i64 top;
    i64 width;   // W of the picture

    bool in_use(i64 y) const { return y >= bottom && y <= top; }
    int32_t clamp(i64 x) const { return static_cast<int32_t>(std::clamp<i64>(x, -1, width)); }

    void empty() {
        for (i64 y = bottom; y <= top; ++y) left[y] = right[y] = row_empty;
    }
    void lower_left(i64 y, i64 x) {
        if (!in_use(y)) return;
        const int32_t v = clamp(x);
        if (left[y] == row_empty || left[y] > v) left[y] = v;
    }
    void raise_right(i64 y, i64 x) {
        if (!in_use(y)) return;
        const int32_t v = clamp(x);
        if (right[y] == row_empty || right[y] < v) right[y] = v;
    }
    // The visitor of the outer-edge walks: left half lowers, right half raises.
    void extend(int octant, i64 y, i64 x) {
        if (octant >= 2 && octant <= 5) lower_left(y, x);
        else raise_right(y, x);
    }
};

}  // namespace dova::raster
