#pragma once

#include <span>

#include "list/calc_shape.h"
#include "common/geo_types.h"

// The two points where two non-overlapping outlines come closest, one on
// each, for the outline kinds the gap queries meet: circles (by diameter),
// round-ended strokes (by width), rectangles and point polygons (edges of
// width 0). Which result lies on which shape is stated per routine.
namespace polycalc {

// Distance between two boxes (0 where they overlap); lengths whose square
// is below 1e-9 count as 0, so near-touching elements are always measured.
double box_gap(const calc_box& a, const calc_box& b);

// out1 on circle a, out2 on circle b.
void round_round_gap_points(geo_point& out1, geo_point& out2, geo_point a, double size_a, geo_point b, double size_b);
// out1 on the circle, out2 on the stroke.
void round_stroke_gap_points(geo_point& out1, geo_point& out2, geo_point centre, double size, geo_point s1, geo_point s2,
                             double width);
// out1 on the stroke whose end gave the winning gap, out2 on the other.
void stroke_stroke_gap_points(geo_point& out1, geo_point& out2, geo_point a1, geo_point a2, double width_a,
                              geo_point b1, geo_point b2, double width_b);
// out1 on the element (stroke or rectangle side) whose end gave the winning gap.
void stroke_rect_gap_points(geo_point& out1, geo_point& out2, geo_point s1, geo_point s2, double width, double x1,
                            double x2, double y1, double y2);
// out1 on the stroke, out2 on the polygon outline; needs 3 points or more.
void stroke_polygon_gap_points(geo_point& out1, geo_point& out2, geo_point s1, geo_point s2, double width,
                               std::span<const geo_point> polygon);
// Outlines that do not cross: out1 on the outline whose end point gave the
// winning gap. Edges are swept along one axis, pruned by the best so far.
void polygon_polygon_gap_points(geo_point& out1, geo_point& out2, std::span<const geo_point> a,
                                std::span<const geo_point> b);
// out1 on the rectangle, out2 on the circle. A centre inside the rectangle
// counts as lying below it.
void round_rect_gap_points(geo_point& out1, geo_point& out2, geo_point centre, double size, double x1, double x2,
                           double y1, double y2);
// The nearest pair of points of two closed outlines that do not cross, out1
// on a and out2 on b, also when one outline lies inside the other (where
// the point-to-point routines above would measure across the inside).
// False, outputs untouched, when either outline has no edge.
bool outline_nearest_points(geo_point& out1, geo_point& out2, std::span<const geo_point> a,
                            std::span<const geo_point> b);
// The first two crossings of two closed outlines (out2 = out1 when there is
// one); false, outputs untouched, when they do not cross.
bool outline_crossing_points(geo_point& out1, geo_point& out2, std::span<const geo_point> a,
                             std::span<const geo_point> b);

}  // namespace polycalc
