#include "lines.h"

#include <cmath>
#include <limits>

#include "line_steps_p.h"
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

// Walks from `from` to `to` one row per step: row from.y + sign(dy) k,
// column from.x + sign(dx) floor(k |dx| / |dy|), k = 0..|dy|, calling
// visit(row, column) for rows y0..y1 only.
template <class Visit>
void walk_side(pt from, pt to, i64 y0, i64 y1, Visit visit) {
    const i64 dx = to.x - from.x, dy = to.y - from.y;
    const i64 adx = std::abs(dx), ady = std::abs(dy);
    const int sx = sign_of(dx), sy = sign_of(dy);
    i64 k0 = 0, k1 = ady;
    if (sy > 0) {
        k0 = std::max(k0, y0 - from.y);
        k1 = std::min(k1, y1 - from.y);
    } else {
        k0 = std::max(k0, from.y - y1);
        k1 = std::min(k1, from.y - y0);
    }
    for (i64 k = k0; k <= k1; ++k) visit(from.y + sy * k, from.x + sx * scaled_floor(k, adx, ady));
}

void lower_left(const raster_canvas& t, span_rows s, i64 y, i64 x) {
    const int32_t v = clamp_column(t, x);
    if (s.left[y] == no_entry || s.left[y] > v) s.left[y] = v;
}

void raise_right(const raster_canvas& t, span_rows s, i64 y, i64 x) {
    const int32_t v = clamp_column(t, x);
    if (s.right[y] == no_entry || s.right[y] < v) s.right[y] = v;
}

