#pragma once

#include <span>
#include <vector>

#include "common/geo_types.h"

// Point sets and polygons on board points [inches]: containment, crossing,
// boxes and the smallest enclosing rectangle.
namespace dova::tools {

// 1 inside or on an edge (within 1e-15), 0 outside; 0 for fewer than three
// vertices. The polygon is closed implicitly.
int PointInPolygon(geo_point p, std::span<const geo_point> polygon);

// 1 for a proper crossing, or for collinear segments that overlap or touch;
// 0 when they only touch at an end point in a non-collinear arrangement.
int SegmentsCross(geo_point a1, geo_point a2, geo_point b1, geo_point b2);

// (min x, min y, max x, max y); the empty box for no points.
geo_rect PointsBoundingBox(std::span<const geo_point> points);

// The smallest enclosing rectangle: width is the long side and lies along
// angle [degrees, 0 to 360]; squares fold the angle to 89.5 or below. Over
// 5000 points it is the axis-parallel box with angle 0 and the width the x
// extent. No points give all zeros.
struct min_rect {
    geo_point centre;
    double width = 0.0;
    double height = 0.0;
    double angle = 0.0;
};
inline constexpr std::size_t min_rect_max_points = 5000;
min_rect MinAreaRect(std::span<const geo_point> points);
// The convex hull MinAreaRect works on: clockwise from the lowest point,
// collinear boundary points kept; two points or fewer come back as given.
std::vector<geo_point> ConvexHullOf(std::span<const geo_point> points);

// Ascending order of lengths with values within 1e-12 equal: -1, 0 or 1.
int CompareLengths(double a, double b);

// Area of a closed polygon (closing point not repeated); 0 for no points.
double calc_polygon_area(std::span<const geo_point> polygon);

// The 72-point circle: point i at i times 5 degrees.
inline constexpr int circle_point_count = 72;
void calc_circle_points(std::span<geo_point, circle_point_count> out, double x, double y, double r);

}  // namespace dova::tools
