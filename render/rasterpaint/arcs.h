#pragma once

#include <cstdint>

#include "common/raster_canvas.h"

namespace dova::raster {

// One-pixel arc of the record (nothing for a plain vertex), clipped.
void draw_arc_pixels(raster_canvas& c, const raster_arc& a) noexcept;
// One-pixel path of arcs and straight lines; closed joins the last point
// back to the first.
void draw_arc_path(raster_canvas& c, const raster_arc* a, int64_t n, bool closed) noexcept;
// Outline of a wide arc: the inner and outer edge arcs and a whole circle
// of the half width about each end of the centre line.
void outline_wide_arc(raster_canvas& c, const raster_arc& a) noexcept;
// The band of a wide arc with round ends, filled into t.
void fill_wide_arc(raster_canvas& t, const raster_arc& a) noexcept;
// A closed path of straight and arc edges filled into t by the even-odd
// rule, its spans kept by the calling thread's own store, so any number of
// threads may fill into one canvas at once.
void fill_arc_polygon(raster_canvas& t, const raster_arc* a, int64_t n) noexcept;

}  // namespace dova::raster
