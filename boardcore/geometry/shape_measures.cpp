/*
 * Derives sizes, areas, angles and point lists of a shape by switching on its type and reading the
 * payload as the matching record. A null payload ends a query early, with zero or with nothing
 * added. Point lists are appended to the caller's vector, which is not cleared first. Strokes are
 * handled as a centre line plus a width, and curved paths are mostly flattened to points.
 * Measurement records and pad parameters share stroke_record and arc_rect, then go through a
 * closing step that orders the sides and normalises the angle, so it must run once both sides are
 * final.
 */
#include "geometry/shape_measures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "geometry/arc_flatten.h"
#include "geometry/hull.h"
#include "geometry/plane.h"
#include "geometry/stroke_outlines.h"
#include "geometry/polygon_operations.h"

namespace dova::boardcore {

// Measures of one shape: outline, perimeter, area, angle, the measurement
// records of a selected object and the pad parameters used to match pads.

namespace {

constexpr double pi = std::numbers::pi;
constexpr double stroke_min_width = 1e-5;      // thinner strokes measure as lines
constexpr double straight_slack_deg = 0.01;    // a polyline turning less than this runs straight on
constexpr double square_sides = 1e-4;          // near-square sizes fold their angle below 89.5
constexpr double angle_top = 359.999;
constexpr double angle_bottom = -1e-5;
constexpr double rect_polygon_slack = 1e-5;    // four-point polygon taken as a rectangle [sq in]

template <class T> const T& as(const void* p) { return *static_cast<const T*>(p); }

// The stored array of a polygon or path; empty when it has none.
template <class T> std::span<const geo_point> points_of(const T& shape) {
    return shape.points && shape.count > 0 ? std::span<const geo_point>(shape.points, shape.count)
                                           : std::span<const geo_point>();
}
template <class T> std::span<const arc_vertex> vertices_of(const T& shape) {
    return shape.vertices && shape.count > 0 ? std::span<const arc_vertex>(shape.vertices, shape.count)
                                             : std::span<const arc_vertex>();
}

geo_point pt(double x, double y) { return {x, y}; }
// hypot, which gives |dx| exactly when dy is 0: most tracks run along an
// axis, and these take no root.
double dist(geo_point a, geo_point b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    if (dy == 0.0) return std::fabs(dx);
    if (dx == 0.0) return std::fabs(dy);
    return std::hypot(dx, dy);
}
geo_point mid(geo_point a, geo_point b) { return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}; }

double open_length(const std::vector<geo_point>& pts) {
    double l = 0.0;
    for (size_t i = 1; i < pts.size(); ++i) l += dist(pts[i - 1], pts[i]);
    return l;
}
double open_length(const geo_point* pts, int32_t n) {
    double l = 0.0;
    for (int32_t i = 1; i < n; ++i) l += dist(pts[i - 1], pts[i]);
    return l;
}

// The sign of the sweep is dropped, so the direction of the arc doesn't matter: 90 degrees on a
// diameter of 2 gives pi / 2.
double arc_length(const shape_arc& a) { return std::fabs(a.end_angle - a.start_angle) * pi * a.diameter / 360.0; }

// Length of an open path of points and arcs, its arcs measured as arcs.
double path_length(const arc_vertex* v, int32_t n) {
    if (!v || n < 1) return 0.0;
    double l = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        // The straight gap from the previous element's end to this one's start counts as well. A
        // plain vertex adds no arc of its own.
        if (i > 0) l += dist(arc_vertex_end_point(v[i - 1]), arc_vertex_start_point(v[i]));
        if (!arc_vertex_is_plain(v[i])) l += std::fabs(v[i].end_angle - v[i].start_angle) * pi * v[i].diameter / 360.0;
    }
    return l;
}

// The angle of a stroke from its start to its end: its direction turned by
// 90 degrees into [0, 360).
double stroke_angle(geo_point s, geo_point e, double length) {
    const double theta = point_direction_deg(s, e, length);
    // The angle belongs to the stroke's width, which lies across its run: a direction of 0 gives
    // 90, 90 gives 0 and 270 gives 180.
    return theta >= 90.0 ? theta - 90.0 : theta + 90.0;
}

// Turns -5 into 355 and keeps angles next to a full turn close to zero: 359.9995 becomes -0.0005,
// and -0.0005 goes up by 360 and straight back down. A result can therefore be slightly negative.
// Infinite and NaN angles pass through unchanged.
void bring_into_range(double& angle) {
    if (!std::isfinite(angle)) return;
    // fmod gives back any angle within a turn as it is.
    if (!(std::fabs(angle) < 360.0)) angle = std::fmod(angle, 360.0);
    if (angle < angle_bottom) angle += 360.0;
    if (angle > angle_top) angle -= 360.0;
}

// A square looks the same after each quarter turn, so 100 becomes 10 and 89.7 becomes -0.3. The
// finite check keeps the loop from running forever on infinity, which subtracting 90 never lowers.
void fold_near_square(double a, double b, double& angle) {
    if (std::fabs(a - b) < square_sides && std::isfinite(angle))
        while (angle > 89.5) angle -= 90.0;
}

