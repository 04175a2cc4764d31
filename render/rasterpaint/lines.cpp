#include "lines.h"

#include <cmath>
#include <limits>

#include "line_steps_p.h"
#include "pen_p.h"
#include "pixels_p.h"
#include "row_work_p.h"
#include "shapes.h"

namespace dova::raster {
namespace {

struct pt {
    i64 x;
    i64 y;
};

pt point_at(const int32_t* p, i64 i) { return {p[2 * i], p[2 * i + 1]}; }

// Span ends per row are kept as int32 clamped to -1..W: clamping keeps the
// order of columns, and the fill only tells left of, on and right of the
// canvas apart.
constexpr int32_t no_entry = std::numeric_limits<int32_t>::max();

int32_t clamp_column(const raster_canvas& t, i64 x) {
    return static_cast<int32_t>(std::clamp<i64>(x, -1, t.column_count));
}

struct span_rows {
    int32_t* left;
    int32_t* right;
};

void empty_rows(span_rows s, i64 y0, i64 y1) {
    for (i64 y = y0; y <= y1; ++y) s.left[y] = s.right[y] = no_entry;
}

void fill_rows(raster_canvas& t, span_rows s, i64 y0, i64 y1) {
    const uint8_t v = fill_index(t);
    for (i64 y = y0; y <= y1; ++y) {
        if (s.left[y] != no_entry && s.right[y] != no_entry) fill_span(t, y, s.left[y], s.right[y], v);
    }
}

void lower_left(const raster_canvas& t, span_rows s, i64 y, i64 x) {
    const int32_t v = clamp_column(t, x);
    if (s.left[y] == no_entry || s.left[y] > v) s.left[y] = v;
}

void raise_right(const raster_canvas& t, span_rows s, i64 y, i64 x) {
    const int32_t v = clamp_column(t, x);
    if (s.right[y] == no_entry || s.right[y] < v) s.right[y] = v;
}

// The rows of the pen's disc (fill_pen_disc's pixels) into the span ends.
void disc_into_rows(const raster_canvas& t, span_rows s, pt c, const pen_size& pen, i64 y0, i64 y1) {
    const i64 r = pen.lo, e = pen.extra;
    const i64 ys = std::max(c.y - r, y0), ye = std::min(c.y + r + e, y1);
    for (i64 y = ys; y <= ye; ++y) {
        const i64 k = y > c.y ? y - c.y - e : c.y - y;
        const i64 h = r == 0 ? 0 : circle_half_width(r, k);
        lower_left(t, s, y, c.x - h);
        raise_right(t, s, y, c.x + h + e);
    }
}

// Strokes are laid out in the continuous plane, pixel (x, y) being the unit
// square about its centre: a pixel is inked when its centre lies inside the
// stroke. The middle of a pen sits on its point for odd widths and on the
// corner half a pixel up and right for even ones (pen_p.h).
struct dpt {
    double x;
    double y;
};

constexpr double on_edge = 1e-9;  // centres this close to an edge count as inside

dpt pen_middle(pt p, const pen_size& pen) {
    const double h = 0.5 * static_cast<double>(pen.extra);
    return {static_cast<double>(p.x) + h, static_cast<double>(p.y) + h};
}

i64 whole(double v) { return static_cast<i64>(std::clamp(v, -4e15, 4e15)); }

// The pixels of a convex polygon's rows y0..y1 into the span ends: on each
// row, the columns whose centres lie between its leftmost and rightmost
// crossing.
void convex_into_rows(const raster_canvas& t, span_rows s, const dpt* v, int n, i64 y0, i64 y1) {
    double ymin = v[0].y, ymax = v[0].y;
    for (int i = 1; i < n; ++i) ymin = std::min(ymin, v[i].y), ymax = std::max(ymax, v[i].y);
    const i64 ya = std::max(y0, whole(std::ceil(ymin - on_edge))), yb = std::min(y1, whole(std::floor(ymax + on_edge)));
    for (i64 y = ya; y <= yb; ++y) {
        const double yc = static_cast<double>(y);
        double xl = std::numeric_limits<double>::infinity(), xr = -xl;
        for (int i = 0; i < n; ++i) {
            const dpt p = v[i], q = v[i + 1 < n ? i + 1 : 0];
            const double lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
            if (yc < lo - on_edge || yc > hi + on_edge) continue;
            if (hi - lo <= on_edge) {
                xl = std::min({xl, p.x, q.x});
                xr = std::max({xr, p.x, q.x});
                continue;
            }
            const double f = std::clamp((yc - p.y) / (q.y - p.y), 0.0, 1.0);
            const double x = p.x + f * (q.x - p.x);
            xl = std::min(xl, x);
            xr = std::max(xr, x);
        }
        const double a = std::ceil(xl - on_edge), b = std::floor(xr + on_edge);
        if (!(a <= b)) continue;
        lower_left(t, s, y, whole(a));
        raise_right(t, s, y, whole(b));
    }
}

// The convex hull of n <= 8 points, counter-clockwise, into out (room for
// 2n); returns its corner count. Points are sorted in place.
int convex_hull(dpt* v, int n, dpt* out) {
    std::sort(v, v + n, [](const dpt& a, const dpt& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    const auto turn = [](const dpt& o, const dpt& a, const dpt& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    int k = 0;
    for (int i = 0; i < n; ++i) {
        while (k >= 2 && turn(out[k - 2], out[k - 1], v[i]) <= 0) --k;
        out[k++] = v[i];
    }
    for (int i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && turn(out[k - 2], out[k - 1], v[i]) <= 0) --k;
        out[k++] = v[i];
    }
    return k - 1;
}

// The band of a round pen along S to E: the rectangle of half width w / 2
// about the segment between the pens' middles, corners E + n, S + n, S - n,
// E - n.
struct band {
    dpt c[4];
};
band round_band(pt s, pt e, const pen_size& pen) {
    const dpt ms = pen_middle(s, pen), me = pen_middle(e, pen);
    const double dx = ms.x - me.x, dy = ms.y - me.y, len = std::hypot(dx, dy);
    const double half = 0.5 * static_cast<double>(2 * pen.lo + 1 + pen.extra);
    const dpt n{dy / len * half, -dx / len * half};
    return {{{me.x + n.x, me.y + n.y}, {ms.x + n.x, ms.y + n.y}, {ms.x - n.x, ms.y - n.y}, {me.x - n.x, me.y - n.y}}};
}

bool segment_off_canvas(const raster_canvas& c, pt s, pt e, i64 hx, i64 hy) {
    const i64 w = c.column_count, h = c.row_count;
    return (s.x - hx > w && e.x - hx > w) || (s.x + hx < 0 && e.x + hx < 0) ||
           (s.y - hy > h && e.y - hy > h) || (s.y + hy < 0 && e.y + hy < 0);
}

}  // namespace

void draw_line(raster_canvas& c, i64 ax, i64 ay, i64 bx, i64 by) noexcept {
    const i64 w = c.column_count, h = c.row_count;
    if ((ax > w && bx > w) || (ax < 0 && bx < 0) || (ay > h && by > h) || (ay < 0 && by < 0)) return;
    pt s{bx, by}, e{ax, ay};  // equal rows: the start is b
    if (ay < by) std::swap(s, e);
    const double dxf = static_cast<double>(e.x - s.x), dyf = static_cast<double>(e.y - s.y);
    if (s.y < 0) {
        s.x -= static_cast<i64>(std::trunc(static_cast<double>(s.y) / dyf * dxf));
        s.y = 0;
    }
    if (e.y > h) {
        e.x -= static_cast<i64>(std::trunc(static_cast<double>(e.y - h) / dyf * dxf));
        e.y = h;
    }
    const i64 dx = e.x - s.x, dy = e.y - s.y;
    const i64 adx = std::abs(dx), ady = dy;
    const int sx = sign_of(dx);
    const i64 m = std::max(adx, ady);
    const uint8_t v = fill_index(c);
    if (m == 0) {
        set_pixel(c, s.x, s.y, v);
        return;
    }
    // Step k sets (s.x + sx floor(k |dx| / m), s.y + floor(k dy / m)), which
    // the two error counters produce one step at a time. Only the steps
    // whose major coordinate lies on the canvas are run, so a line reaching
    // far beyond the canvas costs no more than its visible part.
    i64 k0 = 0, k1 = m;
    if (adx == m) {
        if (sx > 0) {
            k0 = std::max(k0, -s.x);
            k1 = std::min(k1, w - 1 - s.x);
        } else {
            k0 = std::max(k0, s.x - (w - 1));
            k1 = std::min(k1, s.x);
        }
    } else {
        k0 = std::max(k0, -s.y);
        k1 = std::min(k1, h - 1 - s.y);
    }
    if (k0 > k1) return;
    step_line(s.x, s.y, sx, adx, ady, m, k0, k1, [&](i64 x, i64 y) { set_pixel(c, x, y, v); });
}

void draw_line_on_canvas(raster_canvas& c, i64 ax, i64 ay, i64 bx, i64 by) noexcept {
    plot_line_on_canvas(c.row_table, fill_index(c), ax, ay, bx, by);
}

void draw_polyline(raster_canvas& c, const int32_t* p, i64 n) noexcept {
    for (i64 i = 0; i + 1 < n; ++i) draw_line(c, p[2 * i], p[2 * i + 1], p[2 * i + 2], p[2 * i + 3]);
}

void outline_round_polyline(raster_canvas& c, const int32_t* p, i64 n, int32_t width) noexcept {
    const pen_size pen = pen_of(width);
    if (pen.one_pixel()) {
        draw_polyline(c, p, n);
        return;
    }
    if (n <= 0) return;
    const i64 reach = pen.hi();
    const pt first = point_at(p, 0);
    outline_pen_disc(c, first.x, first.y, pen, {});
    for (i64 i = 1; i < n; ++i) {
        const pt s = point_at(p, i - 1), e = point_at(p, i);
        if ((s.x == e.x && s.y == e.y) || segment_off_canvas(c, s, e, reach, reach)) continue;
        outline_pen_disc(c, e.x, e.y, pen, {});
        // The band's outermost pixel centres: its sides half a pixel in.
        const band b = round_band(s, e, pen);
        const dpt mid = pen_middle(e, pen);
        pt q[5];
        for (int k = 0; k < 4; ++k) {
            const dpt& v = b.c[k];
            const dpt base = k == 0 || k == 3 ? mid : pen_middle(s, pen);
            const double dx = v.x - base.x, dy = v.y - base.y, len = std::hypot(dx, dy);
            const double in = len > 0.5 ? (len - 0.5) / len : 0.0;
            q[k] = {whole(std::round(base.x + dx * in)), whole(std::round(base.y + dy * in))};
        }
        q[4] = q[0];
        for (int k = 0; k < 4; ++k) draw_line(c, q[k].x, q[k].y, q[k + 1].x, q[k + 1].y);
    }
}

namespace {

// A rectangular pen of width x height pixels about its point: columns
// x + xl .. x + xh, rows y + yl .. y + yh.
struct rect_pen {
    i64 xl, xh, yl, yh;
};
rect_pen rect_pen_of(int32_t width, int32_t height) {
    const pen_size px = pen_of(width), py = pen_of(height);
    return {-px.lo, px.hi(), -py.lo, py.hi()};
}
bool one_pixel_pen(int32_t width, int32_t height) { return width <= 1 && height <= 1; }

}  // namespace

void outline_rect_polyline(raster_canvas& c, const int32_t* p, i64 n, int32_t width, int32_t height) noexcept {
    if (one_pixel_pen(width, height)) {
        draw_polyline(c, p, n);
        return;
    }
    if (n < 2) return;
    const rect_pen k = rect_pen_of(width, height);
    const i64 reach_x = std::max(-k.xl, k.xh), reach_y = std::max(-k.yl, k.yh);
    for (i64 i = 1; i < n; ++i) {
        const pt s = point_at(p, i - 1), e = point_at(p, i);
        if (segment_off_canvas(c, s, e, reach_x, reach_y)) continue;
        if (s.x == e.x) {
            outline_rect(c, e.x + k.xl, std::min(s.y, e.y) + k.yl, e.x + k.xh, std::max(s.y, e.y) + k.yh);
        } else if (s.y == e.y) {
            outline_rect(c, std::min(s.x, e.x) + k.xl, e.y + k.yl, std::max(s.x, e.x) + k.xh, e.y + k.yh);
        } else {
            const pt l = s.x < e.x ? s : e, r = s.x < e.x ? e : s;
            const bool rising = static_cast<double>(s.x - e.x) * static_cast<double>(s.y - e.y) > 0;
            // Rising: the top-left and bottom-right corners lead.
            const i64 ya = rising ? k.yh : k.yl, yb = rising ? k.yl : k.yh;
            const pt q[7] = {{l.x + k.xl, l.y + ya}, {l.x + k.xl, l.y + yb}, {l.x + k.xh, l.y + yb},
                             {r.x + k.xh, r.y + yb}, {r.x + k.xh, r.y + ya}, {r.x + k.xl, r.y + ya},
                             {l.x + k.xl, l.y + ya}};
            for (int j = 0; j < 6; ++j) draw_line(c, q[j].x, q[j].y, q[j + 1].x, q[j + 1].y);
        }
    }
}

void fill_round_polyline(raster_canvas& t, const int32_t* p, i64 n, int32_t width) noexcept {
    const pen_size pen = pen_of(width);
    if (pen.one_pixel()) {
        draw_polyline(t, p, n);
        return;
    }
    if (n <= 0) return;
    const pt first = point_at(p, 0);
    if (n == 1 || (n == 2 && first.x == p[2] && first.y == p[3])) {
        fill_pen_disc(t, first.x, first.y, pen, {});
        return;
    }
    // Shows alone only when every segment is skipped below.
    fill_pen_disc(t, first.x, first.y, pen_of(static_cast<i64>(width) - 2), {});
    row_work* work = thread_row_work(t.row_count);
    if (!work) return;
    const span_rows rows{work->left.data(), work->right.data()};
    const i64 h = t.row_count, reach = pen.hi();
    for (i64 i = 1; i < n; ++i) {
        const pt s = point_at(p, i - 1), e = point_at(p, i);
        if ((s.x == e.x && s.y == e.y) || segment_off_canvas(t, s, e, reach, reach)) continue;
        const i64 y0 = std::max<i64>(std::min(s.y, e.y) - pen.lo, 0);
        const i64 y1 = std::min(std::max(s.y, e.y) + reach, h - 1);
        if (y0 > y1) continue;
        empty_rows(rows, y0, y1);
        const band b = round_band(s, e, pen);
        convex_into_rows(t, rows, b.c, 4, y0, y1);
        disc_into_rows(t, rows, e, pen, y0, y1);
        disc_into_rows(t, rows, s, pen, y0, y1);
        fill_rows(t, rows, y0, y1);
    }
}

void fill_rect_polyline(raster_canvas& t, const int32_t* p, i64 n, int32_t width, int32_t height) noexcept {
    if (one_pixel_pen(width, height)) {
        draw_polyline(t, p, n);
        return;
    }
    const rect_pen k = rect_pen_of(width, height);
    for (i64 i = 0; i < n; ++i) {
        const pt q = point_at(p, i);
        fill_rect(t, q.x + k.xl, q.y + k.yl, q.x + k.xh, q.y + k.yh);
    }
    if (n < 2) return;
    row_work* work = thread_row_work(t.row_count);
    if (!work) return;
    const span_rows rows{work->left.data(), work->right.data()};
    const i64 reach_x = std::max(-k.xl, k.xh), reach_y = std::max(-k.yl, k.yh);
    const i64 h = t.row_count;
    // The pen's square edges, half a pixel beyond its outer pixels' centres.
    const double xl = static_cast<double>(k.xl) - 0.5, xh = static_cast<double>(k.xh) + 0.5;
    const double yl = static_cast<double>(k.yl) - 0.5, yh = static_cast<double>(k.yh) + 0.5;
    for (i64 i = 1; i < n; ++i) {
        const pt s = point_at(p, i - 1), e = point_at(p, i);
        if ((s.x == e.x && s.y == e.y) || segment_off_canvas(t, s, e, reach_x, reach_y)) continue;
        const i64 y0 = std::max<i64>(std::min(s.y, e.y) + k.yl, 0);
        const i64 y1 = std::min(std::max(s.y, e.y) + k.yh, h - 1);
        if (y0 > y1) continue;
        empty_rows(rows, y0, y1);
        // The pen swept from S to E: the hull of its squares at both ends.
        dpt corners[8];
        int c = 0;
        for (const pt q : {s, e}) {
            const double x = static_cast<double>(q.x), y = static_cast<double>(q.y);
            corners[c++] = {x + xl, y + yl}, corners[c++] = {x + xh, y + yl};
            corners[c++] = {x + xh, y + yh}, corners[c++] = {x + xl, y + yh};
        }
        dpt hull[16];
        const int m = convex_hull(corners, 8, hull);
        convex_into_rows(t, rows, hull, m, y0, y1);
        fill_rows(t, rows, y0, y1);
    }
}

}  // namespace dova::raster
