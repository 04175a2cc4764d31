/*
 * Draws one-pixel arcs, paths of arcs and lines, and the outlines of wide arcs. Each routine first
 * drops shapes whose box misses the canvas; the arcs then go through plan_walk and run_walk, and
 * lines join the rounded end points of neighbouring records.
 */
#include "arcs.h"

#include "arc_walk_p.h"
#include "lines.h"
#include "shapes.h"

namespace dova::raster {

void draw_arc_pixels(raster_canvas& c, const raster_arc& a) noexcept {
    if (!box_touches(c, arc_bounds(&a, 1))) return;
    walk_plan plan;
    const walk_options opt{start_rule::first_match, false, true};
    if (!plan_walk(a.diameter, a.start, a.end, opt, plan)) return;
    const uint8_t v = fill_index(c);
    const i64 cx = a.x, cy = a.y;
    run_walk(plan, opt.rule, row_window{cy, 0, c.row_count - 1},
             [&](int, i64 dx, i64 dy) { set_pixel(c, cx + dx, cy + dy, v); });
}

void draw_arc_path(raster_canvas& c, const raster_arc* a, int64_t n, bool closed) noexcept {
    if (!a || n < 1 || !box_touches(c, arc_bounds(a, n))) return;
    point first{a[0].x, a[0].y}, current = first;
    if (a[0].diameter != 0) {
        const end_pair ends = arc_end_points(a[0]);
        draw_arc_pixels(c, a[0]);
        first = ends.start;
        current = ends.end;
    }
    for (int64_t i = 1; i < n; ++i) {
        // A record with a diameter but no usable sweep takes the path below and still acts as a
        // vertex: its end points are both the centre and its arc draws nothing.
        if (a[i].diameter == 0) {
            draw_line(c, current.x, current.y, a[i].x, a[i].y);
            current = {a[i].x, a[i].y};
            continue;
        }
        const end_pair ends = arc_end_points(a[i]);
        draw_line(c, current.x, current.y, ends.start.x, ends.start.y);
        draw_arc_pixels(c, a[i]);
        current = ends.end;
    }
    if (closed) draw_line(c, current.x, current.y, first.x, first.y);
}

void outline_wide_arc(raster_canvas& c, const raster_arc& a) noexcept {
    if (!box_touches(c, arc_bounds(&a, 1))) return;
    const pen_size pen = pen_of(a.width);
    const end_pair ends = arc_end_points(a);
    const offset_pair offs = arc_end_offsets(a);
    outline_pen_disc(c, ends.start.x, ends.start.y, pen, outward(offs.start));
    outline_pen_disc(c, ends.end.x, ends.end.y, pen, outward(offs.end));
    // A diameter changes by twice the pen's reach: 20 with lo 2 and hi() 3 gives 16 and 26, so
    // radii 8 and 13 around 10. An inner diameter below 1 draws no inner edge.
    draw_arc_pixels(c, with_diameter(a, static_cast<i64>(a.diameter) - 2 * pen.lo));
    draw_arc_pixels(c, with_diameter(a, static_cast<i64>(a.diameter) + 2 * pen.hi()));
}

}  // namespace dova::raster
