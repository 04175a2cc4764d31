#pragma once

#include <cstdint>

#include "common/geo_types.h"

namespace dova::boardcore {

// Helpers shared by the shape files of the geometry kernel.

// All six fields within shape_equal_tolerance.
bool arc_vertices_agree(const arc_vertex& a, const arc_vertex& b);
bool arc_paths_agree(const arc_vertex* a, const arc_vertex* b, int32_t count);

class shape_value;
// The point array of a polyline or polygon and the vertex array of an arc
// polyline or arc polygon; null with count 0 for every other shape.
const geo_point* shape_point_array(const shape_value& s, int32_t& count);
const arc_vertex* shape_vertex_array(const shape_value& s, int32_t& count);
// The same arrays for writing: the payload belongs to the shape.
geo_point* shape_point_array(shape_value& s, int32_t& count);
arc_vertex* shape_vertex_array(shape_value& s, int32_t& count);

// Rotation of one point by a precomputed cosine and sine.
struct point_rotation {
    double c = 1.0;
    double s = 0.0;
    bool active = false;  // false below the 1e-5 degree threshold: points stay
    explicit point_rotation(double angle_deg);
    geo_point operator()(geo_point p) const { return active ? geo_point{p.x * c - p.y * s, p.y * c + p.x * s} : p; }
};

}  // namespace dova::boardcore
