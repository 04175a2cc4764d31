/*
 * Turns one shape into the contours a laser of cut width a follows, choosing the method by shape
 * type. Boxes, circles and simple tracks are shrunk by direct arithmetic, while polygons and
 * slanted rectangular-pen tracks go through a general offset that can fail. Point contours are
 * appended to polygons and arc contours to paths, after whatever the caller already holds. Closed
 * shapes leave the open flag alone, so the caller must clear it first.
 */
#include "output/laser/kerf_contours.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/arc_flatten.h"
#include "geometry/stroke_outlines.h"
#include "output/contour_offset.h"

namespace dova::boardcore {

namespace {

constexpr double stroke_min_width = 1e-5;  // [in] narrower strokes are followed along their centre line

// The box inset by a/2 on every side; nothing unless a is below both sides.
void inset_box(geo_rect b, double a, std::vector<point_contour>& polygons) {
    // Written as a negated test so that a NaN size also gives nothing. A 10 by 4 box at the origin
    // with a = 1 gives corners (0.5, 0.5) to (9.5, 3.5); with a = 4 it gives nothing.
    if (!(a < b.x2 - b.x1 && a < b.y2 - b.y1)) return;
    const double d = a / 2;
    polygons.push_back({{b.x1 + d, b.y1 + d}, {b.x1 + d, b.y2 - d}, {b.x2 - d, b.y2 - d}, {b.x2 - d, b.y1 + d}});
}

// The first polygon (else path) offset by -a; the outer contours of the
// result replace both lists, which are appended to the outputs.
bool offset_inward(std::vector<point_contour> polygons, std::vector<arc_contour> paths, double a,
                   std::vector<point_contour>& out_polygons, std::vector<arc_contour>& out_paths) {
    // Works on the by-value copies, so a failed offset leaves the outputs untouched.
    if (!offset_first_contour(polygons, paths, -a)) return false;
    for (point_contour& p : polygons) out_polygons.push_back(std::move(p));
    for (arc_contour& p : paths) out_paths.push_back(std::move(p));
    return true;
}

bool track_kerf(const shape_track& t, double a, std::vector<point_contour>& polygons, std::vector<arc_contour>& paths,
                bool& open) {
    geo_point start{t.x1, t.y1}, end{t.x2, t.y2};
    // A pen narrower than the kerf leaves no room for a contour: the laser
    // runs along the centre line once.
    if (a > t.w || (t.rect_pen && a > t.h)) {
        polygons.push_back({start, end});
        open = true;
        return true;
    }
    if (!t.rect_pen) {
        // The end points stay and only the pen shrinks: w = 0.5 with a = 0.1 leaves 0.4, so sides
        // and round ends come in by 0.05.
        arc_vertex ends[2];
        make_track_end_arcs(start.x, start.y, end.x, end.y, t.w - a, ends);
        paths.push_back({ends[0], ends[1]});
        return true;
    }
    // Along an axis the swept outline is a rectangle, so taking a off both pen sizes moves each
    // side in by a/2. A track of no length also comes here.
    if (start.x == end.x || start.y == end.y) {
        geo_point outline[6];
        const int32_t n = rect_pen_sweep_outline(outline, start, end, t.w - a, t.h - a);
        polygons.emplace_back(outline, outline + n);
        return true;
    }
    geo_point outline[6];
    const int32_t n = rect_pen_sweep_outline(outline, start, end, t.w, t.h);
    return offset_inward({point_contour(outline, outline + n)}, {}, a, polygons, paths);
}

}  // namespace

bool kerf_contours(const shape_value& shape, std::vector<point_contour>& polygons, std::vector<arc_contour>& paths,
                   bool& open, double a) {
    // The negated comparison also turns away NaN.
    if (!(a >= 0.0) || !std::isfinite(a)) return false;
    switch (shape.type()) {
    case SHAPE_RECT:
    case SHAPE_CENTER_RECT:
        if (shape.has_payload()) inset_box(shape.get_bounds(), a, polygons);
        return true;
    case SHAPE_CIRCLE:
        if (const auto* c = shape.payload_as<shape_circle>()) {
            // Clamped at zero: a circle smaller than the kerf still gives a path, two half arcs of
            // diameter 0 about its centre, where a box gives nothing.
            const double d = std::max(c->diameter - a, 0.0);
            paths.push_back({{0.0, c->cx, c->cy, d, 0.0, 180.0}, {0.0, c->cx, c->cy, d, 180.0, 360.0}});
        }
        return true;
    case SHAPE_TRACK:
        if (const auto* t = shape.payload_as<shape_track>()) return track_kerf(*t, a, polygons, paths, open);
        return true;
    case SHAPE_ARC:
        if (const auto* c = shape.payload_as<shape_arc>(); c && c->width < stroke_min_width) {
            paths.push_back({{c->width, c->cx, c->cy, c->diameter, c->start_angle, c->end_angle}});
            open = true;
        }
        return true;
    case SHAPE_POLYLINE:
    case SHAPE_ARC_POLYLINE: {
        point_contour points;
        arc_contour arcs;
        shape.split_points_and_arcs(points, arcs, open);
        if (!points.empty()) polygons.push_back(std::move(points));
        if (!arcs.empty()) paths.push_back(std::move(arcs));
        return true;
    }
    case SHAPE_POLYGON:
    case SHAPE_ARC_POLYGON: {
        point_contour points;
        arc_contour arcs;
        // A polygon counts as closed whatever the split reports, so this flag does not reach the
        // caller.
        bool unused = false;
        shape.split_points_and_arcs(points, arcs, unused);
        std::vector<point_contour> first_polygon;
        std::vector<arc_contour> first_path;
        if (!points.empty()) first_polygon.push_back(std::move(points));
        if (!arcs.empty()) first_path.push_back(std::move(arcs));
        return offset_inward(std::move(first_polygon), std::move(first_path), a, polygons, paths);
    }
    default:
        return true;
    }
}

}  // namespace dova::boardcore
