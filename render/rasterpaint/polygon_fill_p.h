#pragma once

#include <cstdint>

#include "common/raster_canvas.h"

namespace dova::raster {

// fill_polygon without its fast paths (four-point rings, rings crossed
// twice per row, thin rings wholly on the canvas): every ring through the
// general crossing walk and the clipped line. The two must paint the same pixels; tests compare
// them.
void fill_polygon_general(raster_canvas& t, int32_t* p, int64_t n) noexcept;

}  // namespace dova::raster
