#pragma once

#include <cstddef>

// Plain point and box records. They cross library boundaries (geometry
// kernel, polycalc, boardpaint) unchanged, so their layout is fixed.
struct geo_point {
    double x = 0.0;
    double y = 0.0;
};
static_assert(sizeof(geo_point) == 16);

// As a bounding box: min x, min y, max x, max y. The empty box is
// (1e200, 1e200, -1e200, -1e200), so merging any box into it yields that box.
struct geo_rect {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};
static_assert(sizeof(geo_rect) == 32);

inline constexpr double geo_empty_low = 1e200;
inline constexpr geo_rect geo_rect_empty{geo_empty_low, geo_empty_low, -geo_empty_low, -geo_empty_low};

// Path element: a plain vertex, or an arc around (x, y) when both the
// diameter and the sweep are at least 1e-10. Angles in degrees.
struct arc_vertex {
    double width = 0.0;
    double x = 0.0;
    double y = 0.0;
    double diameter = 0.0;
    double start_angle = 0.0;
    double end_angle = 0.0;
};
static_assert(sizeof(arc_vertex) == 48);
static_assert(offsetof(arc_vertex, x) == 8 && offsetof(arc_vertex, diameter) == 24 && offsetof(arc_vertex, end_angle) == 40);
