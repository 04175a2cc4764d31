#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/geo_types.h"
#include "geometry/contour.h"

namespace dova::boardcore {

// Lead-ins: the laser pierces the sheet inside the aperture, a lead-in
// length away from the contour, and cuts a straight line onto it. The
// pierce point must lie inside, clear of every edge, so that neither the
// pierce nor the lead-in marks the stencil's face.

inline constexpr int32_t lead_in_fan_points = 18;

// Candidate pierce points about vertex b, x from it: the first on the
// bisector of the corner a-b-c (between its two edges), the others turned
// about b counter-clockwise in steps of 10 degrees. 18, or 0 when a or c
// equals b, the bisector vanishes, or x is negative or not finite.
int32_t lead_in_fan(geo_point a, geo_point b, geo_point c, double x, geo_point out[lead_in_fan_points]);

// The distance [in] from p to the closed contour, -1 when the lead-in from p
// to vertex k would cross or touch an edge not at k or pass within 1e-6 of
// a vertex other than k and its two neighbours, when p comes within
// 1e-6 of such an edge, when the contour has fewer than 3 points, or when
// the value reaches 50 (no pad is that large).
double lead_in_clearance(std::span<const geo_point> contour, int32_t k, geo_point p);

// The best pierce point of a closed contour over the fans of its convex
// hull vertices: inside the contour, of largest clearance, ties to the
// smaller x, then the smaller y (beyond 1e-5). Returns the index of the
// vertex the lead-in meets; found is set when any candidate qualified.
// Without one the pierce point is the first vertex, index 0.
int32_t find_lead_in_point(std::span<const geo_point> contour, double x, geo_point& pierce, bool& found);

// A closed arc path rewritten in place to start where its lead-in meets it:
// the path is flattened on the two-degree grid, the pierce point found as
// for point contours, and arcs split at the contact point. A path of one
// full circle keeps its form and pierces on its start radius x inward (at
// the centre when the circle is smaller than 2x). Without a pierce point
// the path stays as it was and the pierce point is its start. Returns 0.
int32_t add_qieru_arcs(arc_contour& path, double x, geo_point& pierce, bool& found);

}  // namespace dova::boardcore
