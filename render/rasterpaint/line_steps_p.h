#pragma once

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "pixels_p.h"

namespace dova::raster {

// Steps k0..k1 of the line from (x0, y0) with |dx| = adx, dy = ady >= 0 and
// m = max(adx, ady) > 0: step k plots (x0 + sx floor(k adx / m),
// y0 + floor(k ady / m)), which two error counters produce one step at a
// time.
template <class Plot>
inline void step_line(i64 x0, i64 y0, int sx, i64 adx, i64 ady, i64 m, i64 k0, i64 k1, Plot plot) {
    const i64 qx = scaled_floor(k0, adx, m), qy = scaled_floor(k0, ady, m);
    i64 x = x0 + sx * qx, y = y0 + qy;
    i64 ex = 1 + static_cast<i64>(static_cast<__int128>(k0) * adx - static_cast<__int128>(qx) * m);
    i64 ey = 1 + static_cast<i64>(static_cast<__int128>(k0) * ady - static_cast<__int128>(qy) * m);
    for (i64 k = k0; k <= k1; ++k) {
        plot(x, y);
        ex += adx;
        ey += ady;
        if (ex > m) {
            ex -= m;
            x += sx;
        }
        if (ey > m) {
            ey -= m;
            ++y;
        }
    }
}

// draw_line_on_canvas's pixels, for callers that draw many short outlines
// (thin pads): the start is the end with the smaller row, b for equal rows.
inline void plot_line_on_canvas(uint8_t* const* rows, uint8_t v, i64 ax, i64 ay, i64 bx, i64 by) {
    i64 x0 = bx, y0 = by, x1 = ax, y1 = ay;
    if (ay < by) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const i64 dx = x1 - x0, adx = std::abs(dx), ady = y1 - y0;
    const i64 m = std::max(adx, ady);
    if (m == 0) {
        rows[y0][x0] = v;
        return;
    }
    step_line(x0, y0, sign_of(dx), adx, ady, m, 0, m, [&](i64 x, i64 y) { rows[y][x] = v; });
}

// The pixels of small shapes in a box of 4 x 4 canvas pixels, as a bit
// mask: bit 4 row + column, row and column counted from the box's corner.
using box_mask = uint32_t;
inline constexpr i64 box_side = 4;

// Sets the mask's pixels of the box whose first pixel is (x0, y0), wholly
// on the canvas.
inline void plot_box(uint8_t* const* rows, uint8_t v, i64 x0, i64 y0, box_mask m) {
    for (; m != 0; m &= m - 1) {
        const int b = __builtin_ctz(m);
        rows[y0 + b / box_side][x0 + b % box_side] = v;
    }
}

// plot_line_on_canvas's pixels for both ends in a box, ends given as
// 4 row + column: step k of the walk plots (x0 + sx floor(k adx / m),
// y0 + floor(k ady / m)) from the end with the smaller row (b on equal
// rows), made once for every pair of ends.
class box_lines {
public:
    constexpr box_lines() : of_() {
        for (int a = 0; a < box_side * box_side; ++a) {
            for (int b = 0; b < box_side * box_side; ++b) {
                const bool from_a = a / box_side < b / box_side;
                const int s = from_a ? a : b, e = from_a ? b : a;
                const int sx = s % box_side, sy = s / box_side;
                const int dx = e % box_side - sx, ady = e / box_side - sy;
                const int adx = dx < 0 ? -dx : dx, m = adx > ady ? adx : ady;
                box_mask mask = 0;
                for (int k = 0; k <= m; ++k) {
                    const int x = sx + (m == 0 ? 0 : (dx < 0 ? -1 : 1) * (k * adx / m));
                    const int y = sy + (m == 0 ? 0 : k * ady / m);
                    mask |= box_mask{1} << (box_side * y + x);
                }
                of_[a][b] = static_cast<uint16_t>(mask);
            }
        }
    }
    box_mask line(int a, int b) const { return of_[a][b]; }

private:
    uint16_t of_[box_side * box_side][box_side * box_side];
};
inline constexpr box_lines lines_in_box{};

}  // namespace dova::raster