std::vector<geo_point> flattened(const arc_vertex* v, int32_t n) {
    std::vector<geo_point> out;
    append_flattened_path(v, n, out);
    return out;
}

std::vector<geo_point> arc_centre_line(const shape_arc& a) {
    // Sized to the full maximum first, because shape_arc_to_points writes through the raw pointer,
    // then cut to the count it returns.
    std::vector<geo_point> out(uniform_max_points);
    out.resize(static_cast<size_t>(shape_arc_to_points(a, out.data())));
    return out;
}

enclosing_rect rect_of(const std::vector<geo_point>& pts) {
    return points_min_area_rect(pts.data(), static_cast<int32_t>(pts.size()));
}

// The smallest rectangle round an arc's flattened centre line. Points on a
// circle within one turn lie in convex position in their order, so no hull
// is taken; a whole turn's make a regular polygon, whose first edge gives
// its rectangle; an arc of more than a turn overlaps itself and is searched
// in full.
enclosing_rect arc_rect(const shape_arc& a) {
    geo_point pts[uniform_max_points];
    const int32_t n = shape_arc_to_points_turned(a, pts);
    const double sweep = std::fabs(a.end_angle - a.start_angle);
    if (sweep <= 360.0) return convex_chain_min_area_rect(pts, n, sweep == 360.0);
    return points_min_area_rect(pts, n);
}

// Corners (l, b), (l, t), (r, t), (r, b), closed back to the first on request.
void append_box(std::vector<geo_point>& out, double l, double b, double r, double t, bool closed) {
    out.insert(out.end(), {pt(l, b), pt(l, t), pt(r, t), pt(r, b)});
    if (closed) out.push_back(pt(l, b));
}

void append_box_of(const shape_value& s, std::vector<geo_point>& out, bool closed) {
    if (const auto* r = s.payload_as<geo_rect>()) append_box(out, r->x1, r->y1, r->x2, r->y2, closed);
    if (const auto* c = s.payload_as<shape_center_rect>())
        append_box(out, c->cx - c->width / 2, c->cy - c->height / 2, c->cx + c->width / 2, c->cy + c->height / 2,
                   closed);
}

// The swept outline of a rectangular pen along one segment (copies of the
// ends: the sweep reorders them).
int32_t sweep(geo_point out[6], geo_point a, geo_point b, double w, double h) {
    return rect_pen_sweep_outline(out, a, b, w, h);
}

// The point A inside the closed ring, or AB crossing one of its edges.
bool segment_touches_ring(const geo_point* ring, int32_t n, geo_point a, geo_point b) {
    if (n < 3) return false;
    // Testing A alone is enough: if only B lies inside, AB has to cross an edge, and the loop
    // finds that.
    if (point_in_polygon(a, ring, n)) return true;
    for (int32_t i = 0; i < n; ++i)
        if (segments_intersect(ring[i], ring[i + 1 == n ? 0 : i + 1], a, b)) return true;
    return false;
}

// Any segment of the open chain within w/2 of AB (crossing it included).
bool chain_within_half_width(const std::vector<geo_point>& c, double w, geo_point a, geo_point b) {
    // A lone point is tested as a segment of no length. An empty chain skips the loop and gives
    // false.
    if (c.size() == 1) return segments_within_half_width(c[0], c[0], w, a, b);
    for (size_t i = 1; i < c.size(); ++i)
        if (segments_within_half_width(c[i - 1], c[i], w, a, b)) return true;
    return false;
}

// Records of one shape before the final step.
struct record5 {
    geo_point centre{};
    double a = 0.0, b = 0.0;
    double angle = 0.0, area = 0.0;
    int32_t kind = 0;
    // The meaning of this pair depends on kind. A round-ended stroke holds length then width, and
    // with a rectangular pen 0 then width; arcs and paths hold width then length; boxes, circles
    // and polygons hold 0 then perimeter.
    double third = 0.0, last = 0.0;
};

// A round-ended stroke from s to e of width w and pen height h (a track's
// area with a rectangular pen is its swept polygon).
record5 stroke_record(geo_point s, geo_point e, double w, double h, bool rect_pen) {
    const double l = dist(s, e);
    // The two half-round caps make one full disc: width 2 over a length of 10 gives pi + 20.
    double area = pi * w * w / 4.0 + w * l;
    if (rect_pen) {
        geo_point buf[6];
        // sweep fills buf and yields the count before polygon_area is entered, so the points are
        // ready when they are read.
        area = polygon_area(sweep(buf, s, e, w, h), buf);
    }
    // The side along the stroke is l + h, half a pen beyond each end, while w and the angle belong
    // to the side across it. The sides are not ordered yet; that is left to the closing step.
    return {mid(s, e), w, l + h, stroke_angle(s, e, l), area, measure_stroke, rect_pen ? 0.0 : l, w};
}

// Copies the sides unordered, so apply_pad_final_step must follow. square and round keep what the
// caller set.
void take_stroke(pad_params& p, const record5& r) {
    p.centre = r.centre;
    p.width = r.a;
    p.height = r.b;
    p.angle = r.angle;
    p.area = r.area;
    p.rectangular = 1;
}

