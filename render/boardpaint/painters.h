#pragma once

#include <cstdint>

#include "common/boardpaint_api.h"
#include "common/geo_types.h"
#include "common/shape_records.h"
#include "draw_object.h"

namespace dova::paint {

using ::ints_item;

// Painters of the calling thread; they share the object's `points` buffer,
// so they never run at the same time on one draw object.
// By draw_mode as draw_line_shape: 0 filled, 1 outline, any other value
// centre line (rectangles, circles and polygons have no thinner form and
// show their outlines).
void draw_flash_shape(draw_object& o, const shape_entry& e, const geo_point& position);
void draw_flash_shape_rotated(draw_object& o, const shape_entry& e, const geo_point& position, double angle);
// By draw_mode: 0 filled, 1 outline, any other value centre line.
void draw_line_shape(draw_object& o, const shape_entry& e);

// Job painters of the drawing workers; each uses only thread index t's buffer
// and scratch plane, so several run at once on one object.
void job_fill_at(draw_object& o, int32_t t, const shape_entry& e, const geo_point& position);
void job_outline_at(draw_object& o, int32_t t, const shape_entry& e, const geo_point& position);
void job_centreline_at(draw_object& o, int32_t t, const shape_entry& e, const geo_point& position);
void job_fill(draw_object& o, int32_t t, const shape_entry& e);
void job_outline(draw_object& o, int32_t t, const shape_entry& e);
void job_centreline(draw_object& o, int32_t t, const shape_entry& e);

// A stroked arc moved by a position, flattened at pixel size and drawn by
// the object's draw_mode; and the outline of its band with round end caps.
void draw_arc_at(const draw_object& o, const shape_arc& arc, const geo_point& position);
void draw_arc_outline_at(const draw_object& o, const shape_arc& arc, const geo_point& position);

}  // namespace dova::paint
