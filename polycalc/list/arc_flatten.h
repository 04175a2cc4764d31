#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/geo_types.h"

namespace polycalc {

// A point on an arc with the angle [degrees] at which it lies. The clipping
// outlines keep these so arcs can be rebuilt after clipping.
struct angled_point {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
};

// Below this a vertex's diameter or sweep makes it a plain point.
inline constexpr double arc_degenerate = 1e-10;
// Most intermediate points one arc vertex may produce.
inline constexpr int arc_max_steps = 3601;
inline constexpr int arc_max_steps_45deg = 378;

// Angle step [degrees] that keeps the chord within 0.0005 mm of an arc of
// the radius [inch]: one of 5, 2, 1, 0.5, 0.2, 0.1.
double arc_step_angle(double radius);

// Appends the points of one vertex (1 to 3603) and returns how many.
int arc_vertex_flatten(const arc_vertex& v, std::vector<geo_point>& out);
// Points the path may produce before duplicates are dropped.
int64_t arc_path_point_estimate(std::span<const arc_vertex> path);
int64_t arc_path_flatten(std::span<const arc_vertex> path, std::vector<geo_point>& out);

// Angled flatteners: the step of arc_step_angle, a fixed 5 degrees, or a
// fixed 45 degrees. Each appends and returns its count.
int arc_vertex_flatten_angled(const arc_vertex& v, std::vector<angled_point>& out);
int arc_vertex_flatten_5deg(const arc_vertex& v, std::vector<angled_point>& out);
int arc_vertex_flatten_45deg(const arc_vertex& v, std::vector<angled_point>& out);

}  // namespace polycalc
