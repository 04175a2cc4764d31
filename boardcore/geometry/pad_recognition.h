#pragma once

#include <cstdint>
#include <span>

#include "common/geo_types.h"

namespace dova::boardcore {

// Pad parameters of one shape: the fitted or stored centre, size, angle
// [deg] and area, and whether the outline is a rectangle, a square or round.
struct pad_params {
    geo_point centre{};
    double width = 0.0;
    double height = 0.0;
    double angle = 0.0;
    double area = 0.0;
    uint8_t rectangular = 0;
    uint8_t square = 0;
    uint8_t round = 0;  // the third flag: pad recognition only clears it
};

// Tolerance of pad sizes and positions in matching [in]; other subsystems set
// it for pad comparisons. A rectangle is square when its sides differ by less
// than half of it.
inline constexpr double shape_match_tolerance_default = 2.952755905511811e-05;
double shape_match_tolerance();
void set_shape_match_tolerance(double tolerance);

// Whether a closed outline can stand for a pad: the smallest enclosing
// rectangle (geometry/hull.h, points_min_area_rect) and whether the outline
// fills it, is square, or coincides with itself turned by a quarter or a half
// turn about the rectangle's centre. The turned copies are compared through
// the installed polygon operations (geometry/polygon_operations.h); without
// them no turned copy coincides. Width and height come in the order the
// rectangle search gives them; the third flag stays clear.

// Polygon given without its closing point.
pad_params polygon_classify_pad(std::span<const geo_point> polygon);
// Path of points and arcs, flattened first; the fill is measured absolutely.
pad_params arc_path_classify_pad(std::span<const arc_vertex> path);

}  // namespace dova::boardcore