// Makes width the longer side. The swap turns the angle by 90 degrees, and a result above 180
// drops by a half turn, which leaves a rectangle unchanged: 1 by 10 at 120 becomes 10 by 1 at 30.
// Exactly 180 is kept.
void apply_pad_final_step(pad_params& p) {
    if (p.width < p.height) {
        std::swap(p.width, p.height);
        p.angle += 90.0;
        if (p.angle > 180.0) p.angle -= 180.0;
    }
    bring_into_range(p.angle);
    fold_near_square(p.width, p.height, p.angle);
}

}  // namespace


// Boxes and circles come out as open rings, without a repeat of the first point. Arcs, arc
// polylines and polylines of more than two points give their centre line and not the edge of the
// stroke, so their width is lost here; hits_segment handles those types itself for that reason.
void shape_value::get_outline_points(std::vector<geo_point>& out) const {
    const void* p = entry_.payload;
    if (!p) return;
    switch (entry_.type) {
    case SHAPE_RECT:
    case SHAPE_CENTER_RECT:
        append_box_of(*this, out, false);
        break;
    case SHAPE_CIRCLE: {
        const auto& c = as<shape_circle>(p);
        // The 72 points lie on the circle, so the polygon they form covers about 0.13 percent less
        // area than the circle does.
        for (int i = 0; i < 72; ++i) {
            const double a = 5.0 * i * pi / 180.0;
            out.push_back({c.cx + std::cos(a) * c.diameter / 2, c.cy + std::sin(a) * c.diameter / 2});
        }
        break;
    }
    case SHAPE_TRACK: {
        const auto& t = as<shape_track>(p);
        // One buffer serves both pens, so track_outline_max_points has to stay at 6 or more for
        // the sweep.
        geo_point buf[track_outline_max_points];
        const int32_t n = t.rect_pen ? sweep(buf, pt(t.x1, t.y1), pt(t.x2, t.y2), t.w, t.h)
                                     : track_outline_points(buf, t.x1, t.y1, t.x2, t.y2, t.w);
        out.insert(out.end(), buf, buf + n);
        break;
    }
    case SHAPE_ARC: {
        const auto line = arc_centre_line(as<shape_arc>(p));
        out.insert(out.end(), line.begin(), line.end());
        break;
    }
    case SHAPE_POLYLINE: {
        const auto& l = as<shape_polyline>(p);
        if (!l.points) break;
        // Two points make a single stroke, which gets the full outline of a round-ended track.
        // Longer polylines fall back to their stored points.
        if (l.count == 2) {
            geo_point buf[track_outline_max_points];
            const int32_t n =
                track_outline_points(buf, l.points[0].x, l.points[0].y, l.points[1].x, l.points[1].y, l.w);
            out.insert(out.end(), buf, buf + n);
        } else if (l.count > 0) {
            out.insert(out.end(), l.points, l.points + l.count);
        }
        break;
    }
    case SHAPE_POLYGON: {
        const auto& g = as<shape_polygon>(p);
        if (g.points && g.count > 0) out.insert(out.end(), g.points, g.points + g.count);
        break;
    }
    case SHAPE_ARC_POLYLINE: {
        const auto& l = as<shape_arc_polyline>(p);
        append_flattened_path(l.vertices, l.count, out);
        break;
    }
    case SHAPE_ARC_POLYGON: {
        const auto& g = as<shape_arc_polygon>(p);
        append_flattened_path(g.vertices, g.count, out);
        break;
    }
    default:
        break;
    }
}

// Gives the centre line of a track, arc or polyline whatever its pen, and nothing for other types.
// get_stroke_path differs: it turns rectangular pens away, covers arc polylines and returns the
// width.
void shape_value::get_path_points(std::vector<geo_point>& out) const {
    const void* p = entry_.payload;
    if (!p) return;
    if (entry_.type == SHAPE_TRACK) {
        const auto& t = as<shape_track>(p);
        out.insert(out.end(), {pt(t.x1, t.y1), pt(t.x2, t.y2)});
    } else if (entry_.type == SHAPE_ARC) {
        const auto line = arc_centre_line(as<shape_arc>(p));
        out.insert(out.end(), line.begin(), line.end());
    } else if (entry_.type == SHAPE_POLYLINE) {
        const auto& l = as<shape_polyline>(p);
        if (l.points && l.count > 0) out.insert(out.end(), l.points, l.points + l.count);
    }
}

