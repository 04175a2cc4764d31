/*
 * Finds the point of a shape nearest to a query point under three notions of a point: key points,
 * points on edges and arcs, and outline samples. A search first turns the payload into plain
 * candidates, by shape type, and then hands them to a chooser, which compares them with the
 * caller's running best and writes improvements through references. The caller must therefore set
 * best_distance before the first call of a chain. The order in which candidates are gathered
 * decides ties. Shapes without payload or of unknown type are turned away before the switch, and
 * the default branches read the rest as arc paths.
 */
#include "geometry/shape_snap.h"

#include <cmath>
#include <numbers>

#include "geometry/plane.h"
#include "geometry/shape_p.h"
#include "geometry/stroke_outlines.h"

namespace dova::boardcore {

namespace {

constexpr double snap_arc_min_diameter = 1e-5;  // thinner path elements snap as plain vertices
// Degrees to radians exactly as the snapping points have always been placed.
constexpr double deg_factor = 0.005555555555555556;

// The cast is unchecked, so the shape type must have been tested first; a T that does not match
// the payload would read its bytes as the wrong fields.
template <class T> const T& as(const void* p) { return *static_cast<const T*>(p); }

// The size is a diameter and is halved here. Centre (10, 20), d = 4 and 90 degrees give a cosine
// term of about 0 and a sine term of 2, hence (10, 22).
geo_point on_circle(double cx, double cy, double d, double angle_deg) {
    const double a = angle_deg * std::numbers::pi * deg_factor;
    return {cx + std::cos(a) * d / 2.0, cy + std::sin(a) * d / 2.0};
}

// start_of and end_of are meant for elements that pass this test; below the threshold the callers
// use (x, y) itself and ignore the angles.
bool is_snap_arc(const arc_vertex& v) { return v.diameter >= snap_arc_min_diameter; }
geo_point start_of(const arc_vertex& v) { return on_circle(v.x, v.y, v.diameter, v.start_angle); }
geo_point end_of(const arc_vertex& v) { return on_circle(v.x, v.y, v.diameter, v.end_angle); }

// The middle of the bounds, not a centroid: for an L-shaped polygon it can lie outside the filled
// area.
geo_point box_centre(const shape_value& s) {
    const geo_rect b = s.get_bounds();
    return {(b.x1 + b.x2) / 2.0, (b.y1 + b.y2) / 2.0};
}

// The strict selection rule shared by the three searches.
struct chooser {
    geo_point q;
    // References to the caller's outputs, so an accepted candidate becomes the value the next one
    // must beat, within one call and across chained calls.
    geo_point& best;
    double& best_distance;
    double limit;
    bool use_limit;
    bool changed = false;
    void offer(geo_point c) {
        const double sum = (q.x - c.x) * (q.x - c.x) + (q.y - c.y) * (q.y - c.y);
        const double d = sum > 0.0 ? std::sqrt(sum) : 0.0;
        // With best_distance 5 and limit 3, a candidate at 3 is refused and one at 2.9 is taken;
        // the next must then be nearer than 2.9.
        if ((!use_limit || d < limit) && d < best_distance) {
            best_distance = d;
            best = c;
            changed = true;
        }
    }
    void offer_all(const std::vector<geo_point>& cs) {
        for (const geo_point c : cs) offer(c);
    }
};

struct box_corners {
    geo_point c[4];
};
// The four corners in the order (x1, y1), (x1, y2), (x2, y2), (x2, y1).
box_corners corners_of(const shape_value& s) {
    // Callers must pass one of the two rectangle types: whatever is not a geo_rect is read as a
    // shape_center_rect.
    if (const auto* r = s.payload_as<geo_rect>()) return {{{r->x1, r->y1}, {r->x1, r->y2}, {r->x2, r->y2}, {r->x2, r->y1}}};
    const auto& c = *s.payload_as<shape_center_rect>();
    // A centre cx of 10 with width 4 gives l = 8 and r = 12.
    const double l = c.cx - c.width / 2, r = c.cx + c.width / 2, b = c.cy - c.height / 2, t = c.cy + c.height / 2;
    return {{{l, b}, {l, t}, {r, t}, {r, b}}};
}

const arc_vertex* path_of(const shape_value& s, int32_t& count) { return shape_vertex_array(s, count); }
const geo_point* points_of(const shape_value& s, int32_t& count) { return shape_point_array(s, count); }

}  // namespace

void append_quadrant_points(std::vector<geo_point>& out, geo_point c, double s) {
    out.insert(out.end(), {{c.x - s / 2, c.y}, {c.x + s / 2, c.y}, {c.x, c.y - s / 2}, {c.x, c.y + s / 2}});
}

bool shape_nearest_key_point(const shape_value& shape, geo_point q, geo_point& best, double& best_distance,
                             double limit) {
    const void* p = shape.payload();
    if (!p || !shape_type_known(shape.type())) return false;
    std::vector<geo_point> c;
    switch (shape.type()) {
    case SHAPE_POINT:
        c.push_back(as<geo_point>(p));
        break;
    case SHAPE_RECT:
    case SHAPE_CENTER_RECT: {
        const box_corners k = corners_of(shape);
        // Corners 0 and 2 are diagonal in the order of corners_of, so their average is the centre
        // for both rectangle types. It goes in first and so wins against an equally near corner.
        c.push_back({(k.c[0].x + k.c[2].x) / 2.0, (k.c[0].y + k.c[2].y) / 2.0});
        c.insert(c.end(), k.c, k.c + 4);
        break;
    }
    case SHAPE_CIRCLE: {
        const auto& ci = as<shape_circle>(p);
        c.push_back({ci.cx, ci.cy});
        append_quadrant_points(c, {ci.cx, ci.cy}, ci.diameter);
        break;
    }
    case SHAPE_TRACK: {
        const auto& t = as<shape_track>(p);
        // The width plays no part: the candidates lie on the centre line, its middle ahead of its
        // ends.
        c.insert(c.end(), {{(t.x1 + t.x2) / 2.0, (t.y1 + t.y2) / 2.0}, {t.x1, t.y1}, {t.x2, t.y2}});
        break;
    }
    case SHAPE_ARC: {
        const auto& a = as<shape_arc>(p);
        c.insert(c.end(), {{a.cx, a.cy}, on_circle(a.cx, a.cy, a.diameter, a.start_angle),
                           on_circle(a.cx, a.cy, a.diameter, a.end_angle)});
        break;
    }
    case SHAPE_POLYLINE:
    case SHAPE_POLYGON: {
        // A polygon offers its box centre first, a polyline after its vertices.
        int32_t n = 0;
        const geo_point* v = points_of(shape, n);
        if (shape.type() == SHAPE_POLYGON) c.push_back(box_centre(shape));
        if (n > 0) c.insert(c.end(), v, v + n);
        if (shape.type() == SHAPE_POLYLINE) c.push_back(box_centre(shape));
        break;
    }
    default: {
        int32_t n = 0;
        const arc_vertex* v = path_of(shape, n);
        for (int32_t i = 0; i < n; ++i) {
            if (is_snap_arc(v[i]))
                c.insert(c.end(), {{v[i].x, v[i].y}, start_of(v[i]), end_of(v[i])});
            else
                c.push_back({v[i].x, v[i].y});
        }
        c.push_back(box_centre(shape));
        break;
    }
    }
    chooser ch{q, best, best_distance, limit, true};
    ch.offer_all(c);
    return ch.changed;
}

bool shape_nearest_corner_point(const shape_value& shape, geo_point q, geo_point& best, double& best_distance,
                                double limit) {
    const void* p = shape.payload();
    if (!p || !shape_type_known(shape.type())) return false;
    // Neighbours in chain are joined by straight edges, while arcs holds the curved parts. The
    // edges are searched first, so an edge point wins a tie against an arc point.
    std::vector<geo_point> chain;
    std::vector<shape_arc> arcs;
    switch (shape.type()) {
    case SHAPE_POINT:
        break;
    case SHAPE_RECT:
    case SHAPE_CENTER_RECT: {
        const box_corners k = corners_of(shape);
        chain.assign(k.c, k.c + 4);
        // The first corner is repeated to get the fourth edge: five points make four segments.
        chain.push_back(k.c[0]);
        break;
    }
    case SHAPE_CIRCLE: {
        const auto& ci = as<shape_circle>(p);
        for (double a : {0.0, 90.0, 180.0, 270.0}) chain.push_back(on_circle(ci.cx, ci.cy, ci.diameter, a));
        // The full circle goes in as an arc from 0 to 360 degrees, so nearest_point_on_arc serves
        // circles too.
        arcs.push_back({0.0, ci.cx, ci.cy, ci.diameter, 0.0, 360.0});
        break;
    }
    case SHAPE_TRACK: {
        const auto& t = as<shape_track>(p);
        chain = {{t.x1, t.y1}, {t.x2, t.y2}};
        break;
    }
    case SHAPE_ARC:
        arcs.push_back(as<shape_arc>(p));
        break;
    case SHAPE_POLYLINE:
    case SHAPE_POLYGON: {
        int32_t n = 0;
        const geo_point* v = points_of(shape, n);
        if (n > 0) chain.assign(v, v + n);
        // Repeating the first vertex adds the closing edge. A polygon of one vertex thus still has
        // a zero-length segment to search, while a polyline of one vertex has none and offers
        // nothing.
        if (shape.type() == SHAPE_POLYGON && n > 0) chain.push_back(v[0]);
        break;
    }
    default: {
        int32_t n = 0;
        const arc_vertex* v = path_of(shape, n);
        for (int32_t i = 0; i < n; ++i) {
            if (is_snap_arc(v[i])) {
                chain.push_back(start_of(v[i]));
                chain.push_back(end_of(v[i]));
                arcs.push_back({0.0, v[i].x, v[i].y, v[i].diameter, v[i].start_angle, v[i].end_angle});
            } else {
                chain.push_back({v[i].x, v[i].y});
            }
        }
        // Only the outline of a closed path runs back to its start.
        if (n > 0 && shape.type() == SHAPE_ARC_POLYGON)
            chain.push_back(is_snap_arc(v[0]) ? start_of(v[0]) : geo_point{v[0].x, v[0].y});
        break;
    }
    }
    chooser ch{q, best, best_distance, limit, true};
    // The test adds to i instead of subtracting from size(): the size is unsigned, and for an
    // empty chain size() - 1 would wrap round to a huge bound.
    for (size_t i = 0; i + 1 < chain.size(); ++i) ch.offer(nearest_point_on_segment(q, chain[i], chain[i + 1]));
    for (const shape_arc& a : arcs) ch.offer(nearest_point_on_arc(q, a));
    // A caller sees an improvement by comparing best_distance before and after the call.
    return false;
}

bool shape_nearest_outline_point(const shape_value& shape, geo_point q, geo_point& best, double& best_distance) {
    const void* p = shape.payload();
    if (!p || !shape_type_known(shape.type())) {
        // No distance is strictly below 0, so later calls in a chain with the same q leave this
        // answer standing.
        best = q;
        best_distance = 0.0;
        return false;
    }
    std::vector<geo_point> c;
    switch (shape.type()) {
    case SHAPE_POINT:
        return true;
    case SHAPE_RECT:
    case SHAPE_CENTER_RECT: {
        const box_corners k = corners_of(shape);
        c.assign(k.c, k.c + 4);
        break;
    }
    case SHAPE_CIRCLE: {
        const auto& ci = as<shape_circle>(p);
        // Samples stand 5 degrees apart and end at 355, so the one at 0 is not repeated.
        // Neighbours are about 0.044 diameters apart: for a diameter of 100 the gap is roughly
        // 4.4.
        for (int i = 0; i < 72; ++i) c.push_back(on_circle(ci.cx, ci.cy, ci.diameter, 5.0 * i));
        break;
    }
    case SHAPE_TRACK: {
        const auto& t = as<shape_track>(p);
        geo_point buf[track_outline_max_points];
        // The buffer has the fixed maximum size; n tells how many of its points were filled, and
        // no more than those are copied.
        const int32_t n = track_outline_points(buf, t.x1, t.y1, t.x2, t.y2, t.w);
        c.assign(buf, buf + n);
        break;
    }
    case SHAPE_ARC: {
        const auto& a = as<shape_arc>(p);
        // An arc is sampled at its two ends alone, so a query point beside its middle still gets
        // an end.
        c = {on_circle(a.cx, a.cy, a.diameter, a.start_angle), on_circle(a.cx, a.cy, a.diameter, a.end_angle)};
        break;
    }
    case SHAPE_POLYLINE:
    case SHAPE_POLYGON: {
        int32_t n = 0;
        const geo_point* v = points_of(shape, n);
        if (n > 0) c.assign(v, v + n);
        break;
    }
    default: {
        int32_t n = 0;
        const arc_vertex* v = path_of(shape, n);
        for (int32_t i = 0; i < n; ++i) {
            if (is_snap_arc(v[i]))
                c.insert(c.end(), {start_of(v[i]), end_of(v[i])});
            else
                c.push_back({v[i].x, v[i].y});
        }
        break;
    }
    }
    // The 0.0 merely fills the field: with use_limit false the limit is not read.
    chooser ch{q, best, best_distance, 0.0, false};
    ch.offer_all(c);
    return ch.changed;
}

}  // namespace dova::boardcore
