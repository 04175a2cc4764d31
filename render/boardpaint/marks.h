#pragma once

#include <cstddef>
#include <cstdint>

#include "common/boardpaint_api.h"
#include "draw_object.h"
#include "stroke_font.h"

namespace dova::paint {

using ::markorg_item;

inline constexpr int32_t MARK_ITEM = 1;
inline constexpr int32_t ORIGIN_ITEM = 2;

// Draws a mark or origin in white with its label; the colour stays white
// and the draw mode is kept.
void draw_markorg(draw_object& o, const stroke_font& font, int32_t type, const markorg_item& item);
// Filled when draw_mode is 0, else outlined.
void draw_mark_circle(draw_object& o, double x, double y, double radius);
// A 17-pixel cross at the logical origin.
void draw_origin_cross(draw_object& o);
// A dot at every grid intersection over the canvas; nothing when a spacing
// is below 6 pixels.
void draw_grid_dots(draw_object& o, double sx, double sy);

}  // namespace dova::paint