double shape_value::get_perimeter() const {
    const void* p = entry_.payload;
    if (!p) return 0.0;
    switch (entry_.type) {
    case SHAPE_RECT: {
        const auto& r = as<geo_rect>(p);
        return 2.0 * ((r.x2 - r.x1) + (r.y2 - r.y1));
    }
    case SHAPE_CENTER_RECT: {
        const auto& r = as<shape_center_rect>(p);
        return 2.0 * (r.width + r.height);
    }
    case SHAPE_CIRCLE:
        return pi * as<shape_circle>(p).diameter;
    case SHAPE_TRACK: {
        // Measured like a two-point polyline: the outline round both sides
        // and caps once the stroke has a width.
        const auto& t = as<shape_track>(p);
        const double l = dist(pt(t.x1, t.y1), pt(t.x2, t.y2));
        // Both sides count the length once, and the two half-round caps add one circle: width 2
        // over a length of 10 gives 2 pi + 20. Below the minimum width the stroke is a line, and
        // its length counts once.
        return t.w >= stroke_min_width ? pi * t.w + 2.0 * l : l;
    }
    case SHAPE_ARC: {
        const auto& a = as<shape_arc>(p);
        const double l = arc_length(a);
        return a.width >= stroke_min_width ? 2.0 * l + pi * a.width : l;
    }
    case SHAPE_POLYLINE: {
        const auto& l = as<shape_polyline>(p);
        const double len = l.points ? open_length(l.points, l.count) : 0.0;
        return l.w >= stroke_min_width ? pi * l.w + 2.0 * len : len;
    }
    case SHAPE_POLYGON: {
        const auto& g = as<shape_polygon>(p);
        return polygon_perimeter(g.points, g.count);
    }
    case SHAPE_ARC_POLYLINE: {
        // Like a track: round both sides and both caps once it has a width.
        const auto& l = as<shape_arc_polyline>(p);
        const double len = path_length(l.vertices, l.count);
        return l.width >= stroke_min_width ? pi * l.width + 2.0 * len : len;
    }
    case SHAPE_ARC_POLYGON: {
        const auto& g = as<shape_arc_polygon>(p);
        // Measured along the flattened points, the same outline that get_area uses, whereas an
        // open arc path goes through path_length and keeps its true arcs.
        const auto f = flattened(g.vertices, g.count);
        return polygon_perimeter(f.data(), static_cast<int32_t>(f.size()));
    }
    default:
        return 0.0;
    }
}

double shape_value::get_area() const {
    const void* p = entry_.payload;
    if (!p) return 0.0;
    switch (entry_.type) {
    case SHAPE_RECT: {
        const auto& r = as<geo_rect>(p);
        return (r.x2 - r.x1) * (r.y2 - r.y1);
    }
    case SHAPE_CENTER_RECT: {
        const auto& r = as<shape_center_rect>(p);
        return r.width * r.height;
    }
    case SHAPE_CIRCLE: {
        const double d = as<shape_circle>(p).diameter;
        return pi * d * d / 4.0;
    }
    case SHAPE_TRACK: {
        const auto& t = as<shape_track>(p);
        return pi * t.w * t.w / 4.0 + t.w * dist(pt(t.x1, t.y1), pt(t.x2, t.y2));
    }
    case SHAPE_ARC: {
        const auto& a = as<shape_arc>(p);
        // Length of the centre line times width is exactly the area of a ring sector: width 1,
        // diameter 10 and 180 degrees give 5 pi, half the ring between radii 4.5 and 5.5. Caps are
        // not included.
        return arc_length(a) * a.width;
    }
    case SHAPE_POLYLINE: {
        const auto& l = as<shape_polyline>(p);
        return polyline_stroke_area(points_of(l), l.w);
    }
    case SHAPE_POLYGON: {
        const auto& g = as<shape_polygon>(p);
        return polygon_area(g.count, g.points);
    }
    case SHAPE_ARC_POLYLINE: {
        const auto& l = as<shape_arc_polyline>(p);
        return pi * l.width * l.width / 4.0 + l.width * open_length(flattened(l.vertices, l.count));
    }
    case SHAPE_ARC_POLYGON: {
        const auto& g = as<shape_arc_polygon>(p);
        const auto f = flattened(g.vertices, g.count);
        return polygon_area(static_cast<int32_t>(f.size()), f.data());
    }
    default:
        return 0.0;
    }
}

// Takes the long side of a centred rectangle, the start-to-end direction of a track, and the first
// edge of a four-point polygon that passes as a rectangle. Anything else reads 0, so 0 can also
// mean that no angle applies.
double shape_value::get_main_angle() const {
    const void* p = entry_.payload;
    if (!p) return 0.0;
    if (entry_.type == SHAPE_CENTER_RECT) {
        const auto& r = as<shape_center_rect>(p);
        return r.height > r.width ? 90.0 : 0.0;
    }
    if (entry_.type == SHAPE_TRACK) {
        const auto& t = as<shape_track>(p);
        return point_direction_deg(pt(t.x1, t.y1), pt(t.x2, t.y2));
    }
    if (entry_.type == SHAPE_POLYGON) {
        const auto& g = as<shape_polygon>(p);
        if (g.count == 4 && g.points) {
            const geo_point* v = g.points;
            // In a rectangle the area equals the product of two adjacent sides. Sides of 2 and 1
            // meeting at 60 degrees enclose 1.73 and not 2, so a slanted parallelogram fails and
            // reads 0.
            if (std::fabs(polygon_area(4, v) - dist(v[1], v[0]) * dist(v[2], v[1])) < rect_polygon_slack)
                return point_direction_deg(v[0], v[1]);
        }
    }
    return 0.0;
}

