#pragma once

#include <cstdint>

#include "common/geo_types.h"

namespace dova::boardcore {

// Outlines of straight strokes and the markers drawn across a clearance
// violation. Output arrays are the caller's, of the sizes named.

// Outline swept by an axis-parallel w by h pen moved from p1 to p2: 4 points
// for an axis-parallel segment (a single point gives the pen's rectangle),
// else 6. The ends are reordered in the caller's storage (bottom or left end
// first). Counter-clockwise except for a falling segment; not closed.
int32_t rect_pen_sweep_outline(geo_point out[6], geo_point& p1, geo_point& p2, double w, double h);

// The band of half-width d around a, b, extended by d beyond both ends:
// right of a', left of a', left of b', right of b' (sides seen from a to b).
bool segment_square_band(geo_point a, geo_point b, double d, geo_point out[4]);
// The points d to the right and to the left of a, seen along a -> b; false
// (outputs untouched) when |ab| < 1e-6.
bool segment_end_normals(geo_point a, geo_point b, double d, geo_point& right, geo_point& left);

// Where the segment crosses the box edges, in the order left, top, right,
// bottom edge: 0 to 4 points. A segment running along an edge has no single
// crossing with it and adds none.
int32_t rect_segment_crossings(const geo_rect& box, geo_point s1, geo_point s2, geo_point out[4]);

// Markers across the gap between two objects with boxes r1 and r2 whose
// nearest points are p and q, for clearance d. Bit 0 of the result: marker1
// written, bit 1: marker2 written. The boxes are widened by 1e-5 on copies.
int32_t segment_gap_markers(const geo_rect& r1, const geo_rect& r2, geo_point p, geo_point q, geo_point marker1[4],
                            geo_point marker2[4], double d);

// The circle of radius r about (cx, cy) in 72 points, counter-clockwise
// from +x in 5-degree steps.
inline constexpr int32_t circle_outline_points = 72;
void circle_points72(geo_point out[circle_outline_points], double cx, double cy, double r);

// Most points track_outline_points writes.
inline constexpr int32_t track_outline_max_points = 76;
// Round-ended track outline in 5-degree steps, counter-clockwise: the half
// circle around the start from the left side of the track direction to the
// right, then the half circle around the end. 74 points when that side lies
// on the 5-degree grid (within 0.001 degree), else 76; 72 (a full circle about
// the start) when the ends coincide.
int32_t track_outline_points(geo_point out[track_outline_max_points], double x1, double y1, double x2, double y2,
                             double width);

}  // namespace dova::boardcore
