/*
 * Answers geometric queries on board points without keeping state. The sign of a cross product
 * gives the side of a line, and on_segment and within_extent build on it for the edge test of
 * PointInPolygon and the collinear case of SegmentsCross. The box, length order, area and circle
 * functions stand alone.
 */
#include <algorithm>
#include <cmath>

#include "plane_geometry.h"
#include "polygon_geometry.h"

namespace dova::tools {

namespace {

constexpr double on_line_tolerance = 1e-15;  // cross products and extent products below this count as zero
constexpr double length_equal = 1e-12;

double cross(geo_point o, geo_point a, geo_point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// p within the axis extent of s1-s2 (products of the offsets not positive).
bool within_extent(geo_point p, geo_point s1, geo_point s2) {
    return (s1.x - p.x) * (s2.x - p.x) < on_line_tolerance && (s1.y - p.y) * (s2.y - p.y) < on_line_tolerance;
}

bool on_segment(geo_point p, geo_point s1, geo_point s2) {
    return std::abs(cross(p, s1, s2)) < on_line_tolerance && within_extent(p, s1, s2);
}

}  // namespace

int PointInPolygon(geo_point p, std::span<const geo_point> polygon) {
    const std::size_t n = polygon.size();
    if (n < 3) return 0;
    // Edges are tested first because the crossing count alone treats them unevenly: in the square
    // (0,0) to (2,2) it would put (0,1) inside but (2,1) outside.
    for (std::size_t i = 0; i < n; ++i)
        if (on_segment(p, polygon[i], polygon[(i + 1) % n])) return 1;
    // Crossing number along the ray to +x; each edge is half open in y, so a
    // vertex on the ray is counted once.
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const geo_point a = polygon[i];
        const geo_point b = polygon[j];
        // Skips edges with both ends on one side of the ray, horizontal ones included, so the
        // division below never has a zero divisor.
        if ((a.y > p.y) == (b.y > p.y)) continue;
        const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (p.x < x) inside = !inside;
    }
    return inside ? 1 : 0;
}

int SegmentsCross(geo_point a1, geo_point a2, geo_point b1, geo_point b2) {
    const double b1_side = cross(a1, a2, b1);
    const double b2_side = cross(a1, a2, b2);
    if (std::abs(b1_side) < on_line_tolerance && std::abs(b2_side) < on_line_tolerance) {
        // All four ends are tested because either segment may contain the other: with a from 0 to
        // 4 and b from 1 to 2, only b's ends lie within a.
        const bool overlap = within_extent(a1, b1, b2) || within_extent(a2, b1, b2) || within_extent(b1, a1, a2) ||
                             within_extent(b2, a1, a2);
        return overlap ? 1 : 0;
    }
    const double a1_side = cross(b1, b2, a1);
    const double a2_side = cross(b1, b2, a2);
    return a1_side * a2_side <= -on_line_tolerance && b1_side * b2_side <= -on_line_tolerance ? 1 : 0;
}

geo_rect PointsBoundingBox(std::span<const geo_point> points) {
    geo_rect box = geo_rect_empty;
    for (const geo_point& p : points) {
        box.x1 = std::min(box.x1, p.x);
        box.y1 = std::min(box.y1, p.y);
        box.x2 = std::max(box.x2, p.x);
        box.y2 = std::max(box.y2, p.y);
    }
    return box;
}

int CompareLengths(double a, double b) {
    if (std::abs(a - b) < length_equal) return 0;
    return a < b ? -1 : 1;
}

double calc_polygon_area(std::span<const geo_point> polygon) {
    double sum = 0.0;
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
        const geo_point a = polygon[i];
        const geo_point b = polygon[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    // The sum is signed by the winding, hence the absolute value: a 2 by 2 square from the origin
    // sums to 8 or -8 and gives 4.
    return std::abs(sum) / 2.0;
}

void calc_circle_points(std::span<geo_point, circle_point_count> out, double x, double y, double r) {
    constexpr double step = 0.08726646259971647;  // 5 degrees [rad]
    for (int i = 0; i < circle_point_count; ++i) out[i] = {x + r * std::cos(i * step), y + r * std::sin(i * step)};
}

}  // namespace dova::tools