// Appends five points used as pairs of numbers: centre, size, angle with area, kind twice, then
// third with last. A null payload, an unknown type or a point adds nothing, so the output grows by
// five or not at all.
void shape_value::get_measure_values(std::vector<geo_point>& out) const {
    const void* p = entry_.payload;
    if (!p || !shape_type_known(entry_.type) || entry_.type == SHAPE_POINT) return;
    record5 r;
    // Leaves area, kind and the closing pair to the caller; from_pad brings the area along as
    // well.
    const auto from_rect = [&](const enclosing_rect& e) {
        r.centre = e.centre;
        r.a = e.w;
        r.b = e.h;
        r.angle = e.angle;
    };
    const auto from_pad = [&](const pad_params& q) {
        r.centre = q.centre;
        r.a = q.width;
        r.b = q.height;
        r.angle = q.angle;
        r.area = q.area;
    };
    switch (entry_.type) {
    case SHAPE_RECT: {
        const auto& b = as<geo_rect>(p);
        const double w = b.x2 - b.x1, h = b.y2 - b.y1;
        r = {mid(pt(b.x1, b.y1), pt(b.x2, b.y2)), w, h, 0.0, w * h, measure_box, 0.0, 2.0 * (w + h)};
        break;
    }
    case SHAPE_CENTER_RECT: {
        const auto& b = as<shape_center_rect>(p);
        r = {pt(b.cx, b.cy), b.width, b.height, 0.0, b.width * b.height, measure_box, 0.0,
             2.0 * (b.width + b.height)};
        break;
    }
    case SHAPE_CIRCLE: {
        const auto& c = as<shape_circle>(p);
        r = {pt(c.cx, c.cy), c.diameter, c.diameter, 0.0, pi * c.diameter * c.diameter / 4.0, measure_circle, 0.0,
             pi * c.diameter};
        break;
    }
    case SHAPE_TRACK: {
        const auto& t = as<shape_track>(p);
        r = stroke_record(pt(t.x1, t.y1), pt(t.x2, t.y2), t.w, t.h, t.rect_pen != 0);
        break;
    }
    case SHAPE_ARC: {
        const auto& a = as<shape_arc>(p);
        // This rectangle encloses the centre line. The arc's width is reported in third and not
        // added to the sides, unlike the paths below.
        from_rect(arc_rect(a));
        r.area = arc_length(a) * a.width;
        r.kind = measure_arc;
        r.third = a.width;
        r.last = arc_length(a);
        break;
    }
    case SHAPE_POLYLINE: {
        const auto& l = as<shape_polyline>(p);
        // Two points are recorded as a stroke, with measure_stroke as the kind and the length in
        // third, and not as a path.
        if (l.count == 2 && l.points) {
            r = stroke_record(l.points[0], l.points[1], l.w, l.h, false);
        } else {
            from_rect(points_min_area_rect(l.points, l.points ? l.count : 0));
            // The rectangle encloses the bare points, so it grows by half the pen on each side,
            // which is the full w and h in all.
            r.a += l.w;
            r.b += l.h;
            r.area = polyline_stroke_area(points_of(l), l.w);
            r.kind = measure_path;
            r.third = l.w;
            r.last = l.points ? open_length(l.points, l.count) : 0.0;
        }
        break;
    }
    case SHAPE_ARC_POLYLINE: {
        const auto& l = as<shape_arc_polyline>(p);
        const auto f = flattened(l.vertices, l.count);
        from_rect(rect_of(f));
        r.a += l.width;
        r.b += l.width;
        const double len = open_length(f);
        r.area = pi * l.width * l.width / 4.0 + len * l.width;
        r.kind = measure_path;
        r.third = l.width;
        r.last = len;
        break;
    }
    case SHAPE_POLYGON: {
        const auto& g = as<shape_polygon>(p);
        from_pad(polygon_classify_pad(points_of(g)));
        r.kind = measure_polygon;
        r.last = polygon_perimeter(g.points, g.count);
        break;
    }
    case SHAPE_ARC_POLYGON: {
        const auto& g = as<shape_arc_polygon>(p);
        from_pad(arc_path_classify_pad(vertices_of(g)));
        r.kind = measure_polygon;
        const auto f = flattened(g.vertices, g.count);
        r.last = polygon_perimeter(f.data(), static_cast<int32_t>(f.size()));
        break;
    }
    default:
        return;
    }
    const double kind = static_cast<double>(r.kind);
    out.insert(out.end(), {r.centre, pt(r.a, r.b), pt(r.angle, r.area), pt(kind, kind), pt(r.third, r.last)});

    // Final step, on the last five records.
    const size_t n = out.size();
    // Taken after the insert, which may move the vector's storage and would leave earlier
    // references dangling. Counting from the end leaves entries the caller already had untouched.
    geo_point& size = out[n - 4];
    double& angle = out[n - 3].x;
    const double a = size.x, b = size.y;
    // a and b are copies, because size is overwritten last. A horizontal track of width 1, pen
    // height 1 and length 9 arrives as 1 by 10 at 90 and leaves as 10 by 1 at 180. There is no
    // half-turn fold as in apply_pad_final_step: 120 becomes 210 here.
    if (a < b) angle += 90.0;
    bring_into_range(angle);
    fold_near_square(a, b, angle);
    size = {std::max(a, b), std::min(a, b)};
}

