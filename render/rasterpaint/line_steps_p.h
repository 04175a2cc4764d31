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

// plot_line_on_canvas for lines of at most short_line_steps steps along
// their longer axis, with no branch on the line's shape: every step is
// plotted, the steps after the last plot its end again. Step k is the
// general walk's (x0 + sx floor(k adx / m), y0 + floor(k ady / m)).
inline constexpr i64 short_line_steps = 3;

// of[m][a][k] = floor(min(k, m) a / m), 0 for m = 0.
struct short_line_table {
    uint8_t of[short_line_steps + 1][short_line_steps + 1][short_line_steps + 1];
    constexpr short_line_table() : of() {
        for (i64 m = 1; m <= short_line_steps; ++m)
            for (i64 a = 0; a <= m; ++a)
                for (i64 k = 0; k <= short_line_steps; ++k) of[m][a][k] = static_cast<uint8_t>(std::min(k, m) * a / m);
    }
};
inline constexpr short_line_table short_line_steps_of{};

class short_lines {
public:
    short_lines(uint8_t* const* rows, uint8_t v) : rows_(rows), v_(v) {}

    // |bx - ax| and |by - ay| at most short_line_steps.
    void plot(i64 ax, i64 ay, i64 bx, i64 by) const {
        const bool swap = ay < by;  // the start has the smaller row; b on equal rows
        const i64 x0 = swap ? ax : bx, y0 = swap ? ay : by, x1 = swap ? bx : ax, y1 = swap ? by : ay;
        const i64 dx = x1 - x0, adx = dx < 0 ? -dx : dx, ady = y1 - y0;
        const i64 m = std::max(adx, ady);
        const uint8_t* qx = short_line_steps_of.of[m][adx];
        const uint8_t* qy = short_line_steps_of.of[m][ady];
        for (i64 k = 0; k <= short_line_steps; ++k) rows_[y0 + qy[k]][x0 + (dx < 0 ? -qx[k] : qx[k])] = v_;
    }

private:
    uint8_t* const* rows_;
    uint8_t v_;
};

}  // namespace dova::raster
