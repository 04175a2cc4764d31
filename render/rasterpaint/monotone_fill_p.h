#pragma once

#include <cstdint>

#include "common/raster_canvas.h"

namespace dova::raster {

// The fast path of the polygon fill for a ring whose rows rise along one
// side and fall along the other (every convex ring, and any ring crossed
// exactly twice per row): per row it walks the two edges that cross it and
// paints the span between their crossings, with no per-row store. The
// spans are those of the general fill; the ring's horizontal edges are the
// caller's. False, having drawn nothing, for any other ring.
//
// p holds n >= 3 int32 pairs; t the canvas the spans go to.
bool fill_monotone_ring(raster_canvas& t, const int32_t* p, int64_t n) noexcept;

}  // namespace dova::raster