// out is cleared before anything can fail, so old values never survive a call. A point sets its
// centre but still returns pad_none, and the early returns skip the final step.
int32_t get_shape_pad_params(const shape_value& shape, pad_params& out) {
    out = {};
    const void* p = shape.payload();
    if (!p || !shape_type_known(shape.type())) return pad_none;
    int32_t code = pad_none;
    switch (shape.type()) {
    case SHAPE_POINT:
        out.centre = as<geo_point>(p);
        return pad_none;
    case SHAPE_RECT:
    case SHAPE_CENTER_RECT: {
        if (shape.type() == SHAPE_RECT) {
            const auto& b = as<geo_rect>(p);
            out.centre = mid(pt(b.x1, b.y1), pt(b.x2, b.y2));
            out.width = b.x2 - b.x1;
            out.height = b.y2 - b.y1;
        } else {
            const auto& b = as<shape_center_rect>(p);
            out.centre = pt(b.cx, b.cy);
            out.width = b.width;
            out.height = b.height;
        }
        out.area = out.width * out.height;
        out.rectangular = 1;
        out.square = std::fabs(out.width - out.height) < shape_match_tolerance() / 2.0 ? 1 : 0;
        code = pad_rectangle;
        break;
    }
    case SHAPE_CIRCLE: {
        const auto& c = as<shape_circle>(p);
        out.centre = pt(c.cx, c.cy);
        out.width = out.height = c.diameter;
        out.area = pi * c.diameter * c.diameter / 4.0;
        out.rectangular = out.square = out.round = 1;
        code = pad_round;
        break;
    }
    case SHAPE_TRACK: {
        const auto& t = as<shape_track>(p);
        take_stroke(out, stroke_record(pt(t.x1, t.y1), pt(t.x2, t.y2), t.w, t.h, t.rect_pen != 0));
        code = pad_stroke;
        break;
    }
    case SHAPE_POLYLINE: {
        const auto& l = as<shape_polyline>(p);
        if (l.count == 2 && l.points) {
            take_stroke(out, stroke_record(l.points[0], l.points[1], l.w, l.h, false));
        } else {
            // The points' rectangle grows by the pen, as in get_measure_values, so both report the
            // same sides for a longer polyline.
            const enclosing_rect r = points_min_area_rect(l.points, l.points ? l.count : 0);
            out.centre = r.centre;
            out.width = r.w + l.w;
            out.height = r.h + l.h;
            out.angle = r.angle;
        }
        code = pad_stroke;
        break;
    }
    case SHAPE_ARC: {
        const auto& a = as<shape_arc>(p);
        const enclosing_rect r = arc_rect(a);
        out.centre = r.centre;
        out.width = r.w;
        out.height = r.h;
        out.angle = r.angle;
        out.area = arc_length(a) * a.width;
        code = pad_arc;
        break;
    }
    case SHAPE_POLYGON: {
        const auto& g = as<shape_polygon>(p);
        out = polygon_classify_pad(points_of(g));
        code = pad_polygon;
        break;
    }
    case SHAPE_ARC_POLYLINE: {
        const auto& l = as<shape_arc_polyline>(p);
        out = arc_path_classify_pad(vertices_of(l));
        // Has to follow the assignment, which replaces the whole record, area included.
        out.area = 0.0;
        code = pad_polygon;
        break;
    }
    case SHAPE_ARC_POLYGON: {
        const auto& g = as<shape_arc_polygon>(p);
        // A path accepted as a circle gets the same fields and code as a real circle, so the two
        // are comparable. The null and count tests come first because vertices[0] is read next.
        if (g.vertices && g.count > 0 && arc_path_is_circle(g.vertices, g.count)) {
            const arc_vertex& v = g.vertices[0];
            out.centre = pt(v.x, v.y);
            out.width = out.height = v.diameter;
            out.area = pi * v.diameter * v.diameter / 4.0;
            out.rectangular = out.square = out.round = 1;
            code = pad_round;
        } else {
            out = arc_path_classify_pad(vertices_of(g));
            code = pad_polygon;
        }
        break;
    }
    default:
        return pad_none;
    }
    // Without this step a 1 by 2 box and a 2 by 1 box turned by 90 degrees would come out as
    // different pads; both now give 2 by 1 at 90.
    apply_pad_final_step(out);
    return code;
}

// Works like a round-ended track in get_shape_pad_params, with extension in place of the pen
// height. From (0, 0) to (10, 0) with width 2 and extension 2 it gives 12 by 2 at 180 and an area
// of pi + 20; the extension lengthens the stroke but leaves the area alone.
int32_t segment_measure_values(geo_point a, geo_point b, double width, double extension, pad_params& out) {
    out = {};
    const double l = dist(a, b);
    out.centre = mid(a, b);
    out.width = width;
    out.height = l + extension;
    out.angle = stroke_angle(a, b, l);
    out.area = pi * width * width / 4.0 + l * width;
    out.rectangular = 1;
    apply_pad_final_step(out);
    return pad_stroke;
}

