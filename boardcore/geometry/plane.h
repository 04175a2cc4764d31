#pragma once

#include <cstdint>

#include "common/geo_types.h"
#include "common/shape_records.h"

namespace dova::boardcore {

// Point, segment and polygon predicates and measures. Polygons are point
// arrays closed implicitly (the last point joins the first); a quadrilateral
// is four points in order; boxes are geo_rect (min x, min y, max x, max y).
// Several tests work in coordinates multiplied by a power of ten so that
// small distances survive their exact-zero tests (see plane_scale_factor).
// None of these functions changes its inputs or keeps state, apart from the
// per-thread random source of the ray test.

// Cross and dot products below this are taken as zero.
inline constexpr double plane_zero = 1e-100;

// 1e6 for v below 1e-6, 1e5 below 1e-5, ... 10 below 0.1, else 1 (so a
// negative v gives 1e6).
double plane_scale_factor(double v);

// The box of the points; the empty box for a count below 1.
geo_rect get_points_bounds(const geo_point* points, int32_t count);
// Counter-clockwise about the origin; nothing below 1e-5 degrees.
void rotate_points(geo_point* points, int32_t count, double angle_deg);

double point_segment_distance(geo_point p, geo_point a, geo_point b);
// Lines shorter than this [in] measure to their first point.
inline constexpr double shortest_measured_line = 1e-200;
double point_line_distance(geo_point p, geo_point a, geo_point b);
// Direction from p to q in [0, 360); equal points give 90.
double point_direction_deg(geo_point p, geo_point q);
// The same with dist(p, q) already taken (the result is the same, bit for bit).
double point_direction_deg(geo_point p, geo_point q, double distance);
geo_point nearest_point_on_segment(geo_point p, geo_point a, geo_point b);
// A point on the arc's centre line; beyond the arc, the nearer end.
geo_point nearest_point_on_arc(geo_point p, const shape_arc& arc);
bool point_on_segment(geo_point p, geo_point a, geo_point b);

// Inside or on the boundary. The polygon is read only.
bool point_in_polygon(geo_point p, const geo_point* points, int32_t count);
// The ray-crossing core: 1 inside or on an edge, else 0. The ray runs from p
// towards increasing x and y, past offset l beyond p (l must reach beyond
// the polygon's box).
int point_in_polygon_ray(geo_point p, const geo_point* points, int32_t count, double l);

// Crossing segments, or collinear segments that overlap or touch. An end
// lying exactly on the other segment does not count unless they are collinear.
bool segments_intersect(geo_point a, geo_point b, geo_point c, geo_point d);
bool segments_within_half_width(geo_point a1, geo_point a2, double w, geo_point b1, geo_point b2);
bool polygon_touches_quad(const geo_point* points, int32_t count, const geo_point quad[4]);
// False for fewer than 3 points.
bool polygon_touches_rect(const geo_point* points, int32_t count, const geo_rect& box);
bool wide_segment_touches_quad(geo_point s1, geo_point s2, double w, const geo_point quad[4]);
bool wide_segment_touches_rect(geo_point s1, geo_point s2, double w, const geo_rect& box);
bool disc_touches_rect(const geo_rect& box, geo_point centre, double diameter);
// The box's corners (min x, min y), (min x, max y), (max x, max y), (max x, min y).
void rect_corners(const geo_rect& box, geo_point out[4]);

// Length of the closed polygon; 0 for fewer than 2 points.
double polygon_perimeter(const geo_point* points, int32_t count);

bool shape_arcs_equal(const shape_arc& a, const shape_arc& b);
bool shape_arc_polylines_equal(const shape_arc_polyline& a, const shape_arc_polyline& b);
bool shape_arc_polygons_equal(const shape_arc_polygon& a, const shape_arc_polygon& b);

// One element sweeping more than 359.9 degrees, or two concentric (within
// 1e-6) elements sweeping more than that together.
bool arc_path_is_circle(const arc_vertex* vertices, int32_t count);
// True when the path's arcs are exactly four equal counter-clockwise quarter
// turns (the corners of a rounded rectangle); diameter gets the first arc's.
bool arc_path_rounded_rect_diameter(const arc_vertex* vertices, int32_t count, double& diameter);

}  // namespace dova::boardcore
