#pragma once

#include <cstdint>
#include <memory>

#include "geometry/shape_list.h"
#include "model/gbr_item.h"
#include "model/gbr_item_trace.h"

namespace dova::boardcore {

// Outlines back into items: one trace per shape list entry, by one rule.
// The trace of entry k has no aperture, D-code number 0, tag 0, group 0
// and contour index -1, holds the entry's shape, and has its bounds
// computed. It is dark when the list has no id for entry k (fewer ids than
// shapes) or the id is positive, clear otherwise.

// The trace of entry k, taking over its shape: the entry is left empty
// (type 0), so clearing the list frees nothing the trace holds.
std::shared_ptr<gbr_item_trace> take_shape_as_trace(Tbase_shapeEx& list, int32_t k);

// Appends one trace per entry to out, in list order, each holding a copy
// of the entry's shape moved by offset [in]; entries other than types 3 to
// 11 (points, empty entries) give traces with an empty shape. The list is
// not changed.
void shapes_to_traces(const Tbase_shapeEx& list, item_list& out, geo_point offset = {0.0, 0.0});
// The same, taking the shapes over (entries left empty).
void take_shapes_as_traces(Tbase_shapeEx& list, item_list& out);

}  // namespace dova::boardcore