// Adds one disc for the two caps and a rectangle per segment, then corrects each bend, where
// neighbouring rectangles overlap on the inside and leave a wedge open on the outside. Width 2
// over two segments of 10 at a right angle gives pi + 40, plus pi / 4 for the wedge, minus 1 for
// the overlap.
double polyline_stroke_area(std::span<const geo_point> path, double width) {
    const double caps = pi * width * width / 4.0;
    // An empty or one-point path counts as a dot: one disc as wide as the stroke.
    if (path.size() < 2) return caps;
    const geo_point* points = path.data();
    const int32_t count = static_cast<int32_t>(path.size());
    double area = caps + width * open_length(points, count);
    for (int32_t i = 1; i + 1 < count; ++i) {
        const double e = dist(points[i - 1], points[i]);
        double f = point_direction_deg(points[i], points[i - 1]) - point_direction_deg(points[i], points[i + 1]);
        // Brings the angle between the two segments into 0 to 180, where 180 runs straight on. A
        // difference of -270 becomes 90, and 270 is mirrored to 90 too, since left and right bends
        // need the same correction.
        f = std::fmod(f, 360.0);
        if (f < 1e-8) f += 360.0;
        if (f > 359.99999999) f -= 360.0;
        if (f > 180.00000001) f = 360.0 - f;
        // A straight run needs no correction, and a path that turns right back would send the
        // tangent below towards infinity.
        if (std::fabs(f - 180.0) < straight_slack_deg || std::fabs(f) < straight_slack_deg) continue;
        // The open wedge is a sector of 180 - f degrees, a quarter of the disc at a right angle.
        area += caps * (180.0 - f) / 360.0;
        double h = std::tan((90.0 - f / 2.0) * pi / 180.0) * width / 2.0;
        // h is how far the overlap reaches along the segment. It grows fast on sharp bends, to
        // 5.67 for width 2 at 20 degrees, so it is held to the length of the incoming segment. The
        // overlap is two right triangles with legs h and width / 2.
        if (h >= e) h = e;
        area -= h * width / 2.0;
    }
    return area;
}

// Strokes are tested by distance from their centre line, or by their swept ring for a rectangular
// pen. Filled shapes are tested by their outline, where a segment lying wholly inside counts as a
// hit too.
bool shape_value::hits_segment(geo_point a, geo_point b) const {
    const void* p = entry_.payload;
    if (!p) return false;
    switch (entry_.type) {
    case SHAPE_POINT:
        return false;
    case SHAPE_CIRCLE: {
        const auto& c = as<shape_circle>(p);
        // Strictly less, so a segment that just touches the rim is no hit, while one inside the
        // disc is.
        return point_segment_distance(pt(c.cx, c.cy), a, b) < c.diameter / 2.0;
    }
    case SHAPE_TRACK: {
        const auto& t = as<shape_track>(p);
        if (!t.rect_pen) return segments_within_half_width(pt(t.x1, t.y1), pt(t.x2, t.y2), t.w, a, b);
        geo_point buf[6];
        return segment_touches_ring(buf, sweep(buf, pt(t.x1, t.y1), pt(t.x2, t.y2), t.w, t.h), a, b);
    }
    case SHAPE_POLYLINE: {
        const auto& l = as<shape_polyline>(p);
        if (!l.points || l.count < 2) return false;
        for (int32_t i = 1; i < l.count; ++i) {
            if (!l.rect_pen) {
                if (segments_within_half_width(l.points[i - 1], l.points[i], l.w, a, b)) return true;
            } else {
                geo_point buf[6];
                if (segment_touches_ring(buf, sweep(buf, l.points[i - 1], l.points[i], l.w, l.h), a, b)) return true;
            }
        }
        return false;
    }
    case SHAPE_ARC: {
        // A stroke is touched within half its width of its centre line.
        const auto& arc = as<shape_arc>(p);
        return chain_within_half_width(arc_centre_line(arc), arc.width, a, b);
    }
    case SHAPE_ARC_POLYLINE: {
        const auto& l = as<shape_arc_polyline>(p);
        return chain_within_half_width(flattened(l.vertices, l.count), l.width, a, b);
    }
    default: {
        // Boxes, polygons and arc polygons end here. An outline of fewer than three points gives
        // false in segment_touches_ring.
        std::vector<geo_point> outline;
        get_outline_points(outline);
        return segment_touches_ring(outline.data(), static_cast<int32_t>(outline.size()), a, b);
    }
    }
}

namespace {
constexpr double pad_centre_slack = 1e-6;     // a polygon pad is drawn about the origin
constexpr double pad_fill_slack = 2.6e-4;     // [sq in]
}  // namespace

