#pragma once

#include <cstdint>

#include "common/raster_canvas.h"

namespace dova::raster {

// Scan-line fill of one polygon of n int32 pairs into t. Every array must
// hold n + 1 points: the fill stores a copy of the first point behind the
// last. Rows crossed at most twice are painted at once; when a row is
// crossed three times or more the whole polygon is filled by the even-odd
// rule, its spans kept by the calling thread's own store, so any number of
// threads may fill into one canvas at once.
void fill_polygon(raster_canvas& t, int32_t* p, int64_t n) noexcept;

// The polygons of a set filled together (rings inside rings become holes).
// Polygons with no points, or a null array, are passed over.
void fill_polygon_set(raster_canvas& t, int32_t* const* polygons, const int32_t* counts,
                      int64_t polygon_count) noexcept;

}  // namespace dova::raster
