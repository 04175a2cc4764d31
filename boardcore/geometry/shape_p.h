#pragma once

#include <cstdint>

#include "common/geo_types.h"

// Helpers shared by the shape files of the geometry kernel.

// All six fields within shape_equal_tolerance.
bool arc_vertices_agree(const arc_vertex& a, const arc_vertex& b);
bool arc_paths_agree(const arc_vertex* a, const arc_vertex* b, int32_t count);

// Rotation of one point by a precomputed cosine and sine.
struct point_rotation {
    double c = 1.0;
    double s = 0.0;
    bool active = false;  // false below the 1e-5 degree threshold: points stay
    explicit point_rotation(double angle_deg);
    geo_point operator()(geo_point p) const { return active ? geo_point{p.x * c - p.y * s, p.y * c + p.x * s} : p; }
};
