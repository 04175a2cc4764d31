#pragma once

#include <cstdint>

#include "common/raster_canvas.h"

namespace dova::raster {

// fill_polygon for a ring of four points, the shape of every turned
// rectangular pad, drawn by the thousand at a few pixels each: the same
// pixels as the general road (outline when thin, else one span per row
// between the two crossing edges, then the horizontal edges), with the ring
// read once and the four edges set up together; a ring within 3 x 3 pixels
// of the canvas is one look-up in a table made on first use. False, having drawn
// nothing, for a ring crossed four times on some row (a bow tie, a dart)
// and for one whose spans cover more than a few dozen rows of the canvas;
// the caller fills those.
//
// p holds 5 int32 pairs (the fifth receives a copy of the first).
bool fill_quad(raster_canvas& t, int32_t* p) noexcept;

}  // namespace dova::raster
