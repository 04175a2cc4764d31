#pragma once

#include <cstdint>

#include "draw_object.h"

namespace dova::paint {

// n logical points, each moved by pos, as int32 canvas pixels: out receives
// x, y pairs (2n values), each to_pixel_int(to_pixels(...)) of its point,
// the same values as that two-step route through doubles gives, computed in
// one pass with both coordinates of a point at once.
void to_pixel_ints(const view_transform& v, const geo_point& pos, const geo_point* src, int32_t n, int32_t* out);

// Room for n int32 pairs and a few behind them (fills close a ring by
// writing its first point after the last).
int32_t* grow_ints(point_buffer& buffer, int32_t n);

}  // namespace dova::paint
