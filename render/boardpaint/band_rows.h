#pragma once

#include <cstdint>

#include "common/boardpaint_api.h"
#include "draw_object.h"

namespace dova::paint {

// Canvas rows lo..hi (both included) that a record may ink in any drawing
// mode, never fewer than it does: its shape's extent, pens and radii taken
// at the view's finest scale, and a few rows of slack for rounding. A
// shape that is not understood, or whose numbers are not finite, may ink
// every row (lo below 0, hi at or above the canvas height).
struct row_span {
    int32_t lo;
    int32_t hi;
};
row_span record_rows(const view_transform& v, const ints_item& item);

}  // namespace dova::paint
