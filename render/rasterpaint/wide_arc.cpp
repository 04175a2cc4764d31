#include "arc_rows_p.h"
#include "arc_walk_p.h"
#include "arcs.h"
#include "row_work_p.h"
#include "shapes.h"

namespace dova::raster {
namespace {

// The span fills of the inner edge. Each clamps the stored entry and the
// column into the canvas first.
struct span_filler {
    raster_canvas& t;
    arc_rows& rows;
    uint8_t v;

    i64 clamp(i64 x) const { return std::clamp<i64>(x, 0, t.column_count - 1); }

    // From row_left up to px.
    void from_left(i64 y, i64 px) {
        if (!rows.in_use(y) || rows.left[y] == row_empty) return;
        const i64 l = clamp(rows.left[y]), p = clamp(px);
        if (l < p) fill_span(t, y, l, p, v);
    }
    // From px up to row_right.
    void to_right(i64 y, i64 px) {
        if (!rows.in_use(y) || rows.right[y] == row_empty) return;
        const i64 p = clamp(px), r = clamp(rows.right[y]);
        if (p < r) fill_span(t, y, p, r, v);
    }
    // row_left to row_right; a span lying wholly off one side of the canvas
    // paints nothing rather than its edge column.
    void between(i64 y) {
        if (!rows.in_use(y) || rows.left[y] == row_empty || rows.right[y] == row_empty) return;
        const i64 w = t.column_count, a = rows.left[y], b = rows.right[y];
        if ((a < 0 && b < 0) || (a >= w && b >= w)) return;
        if (clamp(a) <= clamp(b)) fill_span(t, y, clamp(a), clamp(b), v);
    }
};

void fill_wide_sub_arc(raster_canvas& t, const raster_arc& a, row_work& work) {
    const i64 w = t.column_count, hgt = t.row_count;
    // The band runs from radius r - lo to r + hi: w pixels, an even pen's
    // extra pixel on the outer side.
    const pen_size pen = pen_of(a.width);
    const i64 d = a.diameter, r = arc_radius(a), lo = pen.lo, hi = pen.hi();
    const arc_box box = arc_bounds(&a, 1);
    if (!box_touches(t, box)) return;
    const i64 left = std::max<i64>(box.left, 0), right = std::min(box.right, w - 1);
    const i64 bottom = std::max<i64>(box.bottom, 0), top = std::min(box.top, hgt - 1);
    if (right - left < 2 || top - bottom < 2) {
        draw_arc_pixels(t, a);
        return;
    }
    if (right - left < static_cast<i64>(a.width) + 3 && top - bottom < static_cast<i64>(a.width) + 3) {
        const offset_pair o = arc_end_offsets(a);
        fill_pen_disc(t, a.x + o.start.dx, a.y + o.start.dy, pen, outward(o.start));
        fill_pen_disc(t, a.x + o.end.dx, a.y + o.end.dy, pen, outward(o.end));
        return;
    }
    if (pen.one_pixel() || r < 2) {
        draw_arc_pixels(t, a);
        return;
    }
    arc_rows rows{work.left.data(), work.right.data(), bottom, top, w};
    rows.empty();
    const i64 cx = a.x, cy = a.y;
    const row_window window{cy, bottom, top};

    // Outer edge.
    walk_plan plan;
    if (plan_walk(d + 2 * hi, a.start, a.end, {start_rule::deferred, false, false}, plan)) {
        run_walk(plan, start_rule::deferred, window,
                 [&](int k, i64 dx, i64 dy) { rows.extend(k, cy + dy, cx + dx); });
    }

    // The radial end rows between the inner and outer start (end) points.
    const end_pair ends = arc_end_points(a);
    const end_pair outer = arc_end_points(with_diameter(a, d + 2 * hi));
    const end_pair inner = arc_end_points(with_diameter(a, d - 2 * lo));
    const offset_pair offs = arc_end_offsets(a);
    const auto end_rows = [&](const point& p_out, const point& p_in, auto each) {
        const i64 y0 = std::max(std::min(p_out.y, p_in.y), bottom);
        const i64 y1 = std::min(std::max(p_out.y, p_in.y), top);
        for (i64 y = y0; y <= y1; ++y) each(y);
    };
    const auto first_pass = [&](const point& p, i64 pdx) {
        return [&, p, pdx](i64 y) {
            if (pdx > 0) rows.raise_right(y, p.x);
            else if (pdx < 0) rows.lower_left(y, p.x);
        };
    };
    end_rows(outer.start, inner.start, first_pass(ends.start, offs.start.dx));
    end_rows(outer.end, inner.end, first_pass(ends.end, offs.end.dx));

    // Rows about the top and bottom of the circle, which the inner edge
    // does not reach.
    span_filler fill{t, rows, fill_index(t)};
    for (const auto& [y_low, y_high] : {std::pair{cy + r - lo, cy + r + hi}, std::pair{cy - r - hi, cy - r + lo}}) {
        const i64 y0 = std::max(y_low, bottom), y1 = std::min(y_high, top);
        for (i64 y = y0; y <= y1; ++y) fill.between(y);
    }

    // Inner edge: spans from it to the collected outer extents. The spans
    // of an octant's successive points on one row all end at the same
    // extent, so they are merged into the widest before filling.
    if (plan_walk(d - 2 * lo, a.start, a.end, {start_rule::first_match, true, false}, plan)) {
        constexpr i64 no_row = std::numeric_limits<i64>::min();
        struct run {
            i64 row = no_row;
            i64 px = 0;
        } runs[8];
        const auto flush = [&](int k) {
            if (runs[k].row == no_row) return;
            if (k >= 2 && k <= 5) fill.from_left(runs[k].row, runs[k].px);
            else fill.to_right(runs[k].row, runs[k].px);
            runs[k].row = no_row;
        };
        run_walk(plan, start_rule::first_match, window, [&](int k, i64 dx, i64 dy) {
            run& u = runs[k];
            if (u.row == cy + dy) {
                u.px = (k >= 2 && k <= 5) ? std::max(u.px, cx + dx) : std::min(u.px, cx + dx);
                return;
            }
            flush(k);
            u = {cy + dy, cx + dx};
        });
        for (int k = 0; k < 8; ++k) flush(k);
    }

    // The radial end rows once more, now spanning towards the extents.
    const bool ccw = a.start <= a.end;
    end_rows(outer.start, inner.start, [&](i64 y) {
        const i64 px = ends.start.x;
        if (offs.start.dx > 0) fill.to_right(y, px);
        else if (offs.start.dx < 0) fill.from_left(y, px);
        else if ((y <= cy) == ccw) fill.to_right(y, px);
        else fill.from_left(y, px);
    });
    end_rows(outer.end, inner.end, [&](i64 y) {
        const i64 px = ends.end.x;
        if (offs.end.dx > 0) fill.to_right(y, px);
        else if (offs.end.dx < 0) fill.from_left(y, px);
        else if ((y >= cy) == ccw) fill.to_right(y, px);
        else fill.from_left(y, px);
    });

    fill_pen_disc(t, ends.start.x, ends.start.y, pen, outward(offs.start));
    fill_pen_disc(t, ends.end.x, ends.end.y, pen, outward(offs.end));
}

}  // namespace

void fill_wide_arc(raster_canvas& t, const raster_arc& a) noexcept {
    if (!usable_angles(a.start, a.end)) return;
    row_work* work = thread_row_work(t.row_count);
    if (!work) return;
    const double sweep = std::abs(a.end - a.start), span = a.end - a.start;
    // Sub-arcs below 180 degrees keep each walk's octant bounds apart.
    const auto part = [&](double from, double to) {
        raster_arc sub = a;
        sub.start = from;
        sub.end = to;
        fill_wide_sub_arc(t, sub, *work);
    };
    if (sweep < 180) {
        part(a.start, a.end);
    } else if (sweep <= 270) {
        const double m = a.start + span * 0.5;
        part(a.start, m);
        part(m, a.end);
    } else {
        const double m1 = a.start + span * (1.0 / 3.0), m2 = a.start + span * (2.0 / 3.0);
        part(a.start, m1);
        part(m1, m2);
        part(m2, a.end);
    }
}

}  // namespace dova::raster
