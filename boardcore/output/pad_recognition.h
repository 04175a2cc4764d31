#pragma once

#include <cstdint>

#include "common/geo_types.h"
#include "geometry/shape_measures.h"

namespace dova::boardcore {

// Whether a closed outline can stand for a pad: the smallest enclosing
// rectangle (geometry/hull.h, points_min_area_rect) and whether the outline
// fills it, is square, or coincides with itself turned by a quarter or a half
// turn about the rectangle's centre. Width and height come in the order the
// rectangle search gives them; the third flag is cleared only.

// The area the two closed polygons have in common, through polycalc; 0 when
// polycalc or its entry is missing.
double points_xor_area(const geo_point* a, int32_t na, const geo_point* b, int32_t nb);
// Polygon given without its closing point. Returns 1.
int32_t polygon_classify_pad(const geo_point* points, int32_t count, pad_params& out);
// Path of points and arcs, flattened first; the fill is measured absolutely.
// Returns 1.
int32_t arc_path_classify_pad(const arc_vertex* vertices, int32_t count, pad_params& out);

}  // namespace dova::boardcore
