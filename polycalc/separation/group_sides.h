#pragma once

#include "list/calc_list.h"
#include "separation/separation.h"

namespace polycalc {

// Unions every connected group of the shapes on its own into dest: a shape
// alone is copied, nested dark rounds give the largest, anything else the
// clipper's outlines as point polygons (no arcs rebuilt), tagged k + 1 and
// holes -(k + 1) counting from 0 in each group. Nothing is appended when a
// group cannot be unioned (polyclip unavailable); false then. The shapes'
// attribute words are left as they were.
bool side_polygons_per_group(std::span<calc_shape* const> shapes, calc_list& dest);

}  // namespace polycalc
