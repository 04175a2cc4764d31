#include "polygon_fill.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "edge_columns_p.h"
#include "lines.h"
#include "monotone_fill_p.h"
#include "parity_spans_p.h"
#include "polygon_fill_p.h"
#include "quad_fill_p.h"
#include "pixels_p.h"
#include "row_work_p.h"

namespace dova::raster {
namespace {

struct pt {
    i64 x;
    i64 y;
};

struct ring {
    int32_t* p;
    i64 n;
    pt at(i64 i) const { return {p[2 * i], p[2 * i + 1]}; }
};

struct box {
    i64 x0, y0, x1, y1;  // clipped to the canvas
};

enum class fill_mode { direct, parity };

// Crossing state of one fill: per row the first crossing of a pair, kept as
// column + 1 (columns from W up as W + 1), -1 for one left of the canvas,
// 0 for none.
struct crossings {
    raster_canvas& target;
    parity_spans* parity;  // parity mode's spans
    int32_t* pending;
    fill_mode mode;
    uint8_t value;
    bool failed = false;  // parity mode ran out of memory: nothing is painted

    static constexpr i64 left_of_canvas = std::numeric_limits<i64>::min();
    static constexpr i64 right_of_canvas = std::numeric_limits<i64>::max();

    void add(i64 y, i64 c) {
        const i64 w = target.column_count;
        int32_t& entry = pending[y];
        if (entry == 0) {
            if (c == right_of_canvas) entry = static_cast<int32_t>(w + 1);
            else if (c < 0) entry = -1;
            else entry = static_cast<int32_t>(std::min(c, w) + 1);
            return;
        }
        // A span whose ends both lie off the same side of the canvas paints
        // nothing: clamping both into the edge column would paint a column
        // that the polygon does not cover.
        const i64 f = entry >= 1 ? entry - 1 : -1;
        const i64 g = c == left_of_canvas ? -1 : c == right_of_canvas ? w : c;
        if ((f < 0 && g < 0) || (f >= w && g >= w)) {
            entry = 0;
            return;
        }
        const i64 a = std::clamp<i64>(std::min(f, g), 0, w - 1);
        const i64 b = std::clamp<i64>(std::max(f, g), 0, w - 1);
        if (mode == fill_mode::direct) fill_span(target, y, a, b, value);
        else failed = !parity->toggle(y, a, b) || failed;
        entry = 0;
    }

