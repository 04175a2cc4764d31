#include "shapes.h"

#include <array>
#include <cmath>

#include "pixels_p.h"

namespace dova::raster {
namespace {

// The midpoint circle of radius r: step(x, y) for each point of its first
// octant, x = 0 up to x = y, starting at (0, r) with d = 3 - 2r.
template <class Step>
constexpr void walk_midpoint(i64 r, Step step) {
    i64 x = 0, y = r, d = 3 - 2 * r;
    while (x <= y) {
        step(x, y);
        if (d < 0) {
            d += 4 * x + 6;
        } else {
            d += 4 * (x - y) + 10;
            --y;
        }
        ++x;
    }
}

constexpr int table_max_radius = 70;
constexpr std::size_t table_bytes = 2555;

// Half-widths of radii 1 to 70 by the midpoint rule; radius r starts at
// byte (r + 2)(r - 1) / 2.
constexpr std::array<uint8_t, table_bytes> make_span_table() {
    std::array<uint8_t, table_bytes> t{};
    for (int r = 1; r <= table_max_radius; ++r) {
        const int at = (r + 2) * (r - 1) / 2;
        walk_midpoint(r, [&](i64 x, i64 y) {
            if (t[at + y] < x) t[at + y] = static_cast<uint8_t>(x);
            if (t[at + x] < y) t[at + x] = static_cast<uint8_t>(y);
        });
    }
    return t;
}

constexpr std::array<uint8_t, table_bytes> span_table = make_span_table();
static_assert(span_table[(6 + 2) * (6 - 1) / 2 + 3] == 5);

using u128 = unsigned __int128;

// floor(sqrt(v)) for v below 2^126.
i64 isqrt(u128 v) {
    i64 s = static_cast<i64>(std::sqrt(static_cast<double>(v)));
    while (s > 0 && static_cast<u128>(s) * static_cast<u128>(s) > v) --s;
    while (static_cast<u128>(s + 1) * static_cast<u128>(s + 1) <= v) ++s;
    return s;
}

// Circles larger than this walk only the columns that can reach the canvas.
constexpr i64 walk_whole_below = 4096;

}  // namespace

// The walk keeps y while (x+1)^2 + y(y - 1) < r^2 (its test d >= 0 is
// 2(x+1)^2 + y^2 + (y-1)^2 >= 2r^2), so its y at step x is the largest y
// with x^2 + y(y - 1) < r^2.
int64_t midpoint_walk_y(int64_t r, int64_t x) noexcept {
    const i64 t = r * r - x * x;  // y(y - 1) < t; r below 2^31 keeps this in range
    if (t <= 0) return -1;
    i64 y = (1 + isqrt(static_cast<u128>(4) * static_cast<u128>(t) - 3)) / 2;
    while (y > 0 && y * (y - 1) >= t) --y;
    while ((y + 1) * y < t) ++y;
    return y;
}

int64_t midpoint_last_step_reaching(int64_t r, int64_t v) noexcept {
    const __int128 room = static_cast<__int128>(r) * r - static_cast<__int128>(v) * (v - 1) - 1;
    return room < 0 ? -1 : isqrt(static_cast<u128>(room));
}

int64_t circle_half_width(int64_t r, int64_t k) noexcept {
    if (r <= table_max_radius) return span_table[(r + 2) * (r - 1) / 2 + k];
    i64 h = -1;
    // The walk's own point at column k, while the walk still runs (k <= y).
    const i64 yk = midpoint_walk_y(r, k);
    if (yk >= k) h = yk;
    // The last column whose walk row is k, if the walk reaches it.
    const i64 xa = midpoint_last_step_reaching(r, k);
    if (xa >= 0 && xa <= k && midpoint_walk_y(r, xa) == k) h = std::max(h, xa);
    return h;
}

void fill_rect(raster_canvas& t, i64 x0, i64 y0, i64 x1, i64 y1) noexcept {
    const uint8_t v = fill_index(t);
    const i64 ys = std::max<i64>(y0, 0);
    const i64 ye = std::min<i64>(y1, t.row_count - 1);
    for (i64 y = ys; y <= ye; ++y) fill_span(t, y, x0, x1, v);
}

void outline_rect(raster_canvas& c, i64 x0, i64 y0, i64 x1, i64 y1) noexcept {
    const i64 w = c.column_count, h = c.row_count;
    if (x1 < 0 || x0 >= w || y1 < 0 || y0 >= h) return;
    const uint8_t v = fill_index(c);
    const i64 xs = std::max<i64>(x0, 0);
    const i64 xe = std::min(x1, w - 1);
    if (xs > xe) return;
    if (y1 < h) fill_span(c, y1, xs, xe, v);
    if (y0 >= 0) fill_span(c, y0, xs, xe, v);
    const i64 ye = std::min(y1, h - 1);
    for (i64 y = std::max<i64>(y0, 0); y <= ye; ++y) {
        set_pixel(c, x0, y, v);
        set_pixel(c, x1, y, v);
    }
}

void fill_circle(raster_canvas& t, i64 cx, i64 cy, i64 r) noexcept {
    const i64 w = t.column_count, h = t.row_count;
    if (r < 0 || cx + r < 0 || cx - r >= w || cy + r < 0 || cy - r >= h) return;
    const uint8_t v = fill_index(t);
    if (r == 0) {
        set_pixel(t, cx, cy, v);
        return;
    }
    // Each row's half-width comes straight from the rule, so a circle far
    // larger than the canvas costs only the rows it shows.
    const i64 ye = std::min(cy + r, h - 1);
    for (i64 y = std::max<i64>(cy - r, 0); y <= ye; ++y) {
        const i64 hw = circle_half_width(r, y >= cy ? y - cy : cy - y);
        fill_span(t, y, cx - hw, cx + hw, v);
    }
}

void outline_circle(raster_canvas& c, i64 cx, i64 cy, i64 r) noexcept {
    const i64 w = c.column_count, h = c.row_count;
    if (r < 0 || cx + r < 0 || cx - r >= w || cy + r < 0 || cy - r >= h) return;
    const uint8_t v = fill_index(c);
    // A canvas lying well inside the circle shows none of it; the walk
    // stays within a pixel of the radius.
    const i64 fx = std::max(std::abs(cx), std::abs(cx - (w - 1)));
    const i64 fy = std::max(std::abs(cy), std::abs(cy - (h - 1)));
    if (r > 2 && fx < r && fy < r) {
        const __int128 far = static_cast<__int128>(fx) * fx + static_cast<__int128>(fy) * fy;
        if (far < static_cast<__int128>(r - 2) * (r - 2)) return;
    }
    const auto step = [&](i64 x, i64 y) {
        set_pixel(c, cx + x, cy + y, v);
        set_pixel(c, cx - x, cy + y, v);
        set_pixel(c, cx + x, cy - y, v);
        set_pixel(c, cx - x, cy - y, v);
        set_pixel(c, cx + y, cy + x, v);
        set_pixel(c, cx - y, cy + x, v);
        set_pixel(c, cx + y, cy - x, v);
        set_pixel(c, cx - y, cy - x, v);
    };
    if (r < walk_whole_below) return walk_midpoint(r, step);
    // Every mirror image of step x has cx +- x or cy +- x as one of its
    // coordinates, so only the steps whose x puts one of those on the
    // canvas can show a pixel; their rows come from the rule directly.
    const i64 ranges[4][2] = {{-cx, w - 1 - cx}, {cx - (w - 1), cx}, {-cy, h - 1 - cy}, {cy - (h - 1), cy}};
    for (const auto& range : ranges) {
        const i64 x1 = std::min(range[1], r);
        for (i64 x = std::max<i64>(range[0], 0); x <= x1; ++x) {
            const i64 y = midpoint_walk_y(r, x);
            if (y < x) break;  // past the end of the walk
            step(x, y);
        }
    }
}

namespace {

// An even pen grown towards -x (-y) is the one grown towards +x (+y) about
// the pixel before: the shape is symmetric about its middle corner.
struct even_origin {
    i64 x;
    i64 y;
};
even_origin even_pen_origin(i64 cx, i64 cy, pen_growth g) { return {g.x < 0 ? cx - 1 : cx, g.y < 0 ? cy - 1 : cy}; }

}  // namespace

void fill_pen_disc(raster_canvas& t, i64 cx, i64 cy, const pen_size& pen, pen_growth grow) noexcept {
    if (pen.extra == 0) return fill_circle(t, cx, cy, pen.lo);
    const even_origin o = even_pen_origin(cx, cy, grow);
    const i64 r = pen.lo;
    if (o.x + r + 1 < 0 || o.x - r >= t.column_count || o.y + r + 1 < 0 || o.y - r >= t.row_count) return;
    const uint8_t v = fill_index(t);
    // Rows o.y - k and o.y + 1 + k both take the odd disc's row k.
    const i64 ye = std::min(o.y + r + 1, static_cast<i64>(t.row_count) - 1);
    for (i64 y = std::max<i64>(o.y - r, 0); y <= ye; ++y) {
        const i64 k = y > o.y ? y - o.y - 1 : o.y - y;
        const i64 hw = r == 0 ? 0 : circle_half_width(r, k);
        fill_span(t, y, o.x - hw, o.x + 1 + hw, v);
    }
}

void outline_pen_disc(raster_canvas& c, i64 cx, i64 cy, const pen_size& pen, pen_growth grow) noexcept {
    if (pen.extra == 0) return outline_circle(c, cx, cy, pen.lo);
    const even_origin o = even_pen_origin(cx, cy, grow);
    const i64 r = pen.lo;
    if (r >= walk_whole_below) {
        // A pen this large: the two circles differ from the joined
        // quarters by a pixel at most.
        outline_circle(c, o.x, o.y, r);
        outline_circle(c, o.x + 1, o.y + 1, r);
        return;
    }
    const uint8_t v = fill_index(c);
    // A point of the circle right of (above) the centre moves one pixel on;
    // one on the axis itself is set in both places, joining the quarters.
    const auto plot = [&](i64 x, i64 y) {
        for (i64 sx = x >= 0 ? (x > 0 ? 1 : 0) : 0; sx <= (x >= 0 ? 1 : 0); ++sx)
            for (i64 sy = y >= 0 ? (y > 0 ? 1 : 0) : 0; sy <= (y >= 0 ? 1 : 0); ++sy)
                set_pixel(c, o.x + x + sx, o.y + y + sy, v);
    };
    walk_midpoint(r, [&](i64 x, i64 y) {
        plot(x, y), plot(-x, y), plot(x, -y), plot(-x, -y);
        plot(y, x), plot(-y, x), plot(y, -x), plot(-y, -x);
    });
}

}  // namespace dova::raster
