#include <algorithm>
#include <cmath>
#include <numeric>

#include "plane_geometry.h"
#include "polygon_geometry.h"

namespace dova::tools {

namespace {

constexpr double same_coord = 1e-15;      // coordinates this close count as one point
constexpr double hull_turn = 1e-15;       // turns weaker than this keep the point on the hull
constexpr double min_edge_length = 1e-5;  // shorter hull edges give no direction
constexpr double area_slack = 1e-190;     // an equal area still replaces: the later edge wins
constexpr double vertical_edge = 1e-6;

double cross(geo_point o, geo_point a, geo_point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Sorted by y, then x, exactly; a point within 1e-15 of its predecessor in
// that order in both coordinates is dropped.
std::vector<geo_point> SortUniquePoints(std::vector<geo_point> points) {
    std::sort(points.begin(), points.end(),
              [](const geo_point& a, const geo_point& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    std::vector<geo_point> unique;
    unique.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0 && std::abs(points[i].x - points[i - 1].x) <= same_coord &&
            std::abs(points[i].y - points[i - 1].y) <= same_coord)
            continue;
        unique.push_back(points[i]);
    }
    return unique;
}

// Graham scan, clockwise from the lowest point; collinear boundary points
// stay. The angle order about the pivot is the exact polar angle with ties
// broken by distance and then by index, so the sort sees a strict weak order.
std::vector<geo_point> ConvexHull(const std::vector<geo_point>& points) {
    std::vector<geo_point> p = points;
    std::size_t lowest = 0;
    for (std::size_t i = 1; i < p.size(); ++i) {
        const double dy = p[i].y - p[lowest].y;
        if (dy < -same_coord || (std::abs(dy) <= same_coord && p[i].x < p[lowest].x)) lowest = i;
    }
    std::swap(p[0], p[lowest]);
    const geo_point pivot = p[0];
    struct keyed {
        double angle;
        double dist;
        std::size_t index;
    };
    std::vector<keyed> order;
    order.reserve(p.size() - 1);
    for (std::size_t i = 1; i < p.size(); ++i) {
        const double dx = p[i].x - pivot.x;
        const double dy = p[i].y - pivot.y;
        order.push_back({std::atan2(dy, dx), dx * dx + dy * dy, i});
    }
    // Clockwise: the largest angle first.
    std::sort(order.begin(), order.end(), [](const keyed& a, const keyed& b) {
        if (a.angle != b.angle) return a.angle > b.angle;
        if (a.dist != b.dist) return a.dist < b.dist;
        return a.index < b.index;
    });
    std::vector<geo_point> sorted{pivot};
    for (const keyed& k : order) sorted.push_back(p[k.index]);
    while (sorted.size() < 3) sorted.push_back(sorted.back());

    std::vector<geo_point> hull(sorted.begin(), sorted.begin() + 3);
    for (std::size_t i = 3; i < sorted.size(); ++i) {
        while (hull.size() > 2 && cross(hull.back(), hull[hull.size() - 2], sorted[i]) < -hull_turn) hull.pop_back();
        hull.push_back(sorted[i]);
    }
    return hull;
}

// The extent of points across the line a-b and the farthest point on each
// side (the negative side first).
struct line_extent {
    double extent = 0.0;
    geo_point negative;
    geo_point positive;
};

line_extent FarthestPointsFromLine(std::span<const geo_point> points, geo_point a, geo_point b) {
    const double len = std::hypot(a.x - b.x, a.y - b.y);
    line_extent r{0.0, a, a};
    double max_neg = 0.0;
    double max_pos = 0.0;
    for (const geo_point& q : points) {
        const double side = (b.y - q.y) * (a.x - q.x) - (a.y - q.y) * (b.x - q.x);
        const double dist = std::abs((q.x - b.x) * (a.y - b.y) - (q.y - b.y) * (a.x - b.x)) / len;
        if (side >= 0.0) {
            if (dist > max_pos) max_pos = dist, r.positive = q;
        } else if (dist > max_neg) {
            max_neg = dist, r.negative = q;
        }
    }
    r.extent = max_neg + max_pos;
    return r;
}

// The foot of q on the line through p with unit direction u.
geo_point foot(geo_point p, double ux, double uy, geo_point q) {
    const double t = (q.x - p.x) * ux + (q.y - p.y) * uy;
    return {p.x + t * ux, p.y + t * uy};
}

// The rectangle with one side along a-b, taken when it is no larger than the
// current one. The angle is that of the normal to a-b.
void EdgeAlignedRect(std::span<const geo_point> points, geo_point a, geo_point b, min_rect& best) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double len = std::hypot(dx, dy);
    if (len < min_edge_length) return;
    const line_extent across = FarthestPointsFromLine(points, a, b);
    const double h = across.extent;
    if (len * h > best.width * best.height + area_slack) return;
    const geo_point n = across.negative;
    const line_extent along = FarthestPointsFromLine(points, n, {n.x - dy, n.y + dx});
    const double w = along.extent;
    if (w * h > best.width * best.height + area_slack) return;
    const double ux = dx / len;
    const double uy = dy / len;
    const geo_point c1 = foot(n, ux, uy, along.negative);
    const geo_point c2 = foot(across.positive, ux, uy, along.positive);
    best.width = w;
    best.height = h;
    best.centre = {(c1.x + c2.x) / 2.0, (c1.y + c2.y) / 2.0};
    best.angle = std::abs(dy) <= vertical_edge ? 90.0 : -std::atan(dx / dy) * rad_to_deg;
}

min_rect axis_box(std::span<const geo_point> points, double angle) {
    const geo_rect box = PointsBoundingBox(points);
    return {{(box.x1 + box.x2) / 2.0, (box.y1 + box.y2) / 2.0}, box.x2 - box.x1, box.y2 - box.y1, angle};
}

min_rect MinRectOverEdges(std::span<const geo_point> points) {
    if (points.empty()) return {};
    min_rect best = axis_box(points, 90.0);
    for (std::size_t i = 0; i < points.size(); ++i)
        EdgeAlignedRect(points, points[i], points[(i + 1) % points.size()], best);
    return best;
}

}  // namespace

std::vector<geo_point> ConvexHullOf(std::span<const geo_point> points) {
    if (points.size() <= 2) return {points.begin(), points.end()};
    return ConvexHull(SortUniquePoints({points.begin(), points.end()}));
}

min_rect MinAreaRect(std::span<const geo_point> points) {
    constexpr double square_sides = 1e-4;
    if (points.empty()) return {};
    if (points.size() > min_rect_max_points) return axis_box(points, 0.0);
    min_rect r;
    if (points.size() > 2) {
        r = MinRectOverEdges(ConvexHullOf(points));
    } else {
        r = MinRectOverEdges(points);
    }
    r.angle += 90.0;
    if (r.width < r.height) {
        std::swap(r.width, r.height);
        r.angle += 90.0;
    }
    while (r.angle < -1e-5) r.angle += 360.0;
    while (r.angle > 359.999) r.angle -= 360.0;
    if (std::abs(r.width - r.height) < square_sides)
        while (r.angle > 89.5) r.angle -= 90.0;
    return r;
}

}  // namespace dova::tools