    // The edge a-b crosses the rows above its lower end up to and with its
    // upper end; its lower end's row is never crossed.
    void edge(pt a, pt b) {
        const i64 w = target.column_count, h = target.row_count;
        const pt lo = a.y < b.y ? a : b;
        const pt hi = a.y < b.y ? b : a;
        if (lo.y == hi.y) return;
        const i64 first = std::max<i64>(lo.y + 1, 0), last = std::min(hi.y, h - 1);
        const edge_columns e(lo.x, lo.y, hi.x, hi.y, w);
        if (e.where() == edge_columns::side::left) {
            for (i64 y = first; y <= last; ++y) add(y, left_of_canvas);
        } else if (e.where() == edge_columns::side::right) {
            for (i64 y = first; y <= last; ++y) add(y, right_of_canvas);
        } else {
            for (i64 y = first; y <= last; ++y) add(y, e.column(y));
        }
    }
};

// Adds each edge's counted rows (from a's row towards b's, without b's)
// until some row reaches three.
bool needs_parity(uint8_t* counts, const ring* rings, i64 ring_count, const box& bx, i64 h) {
    for (i64 y = bx.y0; y <= bx.y1; ++y) counts[y] = 0;
    const auto count_edge = [&](pt a, pt b) {
        i64 from, to;
        if (b.y >= a.y) from = a.y, to = b.y - 1;
        else from = b.y + 1, to = a.y;
        from = std::max<i64>(from, 0);
        to = std::min(to, h - 1);
        for (i64 y = from; y <= to; ++y) {
            if (++counts[y] >= 3) return true;
        }
        return false;
    };
    for (i64 r = 0; r < ring_count; ++r) {
        const ring& g = rings[r];
        if (count_edge(g.at(g.n - 1), g.at(0))) return true;
        for (i64 i = 1; i < g.n; ++i) {
            if (count_edge(g.at(i - 1), g.at(i))) return true;
        }
    }
    return false;
}

void close_ring(const ring& g) {
    g.p[2 * g.n] = g.p[0];
    g.p[2 * g.n + 1] = g.p[1];
}

// Horizontal edges cross no row; they are drawn as one-pixel lines
// (unclipped when the caller knows the ring lies on the canvas).
void draw_horizontal_edges(raster_canvas& t, const ring& g, bool on_canvas = false) {
    close_ring(g);
    for (i64 i = 0; i < g.n; ++i) {
        const pt a = g.at(i), b = g.at(i + 1);
        if (a.y != b.y) continue;
        if (on_canvas) draw_line_on_canvas(t, a.x, a.y, b.x, b.y);
        else draw_line(t, a.x, a.y, b.x, b.y);
    }
}

void fill_rings(raster_canvas& t, const ring* rings, i64 ring_count, bool fast_paths = true) {
    const i64 w = t.column_count, h = t.row_count;
    i64 xmin = std::numeric_limits<i64>::max(), ymin = xmin;
    i64 xmax = std::numeric_limits<i64>::min(), ymax = xmax;
    for (i64 r = 0; r < ring_count; ++r) {
        for (i64 i = 0; i < rings[r].n; ++i) {
            const pt q = rings[r].at(i);
            xmin = std::min(xmin, q.x), xmax = std::max(xmax, q.x);
            ymin = std::min(ymin, q.y), ymax = std::max(ymax, q.y);
        }
    }
    const box bx{std::max<i64>(xmin, 0), std::max<i64>(ymin, 0), std::min(xmax, w - 1), std::min(ymax, h - 1)};
    if (bx.x1 < 0 || bx.x0 > w || bx.y1 < 0 || bx.y0 > h) return;
    const bool on_canvas = fast_paths && xmin >= 0 && ymin >= 0 && xmax < w && ymax < h;
    if (bx.x1 - bx.x0 < 2 || bx.y1 - bx.y0 < 2) {
        // Too thin for spans: the closed outlines.
        for (i64 r = 0; r < ring_count; ++r) {
            close_ring(rings[r]);
            if (!on_canvas) {
                draw_polyline(t, rings[r].p, rings[r].n + 1);
                continue;
            }
            const int32_t* q = rings[r].p;
            for (i64 i = 0; i < rings[r].n; ++i, q += 2) draw_line_on_canvas(t, q[0], q[1], q[2], q[3]);
        }
        return;
    }
    if (fast_paths && ring_count == 1 && fill_monotone_ring(t, rings[0].p, rings[0].n)) {
        draw_horizontal_edges(t, rings[0], on_canvas);
        return;
    }
    row_work* work = thread_row_work(t.row_count);
    if (!work) return;
    const fill_mode mode = needs_parity(work->counts.data(), rings, ring_count, bx, h) ? fill_mode::parity
                                                                                         : fill_mode::direct;
    parity_spans* parity = mode == fill_mode::parity ? thread_parity() : nullptr;
    if (parity) parity->start(bx.x0, bx.y0, bx.x1, bx.y1);
    for (i64 y = bx.y0; y <= bx.y1; ++y) work->pending[y] = 0;
    crossings cross{t, parity, work->pending.data(), mode, fill_index(t)};
    for (i64 r = 0; r < ring_count; ++r) {
        const ring& g = rings[r];
        cross.edge(g.at(0), g.at(g.n - 1));
        for (i64 i = 1; i < g.n; ++i) cross.edge(g.at(i - 1), g.at(i));
    }
    if (parity && !cross.failed) {
        const uint8_t v = fill_index(t);
        parity->each_run([&](i64 y, i64 a, i64 b) { fill_span(t, y, a, b, v); });
    }
    for (i64 r = 0; r < ring_count; ++r) draw_horizontal_edges(t, rings[r]);
}

}  // namespace

void fill_polygon(raster_canvas& t, int32_t* p, i64 n) noexcept {
    if (!p || n <= 0) return;
    if (n < 3) {
        draw_polyline(t, p, n);
        return;
    }
    if (n == 4 && fill_quad(t, p)) return;
    const ring g{p, n};
    fill_rings(t, &g, 1);
}

void fill_polygon_general(raster_canvas& t, int32_t* p, i64 n) noexcept {
    if (!p || n < 3) return fill_polygon(t, p, n);
    const ring g{p, n};
    fill_rings(t, &g, 1, false);
}

void fill_polygon_set(raster_canvas& t, int32_t* const* polygons, const int32_t* counts,
                      i64 polygon_count) noexcept {
    if (!polygons || !counts || polygon_count < 1 || !polygons[0] || counts[0] < 3) return;
    thread_local std::vector<ring> rings;
    try {
        rings.clear();
        for (i64 i = 0; i < polygon_count; ++i) {
            if (polygons[i] && counts[i] > 0) rings.push_back({polygons[i], counts[i]});
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    fill_rings(t, rings.data(), static_cast<i64>(rings.size()));
}

}  // namespace dova::raster
