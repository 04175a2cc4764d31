// Edits of selected traces: arcs fitted into polylines on the layer that
// takes them first, and the names of the first layer's traces emptied.
#include <algorithm>
#include <vector>

#include "document/work/pcb_work.h"
#include "model/gbr_item_trace.h"

namespace dova::boardcore {

namespace {

// The net-object work layer, then the pad layers, are where arcs are
// fitted first; each kind's last layer counts.
constexpr uint32_t arc_fit_kinds[] = {layer_kind_net_objects, layer_kind_pads, layer_kind_ready_pads};

// The layers in the order arcs are fitted: the last layer of each of those
// kinds, then every other layer in list order.
std::vector<layer_ptr> arc_fit_order(const std::vector<layer_ptr>& layers) {
    std::vector<layer_ptr> first;
    for (const uint32_t kind : arc_fit_kinds)
        for (auto it = layers.rbegin(); it != layers.rend(); ++it)
            if ((*it)->kind == kind) {
                first.push_back(*it);
                break;
            }
    std::vector<layer_ptr> order = first;
    for (const layer_ptr& l : layers)
        if (std::find(first.begin(), first.end(), l) == first.end()) order.push_back(l);
    return order;
}

}  // namespace

int32_t pcb_work::fit_arcs_by_priority() {
    for (const layer_ptr& l : arc_fit_order(layers)) {
        item_list removed, added;
        if (l->fit_arcs_in_selected(removed, added) == 0) continue;
        l->note_items_edited();
        edit_step* step = history.begin_step();
        step->changes.push_back(edit_change::taken_out(l, std::move(removed)));
        step->changes.push_back(edit_change::added(l, std::move(added)));
        break;
    }
    return 0;
}

void pcb_work::clear_trace_attributes() {
    if (layers.size() < 2) return;
    std::vector<gbr_item*> chosen;
    layers.front()->collect_selected_items(chosen);
    for (gbr_item* item : chosen) {
        auto* trace = dynamic_cast<gbr_item_trace*>(item);
        if (!trace || trace->name().empty()) continue;
        trace->set_name({});
        // Not undoable, but saved with the project.
        modified = 1;
    }
}

}  // namespace dova::boardcore