void disc_into_rows(const raster_canvas& t, span_rows s, pt c, i64 r, i64 y0, i64 y1) {
    const i64 ys = std::max(c.y - r, y0), ye = std::min(c.y + r, y1);
    for (i64 y = ys; y <= ye; ++y) {
        const i64 h = r == 0 ? 0 : circle_half_width(r, std::abs(y - c.y));
        lower_left(t, s, y, c.x - h);
        raise_right(t, s, y, c.x + h);
    }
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

pen_offset round_pen_offset(i64 dx, i64 dy, i64 r) noexcept {
    const double f = static_cast<double>(r) / std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    const i64 a = static_cast<i64>(static_cast<double>(dx) * f);
    const i64 b = static_cast<i64>(static_cast<double>(dy) * f);
    const i64 a2 = a > 0 ? a + 1 : a - 1;
    const i64 b2 = b > 0 ? b + 1 : b - 1;
    const pen_offset cand[4] = {{a, b}, {a2, b}, {a, b2}, {a2, b2}};
    pen_offset best = cand[0];
    __int128 best_err = -1;
    for (const auto& o : cand) {
        __int128 e = static_cast<__int128>(o.a) * o.a + static_cast<__int128>(o.b) * o.b -
                     static_cast<__int128>(r) * r;
        if (e < 0) e = -e;
        if (best_err < 0 || e < best_err) {
            best_err = e;
            best = o;
        }
    }
    return best;
}

void outline_round_polyline(raster_canvas& c, const int32_t* p, i64 n, int32_t width) noexcept {
    if (width < 2) {
        draw_polyline(c, p, n);
        return;
    }
    if (n <= 0) return;
    const i64 r = (static_cast<i64>(width) + 1) / 2;
    const pt first = point_at(p, 0);
    outline_circle(c, first.x, first.y, r);
    for (i64 i = 1; i < n; ++i) {
        const pt s = point_at(p, i - 1), e = point_at(p, i);
        if ((s.x == e.x && s.y == e.y) || segment_off_canvas(c, s, e, r, r)) continue;
        const pen_offset o = round_pen_offset(s.x - e.x, s.y - e.y, r);
        const pt nv{o.b, -o.a};
        outline_circle(c, e.x, e.y, r);
        const pt c0{e.x + nv.x, e.y + nv.y}, c1{e.x - nv.x, e.y - nv.y};
        const pt c2{s.x - nv.x, s.y - nv.y}, c3{s.x + nv.x, s.y + nv.y};
        draw_line(c, c0.x, c0.y, c1.x, c1.y);
        draw_line(c, c1.x, c1.y, c2.x, c2.y);
        draw_line(c, c2.x, c2.y, c3.x, c3.y);
        draw_line(c, c3.x, c3.y, c0.x, c0.y);
    }
}

void outline_rect_polyline(raster_canvas& c, const int32_t* p, i64 n, int32_t width, int32_t height) noexcept {
    if (width < 2 || height < 2) {
        draw_polyline(c, p, n);
        return;
    }
    if (n < 2) return;
    const i64 hx = (static_cast<i64>(width) + 1) / 2, hy = (static_cast<i64>(height) + 1) / 2;
    for (i64 i = 1; i < n; ++i) {
        const pt s = point_at(p, i - 1), e = point_at(p, i);
        if (segment_off_canvas(c, s, e, hx, hy)) continue;
        if (s.x == e.x) {
            outline_rect(c, e.x - hx, std::min(s.y, e.y) - hy, e.x + hx, std::max(s.y, e.y) + hy);
        } else if (s.y == e.y) {
            outline_rect(c, std::min(s.x, e.x) - hx, e.y - hy, std::max(s.x, e.x) + hx, e.y + hy);
        } else {
            const pt l = s.x < e.x ? s : e, r = s.x < e.x ? e : s;
            const double dir = static_cast<double>(s.x - e.x) * static_cast<double>(s.y - e.y);
            const i64 f = dir > 0 ? 1 : -1;  // rising: top-left and bottom-right corners lead
            const pt q[7] = {{l.x - hx, l.y + f * hy}, {l.x - hx, l.y - f * hy}, {l.x + hx, l.y - f * hy},
                             {r.x + hx, r.y - f * hy}, {r.x + hx, r.y + f * hy}, {r.x - hx, r.y + f * hy},
                             {l.x - hx, l.y + f * hy}};
            for (int k = 0; k < 6; ++k) draw_line(c, q[k].x, q[k].y, q[k + 1].x, q[k + 1].y);
        }
    }
}

void fill_round_polyline(raster_canvas& t, const int32_t* p, i64 n, int32_t width) noexcept {
    if (width <= 2) {
        draw_polyline(t, p, n);
        return;
    }
    if (n <= 0) return;
    const i64 r = (static_cast<i64>(width) + 1) / 2;
    const pt first = point_at(p, 0);
    if (n == 1 || (n == 2 && first.x == p[2] && first.y == p[3])) {
        fill_circle(t, first.x, first.y, r);
        return;
    }
    // Shows alone only when every segment is skipped below.
    fill_circle(t, first.x, first.y, r - 1);
    row_work* work = thread_row_work(t.row_count);
    if (!work) return;
    const span_rows rows{work->left.data(), work->right.data()};
    const i64 h = t.row_count;
    for (i64 i = 1; i < n; ++i) {
        const pt s = point_at(p, i - 1), e = point_at(p, i);
        if ((s.x == e.x && s.y == e.y) || segment_off_canvas(t, s, e, r, r)) continue;
        const pen_offset o = round_pen_offset(s.x - e.x, s.y - e.y, r);
        const pt nv{o.b, -o.a};
        const pt c0{e.x + nv.x, e.y + nv.y}, c1{e.x - nv.x, e.y - nv.y};
        const i64 y0 = std::max<i64>(std::min(s.y, e.y) - r, 0);
        const i64 y1 = std::min(std::max(s.y, e.y) + r, h - 1);
        if (y0 > y1) continue;
        empty_rows(rows, y0, y1);
        if (s.y != e.y) {
            const pt d{s.x - e.x, s.y - e.y};
            const pt c2{c1.x + d.x, c1.y + d.y}, c3{c0.x + d.x, c0.y + d.y};
            int32_t* side_c1 = s.y > e.y ? rows.left : rows.right;
            int32_t* side_c0 = s.y > e.y ? rows.right : rows.left;
            walk_side(c1, c2, y0, y1, [&](i64 y, i64 x) { side_c1[y] = clamp_column(t, x); });
            walk_side(c0, c3, y0, y1, [&](i64 y, i64 x) { side_c0[y] = clamp_column(t, x); });
        }
        disc_into_rows(t, rows, e, r, y0, y1);
        disc_into_rows(t, rows, s, r, y0, y1);
        fill_rows(t, rows, y0, y1);
    }
}

void fill_rect_polyline(raster_canvas& t, const int32_t* p, i64 n, int32_t width, int32_t height) noexcept {
    if (width < 3 || height < 3) {
        draw_polyline(t, p, n);
        return;
    }
    const i64 hx = (static_cast<i64>(width) + 1) / 2, hy = (static_cast<i64>(height) + 1) / 2;
    for (i64 i = 0; i < n; ++i) {
        const pt q = point_at(p, i);
        fill_rect(t, q.x - hx, q.y - hy, q.x + hx, q.y + hy);
    }
    if (n < 2) return;
    row_work* work = thread_row_work(t.row_count);
    if (!work) return;
    const span_rows rows{work->left.data(), work->right.data()};
    const i64 h = t.row_count, m = std::max(hx, hy);
    for (i64 i = 1; i < n; ++i) {
        const pt s = point_at(p, i - 1), e = point_at(p, i);
        if (segment_off_canvas(t, s, e, hx, hy)) continue;
        pt q0, q1, q2, q3;
        if (s.x == e.x) {
            q0 = {s.x - hx, s.y}, q1 = {s.x + hx, s.y}, q2 = {e.x + hx, e.y}, q3 = {e.x - hx, e.y};
        } else if (s.y == e.y) {
            q0 = {s.x, s.y + hy}, q1 = {s.x, s.y - hy}, q2 = {e.x, e.y - hy}, q3 = {e.x, e.y + hy};
        } else if (static_cast<double>(s.x - e.x) * static_cast<double>(s.y - e.y) > 0) {
            q0 = {s.x - hx, s.y + hy}, q1 = {s.x + hx, s.y - hy}, q2 = {e.x + hx, e.y - hy}, q3 = {e.x - hx, e.y + hy};
        } else {
            q0 = {s.x - hx, s.y - hy}, q1 = {s.x + hx, s.y + hy}, q2 = {e.x + hx, e.y + hy}, q3 = {e.x - hx, e.y - hy};
        }
        const i64 y0 = std::max<i64>(std::min(s.y, e.y) - m - 1, 0);
        const i64 y1 = std::min(std::max(s.y, e.y) + m + 1, h - 1);
        if (y0 > y1) continue;
        empty_rows(rows, y0, y1);
        // A side and its translate across the parallelogram give one end
        // each of every row they cross; a later value replaces an earlier.
        const auto side_pair = [&](pt a, pt b, pt shift) {
            if (a.y == b.y) {
                if (a.y >= y0 && a.y <= y1) {
                    rows.left[a.y] = clamp_column(t, std::min(a.x, b.x));
                    rows.right[a.y] = clamp_column(t, std::max(a.x, b.x));
                }
                return;
            }
            int32_t* own = shift.x >= 0 ? rows.left : rows.right;
            int32_t* moved = shift.x >= 0 ? rows.right : rows.left;
            // The two ends go to different arrays, so walking once for each
            // keeps the order of writes within every array.
            walk_side(a, b, y0, y1, [&](i64 y, i64 x) { own[y] = clamp_column(t, x); });
            walk_side(a, b, y0 - shift.y, y1 - shift.y,
                      [&](i64 y, i64 x) { moved[y + shift.y] = clamp_column(t, x + shift.x); });
        };
        side_pair(q0, q1, {q2.x - q1.x, q2.y - q1.y});
        side_pair(q1, q2, {q0.x - q1.x, q0.y - q1.y});
        for (i64 y = y0; y <= y1; ++y) {
            if (rows.left[y] != no_entry && rows.right[y] != no_entry && rows.left[y] <= rows.right[y])
                fill_span(t, y, rows.left[y], rows.right[y], fill_index(t));
        }
    }
}

}  // namespace dova::raster
