#pragma once

#include <utility>
#include <vector>

#include "list/calc_shape.h"

// One shape combined with one other through the clipper. Pieces carry the
// magnitude of the first shape's tag (negative for holes), attribute words
// 0, and come back with their arcs rebuilt. Each returns false, appending
// nothing, when the clipper is unavailable or fails; a shape without an
// outline (arc polyline) takes part in nothing and is no failure.
namespace polycalc {

bool subtract_shape(const calc_shape& a, const calc_shape& b, std::vector<shape_ptr>& out);
// The area a and b have in common.
bool common_part_shape(const calc_shape& a, const calc_shape& b, std::vector<shape_ptr>& out);

// Two four-point bands along the line p1 p2 extended by `length` at both
// ends: the first covers the right side out to `length` and reaches w/2
// over to the left, the second mirrors it; they share a strip w wide.
std::pair<shape_ptr, shape_ptr> cut_bands(geo_point p1, geo_point p2, double length, double w);

// Cuts a, which surrounds b, into two pieces and takes b out of each, so no
// piece keeps a hole. With a gap above 1e-6 the cut is a strip that wide
// through the nearest points of the outlines, else the line through the
// middle of b's box (upper piece first).
bool split_shape_at(const calc_shape& a, const calc_shape& b, std::vector<shape_ptr>& out, double gap);

// The nearest points of two closed outlines (first on a, second on b).
std::pair<geo_point, geo_point> polygon_polygon_gap_points(std::span<const geo_point> a, std::span<const geo_point> b);

}  // namespace polycalc
