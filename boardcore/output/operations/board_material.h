#pragma once

#include <vector>

#include "geometry/shape_list.h"

namespace dova::boardcore {

// The board material of one outline layer from its region contour lists
// (each: the region's outer contour first, then its holes with negative
// tags). Regions whose outer contours overlap or nest form one board: its
// widest region (in x; the first of equally wide ones) gives its holes as
// material (tag 1), or its one contour when it has no holes; every other
// region cuts its outer contour away (tag -1), and one at least 1.0 inch
// wide or high keeps what lies inside its own holes (material again where
// the hole was cut, clear where it was filled). The result lends the
// regions' own shapes: regions must outlive it. False, result unchanged,
// when polycalc is missing or the grouping failed.
bool board_material_outline(const std::vector<Tbase_shapeEx>& regions, Tbase_shapeEx& result);

}  // namespace dova::boardcore
