#pragma once

#include <span>

#include "list/calc_shape.h"

// The numeric core under the list operations: boxes, distances, crossings,
// point in polygon, outline points and the contact and containment tests.
// Tolerances are absolute, in inches; results at the edges depend on them.
namespace polycalc {

// Most points line_outline_points writes.
inline constexpr int line_outline_max = 76;
inline constexpr int round_outline_count = 72;

calc_box calc_points_box(std::span<const geo_point> points);
// Box of the points turned by 45 degrees: (umin, umax, vmin, vmax) with
// u = (x - y) cos 45, v = (x + y) cos 45.
calc_box calc_points_box45(std::span<const geo_point> points);
calc_box calc_shape_box(const calc_shape& shape);

double point_segment_dist(geo_point p, geo_point a, geo_point b);
bool point_on_segment(geo_point p, geo_point a, geo_point b);
// True when the segments cross; an end that only touches the other segment
// is no crossing unless the two are collinear and overlap.
bool segments_cross(geo_point p1, geo_point p2, geo_point q1, geo_point q2);

// 1 when p lies in the closed polygon (the outline counts as inside), else 0.
int calc_point_in_polygon(geo_point p, std::span<const geo_point> polygon);

// 72 points on the circle, counter-clockwise from angle 0 in 5-degree steps.
void round_outline_points(geo_point* out, double cx, double cy, double radius);
// Outline of a round-ended band, caps on the same 5-degree grid as circles;
// writes 72, 74 or 76 points into out (room for line_outline_max).
int line_outline_points(geo_point* out, double x1, double y1, double x2, double y2, double width);

// Direction from a to b, degrees counter-clockwise from +x, in [0, 360).
double vector_angle_deg(geo_point a, geo_point b);

// The shapes overlap or meet.
bool calc_shapes_touch(const calc_shape& a, const calc_shape& b);
bool polygons_touch(std::span<const geo_point> a, std::span<const geo_point> b);
bool strokes_touch(geo_point p1, geo_point p2, double w1, geo_point q1, geo_point q2, double w2);

bool round_inside_polygon(geo_point centre, double diameter, std::span<const geo_point> polygon);
bool stroke_inside_polygon(geo_point p1, geo_point p2, double width, std::span<const geo_point> polygon);
bool polygon_inside_polygon(std::span<const geo_point> a, std::span<const geo_point> b);
bool round_inside_rect(geo_point centre, double diameter, double x1, double x2, double y1, double y2);
bool rect_inside_polygon(double x1, double x2, double y1, double y2, std::span<const geo_point> polygon);

}  // namespace polycalc
