#pragma once

#include "model/gbr_layer.h"

namespace dova::boardcore {

// A copy of the item that writes the same record and draws the same
// (clone() gives tag and marks 0).
item_ptr exact_copy(const gbr_item& item);
// The same made by the maker of a bulk operation (model/item_batch.h).
item_ptr exact_copy(const gbr_item& item, item_batch& maker);

// The item, wherever it stands in the layer, gives its place (and its
// place in the selection and highlight) to an exact copy, which is
// returned for the caller to change; null when the layer does not hold it.
// Recorded as edit_change::replaced, undo then gives back the very item.
item_ptr copy_in_place(gbr_layer& layer, const gbr_item* item, item_ptr* original);

}  // namespace dova::boardcore
