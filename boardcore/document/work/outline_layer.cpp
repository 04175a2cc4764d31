// The outline layer: where another project's drawing or a file read "to the
// outline" lands, replacing what was there.
#include "document/work/pcb_work.h"

namespace dova::boardcore {

namespace {
gbr_layer* first_of_kind(const pcb_work& w, uint32_t kind) {
    for (const layer_ptr& l : w.layers)
        if (l->kind == kind) return l.get();
    return nullptr;
}
}  // namespace

int32_t pcb_work::add_to_outline_layer(std::span<gbr_item* const> items) {
    gbr_layer* outline = first_of_kind(*this, layer_kind_outline);
    if (!outline) {
        add_layer(outline_layer_name, static_cast<int32_t>(layer_kind_outline));
        outline = first_of_kind(*this, layer_kind_outline);
        if (!outline) return 0;
    }
    // Not recorded for undo: steps that named the old items keep them alive
    // (they hold shared pointers), so the history never sees a freed item.
    outline->clear();
    item_list copies;
    outline->add_item_copies(items, copies);
    return 1;
}

}  // namespace dova::boardcore
