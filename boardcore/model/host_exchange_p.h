#pragma once

#include <cstdint>

#include "common/geo_types.h"
#include "document/history/edit_change.h"
#include "model/gbr_layer.h"

namespace dova::boardcore {

// Shared steps of the layer operations that exchange shapes with the host.

// Appends an op-1 (taken out) or op-2 (added) change of the items naming
// the layer (no layer when it is not held by a shared pointer).
// The items are copied, or moved in by a caller that is done with them.
inline void record_layer_change(edit_step& step, gbr_layer& layer, int32_t op, item_list items) {
    std::shared_ptr<gbr_layer> self = layer.weak_from_this().lock();
    step.changes.push_back(op == edit_op_taken_out ? edit_change::taken_out(std::move(self), std::move(items))
                                                   : edit_change::added(std::move(self), std::move(items)));
}

inline void draw_items(gbr_layer::draw_handle o, const item_list& items, uint32_t colour, uint32_t colour2) {
    if (!o) return;
    for (const item_ptr& item : items) item->draw(o, colour, colour2);
}

inline geo_point box_centre(const geo_rect& box) { return {(box.x1 + box.x2) / 2.0, (box.y1 + box.y2) / 2.0}; }

}  // namespace dova::boardcore
