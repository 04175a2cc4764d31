#pragma once

#include <cstdint>
#include <vector>

#include "common/geo_types.h"
#include "common/shape_records.h"

namespace dova::paint {

// Flattening of arcs at the resolution of the picture. Output arrays belong
// to the caller and must hold the bounds named per function.
inline constexpr int32_t max_arc_points = 3603;
inline constexpr int32_t max_step_points = 75;

// Centre line of a stroked arc for the positioned arc painters; at most
// max_arc_points points. pixel_size in logical units per pixel.
int32_t arc_centre_points(const arc_vertex& arc, geo_point* out, double pixel_size);
inline arc_vertex as_vertex(const shape_arc& a) {
    return {a.width, a.cx, a.cy, a.diameter, a.start_angle, a.end_angle};
}

// One element of an arc polygon at pixel resolution; at most max_arc_points.
// `scale` is the draw object's scale, `cap` bounds the chord sagitta.
int32_t arc_vertex_pixel_points(double scale, const arc_vertex& arc, geo_point* out, double cap);

// An arc at a fixed angular step [degrees]; at most max_step_points.
int32_t arc_points_by_step(const arc_vertex& arc, geo_point* out, double step);

// Every element of a path, in order; out holds max_arc_points per element.
int32_t arc_path_pixel_points(double scale, const arc_vertex* arcs, int32_t count, geo_point* out);
// The same, appended to a vector that grows only by what the arcs yield.
void arc_path_pixel_points(double scale, const arc_vertex* arcs, int32_t count, std::vector<geo_point>& out);

// Turns points about the origin, counter-clockwise [degrees].
void rotate_point_array(geo_point* points, int32_t count, double angle);

}  // namespace dova::paint