// True means that the shape itself settles the size. False can still come with numbers, the
// smaller side of the bounds in both width and height, so the result has to be checked before they
// are taken as real pad sides.
bool shape_value::get_pad_size(bool& is_rectangular, double& width, double& height) const {
    is_rectangular = false;
    width = height = 0.0;
    const void* p = entry_.payload;
    if (!p) return false;
    switch (entry_.type) {
    case SHAPE_RECT: {
        const auto& r = as<geo_rect>(p);
        is_rectangular = true;
        width = r.x2 - r.x1;
        height = r.y2 - r.y1;
        return true;
    }
    case SHAPE_CENTER_RECT: {
        const auto& r = as<shape_center_rect>(p);
        is_rectangular = true;
        width = r.width;
        height = r.height;
        return true;
    }
    case SHAPE_CIRCLE:
        width = height = as<shape_circle>(p).diameter;
        return true;
    case SHAPE_TRACK: {
        const auto& t = as<shape_track>(p);
        // A track reports the smaller side of its pen; its length plays no part.
        width = height = std::min(t.w, t.h);
        return true;
    }
    default:
        break;
    }
    const geo_rect box = get_bounds();
    const double bw = box.x2 - box.x1, bh = box.y2 - box.y1;
    // A polygon counts as a box when it is centred on the origin and fills its bounds. A 2 by 1
    // box with one corner cut 0.1 along both sides has an area of 1.995, falls short by 0.005 and
    // fails.
    if (entry_.type == SHAPE_POLYGON && std::fabs((box.x1 + box.x2) / 2.0) < pad_centre_slack &&
        std::fabs((box.y1 + box.y2) / 2.0) < pad_centre_slack && std::fabs(get_area() - bw * bh) < pad_fill_slack) {
        is_rectangular = true;
        width = bw;
        height = bh;
        return true;
    }
    // Bounds with x1 above x2 hold nothing, and both sizes then stay zero.
    if (box.x1 <= box.x2) width = height = std::min(bw, bh);
    return false;
}

// Returns the stroke's width and appends its centre line. Rectangular pens and types without a
// stroke return 0 and add nothing. A polyline without points still returns its width, so the width
// alone does not prove that a path was added.
double shape_value::get_stroke_path(std::vector<geo_point>& out) const {
    const void* p = entry_.payload;
    if (!p) return 0.0;
    switch (entry_.type) {
    case SHAPE_TRACK: {
        const auto& t = as<shape_track>(p);
        if (t.rect_pen) return 0.0;
        out.insert(out.end(), {pt(t.x1, t.y1), pt(t.x2, t.y2)});
        return t.w;
    }
    case SHAPE_ARC: {
        const auto& a = as<shape_arc>(p);
        const auto line = arc_centre_line(a);
        out.insert(out.end(), line.begin(), line.end());
        return a.width;
    }
    case SHAPE_POLYLINE: {
        const auto& l = as<shape_polyline>(p);
        if (l.rect_pen) return 0.0;
        if (l.points && l.count > 0) out.insert(out.end(), l.points, l.points + l.count);
        return l.w;
    }
    case SHAPE_ARC_POLYLINE: {
        const auto& l = as<shape_arc_polyline>(p);
        append_flattened_path(l.vertices, l.count, out);
        return l.width;
    }
    default:
        return 0.0;
    }
}

// Boxes end with a repeat of their first point, while swept outlines and polygons get no closing
// point added here. Round-pen strokes, arcs and circles add nothing.
void shape_value::get_polygon_points(std::vector<geo_point>& out) const {
    const void* p = entry_.payload;
    if (!p) return;
    switch (entry_.type) {
    case SHAPE_RECT:
    case SHAPE_CENTER_RECT:
        append_box_of(*this, out, true);
        break;
    case SHAPE_TRACK: {
        const auto& t = as<shape_track>(p);
        if (!t.rect_pen) break;
        geo_point buf[6];
        const int32_t n = sweep(buf, pt(t.x1, t.y1), pt(t.x2, t.y2), t.w, t.h);
        out.insert(out.end(), buf, buf + n);
        break;
    }
    case SHAPE_POLYLINE: {
        // Every segment's swept outline, one after another.
        const auto& l = as<shape_polyline>(p);
        if (!l.rect_pen || !l.points) break;
        for (int32_t i = 1; i < l.count; ++i) {
            geo_point buf[6];
            const int32_t n = sweep(buf, l.points[i - 1], l.points[i], l.w, l.h);
            out.insert(out.end(), buf, buf + n);
        }
        break;
    }
    case SHAPE_POLYGON:
    case SHAPE_ARC_POLYGON:
        get_outline_points(out);  // the stored or flattened outline
        break;
    default:
        break;
    }
}

// Returns what polygons_common_area gives for the two outlines. Zero also stands for a shape whose
// outline has fewer than three points, such as a null payload, so it does not by itself describe
// how the shapes lie.
double shape_xor_area(const shape_value& a, const shape_value& b) {
    std::vector<geo_point> pa, pb;
    a.get_outline_points(pa);
    b.get_outline_points(pb);
    if (pa.size() < 3 || pb.size() < 3) return 0.0;
    return polygons_common_area(pa, pb);
}

}  // namespace dova::boardcore
