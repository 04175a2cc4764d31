/*
 * Turns a primitive into outline points, into a centre with a size and angle, or into points to
 * snap to, with one branch per kind in each of the three functions. Polygons and curves are first
 * read as spans, which are empty when the pointer is null or the count is not positive, so the
 * branches need no null checks of their own. The two point-list functions append to the caller's
 * vector and never clear it.
 */
#include <array>
#include <cmath>

#include "arc_points.h"
#include "edit_shapes.h"
#include "plane_geometry.h"
#include "polygon_geometry.h"

namespace dova::tools {

namespace {

std::span<const geo_point> polygon_points(const host_primitive& obj) {
    if (!obj.points || obj.count <= 0) return {};
    return {obj.points, static_cast<std::size_t>(obj.count)};
}

std::span<const arc_vertex> curve_nodes(const host_primitive& obj) {
    if (!obj.arcs || obj.count <= 0) return {};
    return {obj.arcs, static_cast<std::size_t>(obj.count)};
}

// The curve's points in the shared scratch buffer.
std::span<const geo_point> curve_points(const host_primitive& obj) {
    // The buffer is reserved for the largest number of points the nodes can give, and the result
    // is cut to the number written. The span points into shared storage, so it must be used or
    // copied before the buffer is reserved again.
    const std::span<const arc_vertex> nodes = curve_nodes(obj);
    const std::span<geo_point> buffer = ReservePointBuffer(nodes.size() * arc_node_max_points);
    return buffer.first(ArcPathToPoints(nodes, buffer));
}

geo_point midpoint(geo_point a, geo_point b) { return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}; }

shape_measure box_measure(std::span<const geo_point> points) {
    const geo_rect b = PointsBoundingBox(points);
    return {{(b.x1 + b.x2) / 2.0, (b.y1 + b.y2) / 2.0}, b.x2 - b.x1, b.y2 - b.y1, 0.0};
}

int enclosing(bool oriented, std::span<const geo_point> points, int oriented_code, shape_measure& out) {
    // The caller has already zeroed out, so an empty polygon or curve leaves a zero measure.
    if (points.empty()) return shape_code_none;
    if (!oriented) {
        out = box_measure(points);
        // An axis-parallel result is reported as a box whatever the kind; oriented_code is used
        // only for the turned rectangle.
        return shape_code_box;
    }
    const min_rect r = MinAreaRect(points);
    out = {r.centre, r.width, r.height, r.angle};
    return oriented_code;
}

// n - 2 points from a towards b at steps of 1/(n - 1) of the way.
void side_points(geo_point a, geo_point b, int n, std::vector<geo_point>& out) {
    // Both ends are left out because the callers add the corners themselves. With n = 5 the points
    // lie at 0.25, 0.5 and 0.75 of the way. For n up to 2 the loop does not run, so n = 1 never
    // divides by zero.
    for (int i = 1; i <= n - 2; ++i) {
        const double t = double(i) / (n - 1);
        out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
}

}  // namespace

void ShapeOutlinePoints(const host_primitive& obj, std::vector<geo_point>& out) {
    const geo_point p1{obj.x1, obj.y1};
    const geo_point p2{obj.x2, obj.y2};
    switch (obj.kind) {
    case host_kind_round: {
        std::array<geo_point, circle_point_count> circle;
        calc_circle_points(circle, obj.x1, obj.y1, obj.size / 2.0);
        out.insert(out.end(), circle.begin(), circle.end());
        break;
    }
    case host_kind_rect:
        // The corners go round the edge, not p1 and p2 first, so that joining neighbours gives the
        // rectangle and not a crossed figure.
        out.insert(out.end(), {p1, {p2.x, p1.y}, p2, {p1.x, p2.y}});
        break;
    case host_kind_track: {
        std::array<geo_point, round_line_max_points> outline;
        const int n = RoundLineOutline(outline, p1.x, p1.y, p2.x, p2.y, obj.size);
        // The array has room for the longest outline; only the first n entries were filled.
        out.insert(out.end(), outline.begin(), outline.begin() + n);
        break;
    }
    case host_kind_polygon: {
        const std::span<const geo_point> v = polygon_points(obj);
        out.insert(out.end(), v.begin(), v.end());
        break;
    }
    case host_kind_curve: {
        const std::span<const geo_point> v = curve_points(obj);
        out.insert(out.end(), v.begin(), v.end());
        break;
    }
    default:
        break;
    }
}

int ShapeCenterAndSize(bool oriented, const host_primitive& obj, shape_measure& out) {
    out = {};
    const geo_point p1{obj.x1, obj.y1};
    const geo_point p2{obj.x2, obj.y2};
    switch (obj.kind) {
    case host_kind_round:
        out = {p1, obj.size, obj.size, 0.0};
        return shape_code_round;
    case host_kind_rect:
        // The two corners may come in any order, hence the absolute differences.
        out = {midpoint(p1, p2), std::abs(p1.x - p2.x), std::abs(p1.y - p2.y), 0.0};
        return shape_code_box;
    case host_kind_track: {
        if (!oriented) {
            // The round ends reach half the pen size beyond each end point, which adds one full
            // size to both extents.
            out = {midpoint(p1, p2), std::abs(p1.x - p2.x) + obj.size, std::abs(p1.y - p2.y) + obj.size, 0.0};
            return shape_code_box;
        }
        // Width is the pen size and height the full length, so the height axis has to lie along
        // the line, a quarter turn from the width axis. A line at 30 degrees gives 120, one at 120
        // gives 30; adding or subtracting 90 describes the same box.
        const double a = LineAngleDeg(p1, p2);
        out = {midpoint(p1, p2), obj.size, obj.size + std::hypot(p2.x - p1.x, p2.y - p1.y),
               a >= 90.0 ? a - 90.0 : a + 90.0};
        return shape_code_track;
    }
    case host_kind_polygon:
        return enclosing(oriented, polygon_points(obj), shape_code_polygon, out);
    case host_kind_curve:
        return enclosing(oriented, curve_points(obj), shape_code_curve, out);
    default:
        return shape_code_none;
    }
}

// Only rectangles and polygons use n; the other kinds give points that do not depend on it.
void SampleEditObjPoints(std::span<const host_primitive> entries, int n, std::vector<geo_point>& out) {
    for (const host_primitive& obj : entries) {
        const geo_point p1{obj.x1, obj.y1};
        const geo_point p2{obj.x2, obj.y2};
        switch (obj.kind) {
        case host_kind_round: {
            const double r = obj.size / 2.0;
            out.insert(out.end(), {p1, {p1.x + r, p1.y}, {p1.x - r, p1.y}, {p1.x, p1.y + r}, {p1.x, p1.y - r}});
            break;
        }
        case host_kind_rect: {
            const geo_point c12{p1.x, p2.y};
            const geo_point c21{p2.x, p1.y};
            out.insert(out.end(), {p1, p2, c12, c21});
            side_points(p1, c12, n, out);
            side_points(p1, c21, n, out);
            side_points(p2, c12, n, out);
            side_points(p2, c21, n, out);
            break;
        }
        case host_kind_track: {
            out.insert(out.end(), {midpoint(p1, p2), p1, p2});
            line_corners c;
            SquareEndLineCorners(p1, p2, obj.size / 2.0, c);
            // The midpoints must be taken before the next call, which reuses c for the flat-ended
            // corners. Those are added only when that call succeeds.
            for (int k = 0; k < 4; ++k) out.push_back(midpoint(c[k], c[(k + 1) % 4]));
            if (FlatEndLineCorners(p1, p2, obj.size / 2.0, c)) out.insert(out.end(), c.begin(), c.end());
            break;
        }
        case host_kind_polygon: {
            const std::span<const geo_point> v = polygon_points(obj);
            out.insert(out.end(), v.begin(), v.end());
            for (std::size_t k = 1; k < v.size(); ++k) side_points(v[k], v[k - 1], n, out);
            // The loop above joins each vertex to the one before it; this adds the closing side
            // between the first and the last.
            if (!v.empty()) side_points(v[0], v.back(), n, out);
            break;
        }
        case host_kind_curve:
            ArcNodesToArcPoints(curve_nodes(obj), out);
            break;
        default:
            break;
        }
    }
}

}  // namespace dova::tools
