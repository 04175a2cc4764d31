#pragma once

#include <cstdint>
#include <vector>

#include "common/geo_types.h"
#include "common/shape_records.h"

namespace dova::boardcore {

// Arcs turned into point chains. Three schemes, each chosen by its callers:
// - adaptive (arc_vertex_to_points, arc_path_to_points): the step angle keeps
//   the chord within about half a micrometre of the arc, angles snapped to
//   multiples of the step; for arc_vertex paths;
// - uniform (shape_arc_to_points, shape_arc_outline_points): one step per whole
//   degree of sweep, for stroked SHAPE_ARC shapes;
// - two-degree grid (arc_to_points_2deg): even whole degrees from a cosine
//   table, for lead-in arcs of laser paths.
// Output arrays are the caller's and must hold the counts given below.

// Largest deviation of a chord from its arc in the adaptive scheme [in] (0.0005 mm).
inline constexpr double chord_sagitta_in = 1.9685039370078743e-5;
// Flattened points closer than this in x and in y coincide [in].
inline constexpr double flat_coincident_in = 1e-6;
inline constexpr int32_t adaptive_max_grid_points = 3601;
// Most points arc_vertex_to_points writes for one element.
inline constexpr int32_t adaptive_max_points = adaptive_max_grid_points + 2;
// Size of the per-thread adaptive scratch (arc_points_scratch).
inline constexpr int32_t arc_points_scratch_size = 3606;
// Most segments of the uniform scheme; it writes at most one point more.
inline constexpr int32_t uniform_max_steps = 380;
inline constexpr int32_t uniform_max_points = uniform_max_steps + 1;
// Most points of shape_arc_outline_points: two arcs and two half-circle caps.
inline constexpr int32_t arc_outline_max_points = 2 * uniform_max_points + 2 * (180 + 2);
inline constexpr int32_t grid2_max_points = 380;

// Degenerate: sweep or diameter (negative taken as 0) strictly within 1e-10 of 0.
bool arc_is_degenerate(double diameter, double start, double end);
// Both |diameter| and |sweep| at least 1e-10 (a diameter of -1 counts as curved).
bool arc_vertex_is_curved(const arc_vertex& v);

// Adaptive flattening of one element: 1 to adaptive_max_points points.
int32_t arc_vertex_to_points(const arc_vertex& v, geo_point* out);
// Capacity for arc_path_to_points: never below what it writes; 0 for count < 1.
int64_t arc_path_point_count(const arc_vertex* vertices, int32_t count);
// Each element's points in order; the path is not closed and elements are not merged.
int64_t arc_path_to_points(const arc_vertex* vertices, int32_t count, geo_point* out);
// Appends the path's points (arc_path_to_points) to out.
void append_flattened_path(const arc_vertex* vertices, int32_t count, std::vector<geo_point>& out);
// A per-thread array of arc_points_scratch_size points for callers that
// flatten one element at a time.
geo_point* arc_points_scratch();

// Uniform flattening of the centre line: 0 for a degenerate sweep, else n + 1
// points with n = min(|trunc(sweep)| + 1, 380).
int32_t shape_arc_to_points(const shape_arc& arc, geo_point* out);
// The same points within rounding (about 1e-14 of the radius), for measures:
// one point in 32 from its sine and cosine, the others turned on from the
// one before, where each takes a sine and a cosine of its own above.
int32_t shape_arc_to_points_turned(const shape_arc& arc, geo_point* out);
// The box of shape_arc_to_points' points (the empty box when there are
// none), the very same doubles, found from the points near the ends and the
// quarter turns instead of all of them.
geo_rect shape_arc_centre_line_bounds(const shape_arc& arc);
// Closed outline of the stroked arc (inner arc, end cap, outer arc back, start
// cap), without a repeated first point; only the centre line below 1e-6 width.
int32_t shape_arc_outline_points(const shape_arc& arc, geo_point* out);

// Two-degree grid.
int32_t arc_point_count_2deg(const arc_vertex& v);
int32_t arc_to_points_2deg(const arc_vertex& v, geo_point* out, double* angles);
double cos_int_deg(int angle);
double sin_int_deg(int angle);

// The round-ended outline of a track as two half circles (a closed arc path).
void make_track_end_arcs(double x1, double y1, double x2, double y2, double width, arc_vertex out[2]);

}  // namespace dova::boardcore
