#pragma once

#include <cstdint>
#include <vector>

#include "common/geo_types.h"

// Arc paths turned into point chains for hosts that take no arc traces.
// cadimport ships apart from the board library, so it carries these itself;
// the points must be the ones the board library makes of the same path, so
// a drawing looks the same whichever side flattens it.
namespace dova::cad {

// Largest deviation of a chord from its arc [in] (0.0005 mm).
inline constexpr double chord_sagitta_in = 1.9685039370078743e-5;
// Grid angles strictly inside one arc, at most.
inline constexpr int32_t max_grid_points = 3601;

// An arc when both its diameter and its sweep are at least 1e-10, else a
// plain vertex at its x, y.
geo_point arc_vertex_start_point(const arc_vertex& v);

// One element: the start point, the multiples of the step angle towards the
// end (the step from the chord sagitta: 5, 2, 1, 0.5, 0.2 or 0.1 degrees),
// the end point; a plain vertex gives its one point. out holds
// max_grid_points + 2 points.
int32_t arc_vertex_to_points(const arc_vertex& v, geo_point* out);
// Room for arc_path_to_points of the path: never below what it writes.
int64_t arc_path_point_count(const arc_vertex* vertices, int32_t count);
// Every element's points in order, ends of neighbours both kept.
int64_t arc_path_to_points(const arc_vertex* vertices, int32_t count, geo_point* out);
// The same into a vector.
std::vector<geo_point> flatten_arc_path(const arc_vertex* vertices, int32_t count);

}  // namespace dova::cad
