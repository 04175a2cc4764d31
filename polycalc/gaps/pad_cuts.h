#pragma once

#include <span>
#include <vector>

#include "list/calc_list.h"
#include "union/union.h"

// Cutting pads at their sharpest bend: the shapes are unioned, and every
// outer outline is cut into the stretch of outline around its sharpest
// bend within a length, the whole outline and its two halves by point
// count. Holes pass through unchanged.
namespace polycalc {

// One fragment: x, y pairs in clip units (micro-inches), read as a closed polygon.
using clip_fragment = std::vector<double>;

// Cuts one outer contour (x, y pairs in clip units) into the stretch around
// its sharpest bend, the whole contour, and its first and second half,
// appended in that order. A bend deeper than the length gives nothing. A
// contour without any turn to the left (no bend to cut at) comes back whole.
void cut_contour_at_bend(std::span<const double> xy, std::vector<clip_fragment>& fragments, double length);

// Appends the fragments of every contour of the union of shapes to dest,
// tagged as the union tags its contours. False, dest unchanged, when
// polyclip is unavailable or refuses the union.
bool cut_pads(shape_set shapes, calc_list& dest, double length);

}  // namespace polycalc
