#pragma once

#include <cstdint>
#include <span>

#include "geometry/shape_list.h"
#include "model/gbr_item.h"

namespace dova::boardcore {

// Items as polygon-operation input. The shapes of the item at index i of
// the list carry the tag i + 1 when it is dark and -(i + 1) when it is
// clear, so the sign takes the polarity into every polygon operation and
// the magnitude finds the item again. An item without geometry (a text, a
// trace without shape) still adds one empty entry with its tag; a flash
// adds its aperture's outline placed at its position and angle (nothing
// without aperture).
//
// Conversion marks: every call counts its output shapes from 1; an
// aperture whose convert_mark is 0 takes the count at its first flash's
// first shape. Callers that read the marks reset them to 0 first.
void items_to_shapes(std::span<const item_ptr> items, Tbase_shapeEx& out);
void items_to_shapes(std::span<gbr_item* const> items, Tbase_shapeEx& out);
// The same, flashes giving their aperture's measuring shapes.
void items_to_measure_shapes(std::span<const item_ptr> items, Tbase_shapeEx& out);
void items_to_measure_shapes(std::span<gbr_item* const> items, Tbase_shapeEx& out);
// Only the items whose cached box is wider or taller than size; the ids
// still count every item of the list.
void large_items_to_shapes(std::span<const item_ptr> items, Tbase_shapeEx& out, double size);
void large_items_to_shapes(std::span<gbr_item* const> items, Tbase_shapeEx& out, double size);
// One item's shapes with the given tag; no conversion mark.
void item_to_shapes_tagged(int32_t tag, gbr_item& item, Tbase_shapeEx& out);

}  // namespace dova::boardcore
