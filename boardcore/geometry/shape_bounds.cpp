/*
 * Computes bounding boxes of a shape and answers whether a point or a rectangle hits it, by
 * switching on the type code and reading the payload as the matching record. The hit tests first
 * reject by the box from get_bounds and go on to exact geometry only when that box is hit. Strokes
 * are reduced to consecutive centre-line segments, which reach the tests through point sources:
 * callables that feed points to a callback until it returns false. The rotated forms build a
 * turned copy and run the plain form on it, so the shape itself stays unchanged.
 */
#include <algorithm>
#include <cmath>

#include "geometry/arc_flatten.h"
#include "geometry/plane.h"
#include "geometry/plane_p.h"
#include "geometry/shape.h"
#include "geometry/stroke_outlines.h"

namespace dova::boardcore {

// Bounds and hit tests of one shape. Arc paths are flattened one element at
// a time into the per-thread arc scratch, so a long path costs time, not a
// buffer of its whole flattened size.

namespace {

// The adaptive flattening of an arc path as a point source.
struct flattened_path {
    // Borrowed from the payload, so the source is valid only while the shape keeps that payload.
    const arc_vertex* vertices;
    int32_t count;
    template <class F> void operator()(F&& f) const {
        // Each element overwrites the points of the one before, so f has to use a point at once
        // and must not flatten another arc path on the same thread.
        geo_point* scratch = arc_points_scratch();
        for (int32_t i = 0; i < count; ++i) {
            const int32_t n = arc_vertex_to_points(vertices[i], scratch);
            // A false from f ends the whole walk, not just this element; the remaining vertices
            // are not flattened.
            for (int32_t k = 0; k < n; ++k)
                if (!f(scratch[k])) return;
        }
    }
};

// Calls f(a, b) for consecutive points of an open point source; stops when f
// returns true and reports whether it did.
template <class Src, class F> bool any_segment(Src&& src, F&& f) {
    bool have = false, hit = false;
    geo_point prev{};
    src([&](geo_point q) {
        // The first point only fills prev, so points A, B, C give f(A, B) and f(B, C). There is no
        // closing segment from C to A, and a source of no points or one point reports false.
        if (have) hit = f(prev, q);
        prev = q;
        have = true;
        return !hit;
    });
    return hit;
}

template <class Src> int64_t count_points(Src&& src) {
    // The total over all elements is counted in 64 bits, since the points are not stored and no
    // array size limits them.
    int64_t n = 0;
    src([&](geo_point) {
        ++n;
        return true;
    });
    return n;
}

geo_rect grown(geo_rect b, double gx, double gy) {
    // Empty is recognised by x1 > x2. Without this test a large enough margin would turn the
    // reversed corners into a real box.
    if (b.x1 > b.x2) return b;  // the empty box stays empty
    return {b.x1 - gx, b.y1 - gy, b.x2 + gx, b.y2 + gy};
}

geo_rect ordered(const geo_rect& r) {
    return {std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
}

struct centre_line {
    // The points live inside the object, and source() hands out a pointer to them, so the
    // centre_line must outlive every use of its source.
    geo_point pts[uniform_max_points];
    int32_t n;
    explicit centre_line(const shape_arc& a) : n(shape_arc_to_points(a, pts)) {}
    array_points source() const { return {pts, n}; }
};

// The stroke a hit test measures against: the smaller side of a rectangular
// pen, the diameter w of a round one (whose h may be 0, as polylines made by
// the list adder have).
double pen_width(const shape_track& t) { return t.rect_pen ? std::min(t.w, t.h) : t.w; }
double pen_width(const shape_polyline& l) { return l.rect_pen ? std::min(l.w, l.h) : l.w; }

// The cast is unchecked; call it only in the case branch whose type code belongs to T.
template <class T> const T& as(const void* p) { return *static_cast<const T*>(p); }

}  // namespace

geo_rect shape_value::get_bounds() const {
    const void* p = entry_.payload;
    if (!p) return geo_rect_empty;
    switch (entry_.type) {
    case SHAPE_POINT: {
        const auto& q = as<geo_point>(p);
        return {q.x, q.y, q.x, q.y};
    }
    case SHAPE_RECT: return ordered(as<geo_rect>(p));
    case SHAPE_CENTER_RECT: {
        const auto& r = as<shape_center_rect>(p);
        return {r.cx - r.width / 2, r.cy - r.height / 2, r.cx + r.width / 2, r.cy + r.height / 2};
    }
    case SHAPE_CIRCLE: {
        const auto& c = as<shape_circle>(p);
        const double r = c.diameter / 2;
        return {c.cx - r, c.cy - r, c.cx + r, c.cy + r};
    }
    case SHAPE_TRACK: {
        const auto& t = as<shape_track>(p);
        const geo_point ends[2] = {{t.x1, t.y1}, {t.x2, t.y2}};
        // A round pen uses w in both directions because its h may be 0. A track from (0, 0) to (1,
        // 0) with w 0.2 gives (-0.1, -0.1, 1.1, 0.1); a rectangular pen with h 0.4 gives (-0.1,
        // -0.2, 1.1, 0.2).
        return grown(get_points_bounds(ends, 2), t.w / 2, (t.rect_pen ? t.h : t.w) / 2);
    }
    case SHAPE_ARC: {
        const auto& a = as<shape_arc>(p);
        return grown(shape_arc_centre_line_bounds(a), a.width / 2, a.width / 2);
    }
    case SHAPE_POLYLINE: {
        const auto& l = as<shape_polyline>(p);
        return grown(get_points_bounds(l.points, l.count), l.w / 2, (l.rect_pen ? l.h : l.w) / 2);
    }
    case SHAPE_POLYGON: return get_points_bounds(as<shape_polygon>(p).points, as<shape_polygon>(p).count);
    case SHAPE_ARC_POLYLINE: {
        const auto& l = as<shape_arc_polyline>(p);
        return grown(plane_detail::source_bounds(flattened_path{l.vertices, l.count}), l.width / 2, l.width / 2);
    }
    case SHAPE_ARC_POLYGON: {
        const auto& g = as<shape_arc_polygon>(p);
        return plane_detail::source_bounds(flattened_path{g.vertices, g.count});
    }
    default: return geo_rect_empty;
    }
}

geo_rect shape_value::get_geometry_bounds() const {
    const void* p = entry_.payload;
    if (!p) return geo_rect_empty;
    switch (entry_.type) {
    case SHAPE_TRACK: {
        const auto& t = as<shape_track>(p);
        const geo_point ends[2] = {{t.x1, t.y1}, {t.x2, t.y2}};
        return grown(get_points_bounds(ends, 2), t.w / 2, t.h / 2);
    }
    case SHAPE_ARC: {
        const auto& a = as<shape_arc>(p);
        return grown(shape_arc_centre_line_bounds(a), a.diameter / 2, a.diameter / 2);
    }
    // Polylines, and arc polylines below, give the box of the centre line alone, without the
    // stroke width that get_bounds adds.
    case SHAPE_POLYLINE: return get_points_bounds(as<shape_polyline>(p).points, as<shape_polyline>(p).count);
    case SHAPE_ARC_POLYLINE: {
        const auto& l = as<shape_arc_polyline>(p);
        return plane_detail::source_bounds(flattened_path{l.vertices, l.count});
    }
    default: return get_bounds();
    }
}

geo_rect shape_value::get_rotated_bounds(double angle) const {
    if (!entry_.payload || entry_.type == SHAPE_POINT || !shape_type_known(entry_.type)) return geo_rect_empty;
    // Turning the shape and then taking its box is tighter than turning the box: a circle keeps
    // its own size at every angle.
    return rotated_clone(angle).get_bounds();
}

bool shape_value::contains_point(geo_point q) const {
    const void* p = entry_.payload;
    if (!p) return false;
    const geo_rect b = get_bounds();
    // Written as a negated conjunction so that a NaN coordinate fails and is rejected. The empty
    // box rejects every point too, as its x1 lies above its x2.
    if (!(q.x >= b.x1 && q.x <= b.x2 && q.y >= b.y1 && q.y <= b.y2)) return false;
    switch (entry_.type) {
    case SHAPE_RECT:
    // The box is the shape itself here, so passing the box test is already the answer.
    case SHAPE_CENTER_RECT: return true;
    case SHAPE_CIRCLE: {
        const auto& c = as<shape_circle>(p);
        return std::hypot(q.x - c.cx, q.y - c.cy) <= c.diameter / 2;
    }
    case SHAPE_TRACK: {
        const auto& t = as<shape_track>(p);
        geo_point a{t.x1, t.y1}, e{t.x2, t.y2};
        // The edge of the stroke counts as inside for a track, while arcs and polylines below
        // compare with a strict less-than.
        if (point_segment_distance(q, a, e) <= pen_width(t) / 2) return true;
        if (!t.rect_pen) return false;
        // A rectangle swept along a straight segment covers at most a hexagon, hence six points.
        geo_point outline[6];
        const int32_t n = rect_pen_sweep_outline(outline, a, e, t.w, t.h);
        return point_in_polygon(q, outline, n);
    }
    case SHAPE_ARC: {
        const auto& a = as<shape_arc>(p);
        const double r = a.diameter / 2, half = a.width / 2;
        const double t = std::hypot(q.x - a.cx, q.y - a.cy);
        // Cheap ring test before the centre line is built: with diameter 2 and width 0.2 only
        // distances from 0.9 to 1.1 go on. The angular extent is left to the segments.
        if (t > r + half || t < r - half) return false;
        const centre_line line(a);
        return any_segment(line.source(), [&](geo_point u, geo_point v) { return point_segment_distance(q, u, v) < half; });
    }
    case SHAPE_POLYLINE: {
        const auto& l = as<shape_polyline>(p);
        const array_points pts{l.points, l.count};
        // With a round pen of zero width half is 0, and the strict comparison then finds no point
        // inside.
        const double half = pen_width(l) / 2;
        if (any_segment(pts, [&](geo_point u, geo_point v) { return point_segment_distance(q, u, v) < half; }))
            return true;
        if (!l.rect_pen || l.count < 2) return false;
        // The corners of a rectangular pen reach beyond the disc tested above, so each segment is
        // tried again with its own swept outline.
        return any_segment(pts, [&](geo_point u, geo_point v) {
            geo_point outline[6];
            const int32_t n = rect_pen_sweep_outline(outline, u, v, l.w, l.h);
            return point_in_polygon(q, outline, n);
        });
    }
    case SHAPE_POLYGON: return point_in_polygon(q, as<shape_polygon>(p).points, as<shape_polygon>(p).count);
    case SHAPE_ARC_POLYLINE: {
        const auto& l = as<shape_arc_polyline>(p);
        const double half = l.width / 2;
        return any_segment(flattened_path{l.vertices, l.count},
                           [&](geo_point u, geo_point v) { return point_segment_distance(q, u, v) < half; });
    }
    case SHAPE_ARC_POLYGON: {
        const auto& g = as<shape_arc_polygon>(p);
        if (g.count < 1) return false;
        return ring_contains_point(q, flattened_path{g.vertices, g.count});
    }
    default: return false;
    }
}

bool shape_value::contains_point_rotated(geo_point q, double angle) const {
    // A point has no area to contain anything, and an unknown type is refused before a copy is
    // made.
    if (!entry_.payload || entry_.type == SHAPE_POINT || !shape_type_known(entry_.type)) return false;
    return rotated_clone(angle).contains_point(q);
}

bool shape_value::touches_rect(const geo_rect& r) const {
    const void* p = entry_.payload;
    if (!p) return false;
    const geo_rect b = get_bounds();
    // Boxes that only share an edge pass on to the exact test. The corners of r must be in
    // ascending order: with reversed ones this line would reject shapes that lie inside it.
    if (b.x1 > r.x2 || b.x2 < r.x1 || b.y1 > r.y2 || b.y2 < r.y1) return false;
    geo_point quad[4];
    rect_corners(r, quad);
    switch (entry_.type) {
    case SHAPE_POINT:
    case SHAPE_RECT:
    // For these types the box equals the shape, so overlapping boxes settle it.
    case SHAPE_CENTER_RECT: return true;
    case SHAPE_CIRCLE: {
        const auto& c = as<shape_circle>(p);
        return disc_touches_rect(r, {c.cx, c.cy}, c.diameter);
    }
    case SHAPE_TRACK: {
        const auto& t = as<shape_track>(p);
        geo_point a{t.x1, t.y1}, e{t.x2, t.y2};
        // The full pen width is passed here, not half of it as in the distance tests of
        // contains_point.
        if (wide_segment_touches_rect(a, e, pen_width(t), r)) return true;
        if (!t.rect_pen) return false;
        geo_point outline[6];
        const int32_t n = rect_pen_sweep_outline(outline, a, e, t.w, t.h);
        // An outline of fewer than three points encloses no area and is not given to the polygon
        // test.
        return n > 2 && polygon_touches_quad(outline, n, quad);
    }
    case SHAPE_ARC: {
        const auto& a = as<shape_arc>(p);
        const centre_line line(a);
        return any_segment(line.source(),
                           [&](geo_point u, geo_point v) { return wide_segment_touches_rect(u, v, a.width, r); });
    }
    case SHAPE_POLYLINE: {
        const auto& l = as<shape_polyline>(p);
        const array_points pts{l.points, l.count};
        if (any_segment(pts, [&](geo_point u, geo_point v) { return wide_segment_touches_rect(u, v, pen_width(l), r); }))
            return true;
        if (!l.rect_pen) return false;
        return any_segment(pts, [&](geo_point u, geo_point v) {
            geo_point outline[6];
            const int32_t n = rect_pen_sweep_outline(outline, u, v, l.w, l.h);
            return n > 2 && polygon_touches_quad(outline, n, quad);
        });
    }
    case SHAPE_POLYGON: return polygon_touches_rect(as<shape_polygon>(p).points, as<shape_polygon>(p).count, r);
    case SHAPE_ARC_POLYLINE: {
        const auto& l = as<shape_arc_polyline>(p);
        return any_segment(flattened_path{l.vertices, l.count},
                           [&](geo_point u, geo_point v) { return wide_segment_touches_rect(u, v, l.width, r); });
    }
    case SHAPE_ARC_POLYGON: {
        const auto& g = as<shape_arc_polygon>(p);
        const flattened_path ring{g.vertices, g.count};
        // The path is flattened once just to count and again for the test, which spares a buffer
        // for the whole ring. Fewer than three points form no ring.
        return count_points(ring) >= 3 && ring_touches_quad(ring, quad);
    }
    default: return false;
    }
}

bool shape_value::touches_rect_rotated(const geo_rect& r, double angle) const {
    // A point reports false here for any rectangle, whereas touches_rect accepts one lying within
    // r.
    if (!entry_.payload || entry_.type == SHAPE_POINT || !shape_type_known(entry_.type)) return false;
    const shape_value turned = rotated_clone(angle);
    const geo_rect b = turned.get_bounds();
    if (b.x1 > r.x2 || b.x2 < r.x1 || b.y1 > r.y2 || b.y2 < r.y1) return false;
    return turned.touches_rect(r);
}

}  // namespace dova::boardcore
