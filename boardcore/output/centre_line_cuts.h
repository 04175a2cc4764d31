#pragma once

#include "common/boardpaint_api.h"
#include "geometry/shape_list.h"

namespace dova::boardcore {

// Cutting a pad area into pieces along its centre lines: the area is
// rastered through boardpaint and handed with its shapes to polycalc's
// centre-line cutter, which derives the raster's pixel size and origin from
// the shapes' bounds by the rule below, so both sides must keep to it.

// Pixel size [in] of the raster of a box w x h [in]: the box covers about
// 204800 pixels. The canvas adds raster_margin_pixels on every side and one
// more column and row, and the raster's logical rectangle starts that many
// pixels left of and below the box.
inline constexpr double raster_cell_factor = 4.8828125e-6;  // 1 / 204800
inline constexpr int32_t raster_margin_pixels = 5;
inline constexpr int32_t raster_extra_pixels = 11;  // both margins and one more
inline constexpr uint32_t raster_inside_colour = 255;  // palette index 2 on a cleared canvas
inline constexpr uint32_t raster_outside_colour = 0;   // the background: index 0

// Paints each shape of the outline filled, in raster_inside_colour when its
// tag is positive or it has none, else in raster_outside_colour; later
// shapes paint over earlier ones. The shapes are not changed.
void draw_into_raster(const Tbase_shapeEx& outline, boardpaint_api::draw_handle o);

// Appends to pieces the pieces of the outline's area cut along its centre
// lines into lengths of about distance [in] with cuts gap [in] wide, each
// with its polycalc tag (outer contours positive, holes negative). The
// outline loses duplicate shapes and shapes polycalc cannot take. False,
// pieces untouched, when the outline's box has no area, boardpaint or
// polycalc is missing, or the raster or the cut could not be made.
bool cut_along_centre_lines(Tbase_shapeEx& outline, Tbase_shapeEx& pieces, double distance, double gap);

}  // namespace dova::boardcore
