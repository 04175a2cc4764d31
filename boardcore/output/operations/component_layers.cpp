// Component layers: a CAD export's scattered layers gathered into new layers
// of the board, placed after the two pad layers.
#include <algorithm>
#include <vector>

#include "document/work/pcb_work.h"

namespace dova::boardcore {

namespace {

// The two layers that keep the head of the list (the pad layers in the
// main mode).
constexpr size_t kept_head = 2;

bool listed(const std::vector<layer_ptr>& list, const layer_ptr& l) {
    return std::find(list.begin(), list.end(), l) != list.end();
}

}  // namespace

void pcb_work::make_component_layers(bool remove_old, std::span<const component_layer_spec> given) {
    // The host's list may change under a modeless dialog: work on a copy.
    const std::vector<component_layer_spec> specs(given.begin(), given.end());
    const std::vector<layer_ptr> old = layers;
    std::vector<layer_ptr> added;
    for (const component_layer_spec& spec : specs) {
        if (spec.source_count <= 0 || !spec.source_indices) continue;
        const int32_t index = add_layer(spec.name ? spec.name : "", spec.kind);
        if (index < 0) continue;
        const layer_ptr made = layers.back();
        if (spec.colour != 0) made->colour = made->colour2 = spec.colour;
        for (int32_t k = 0; k < spec.source_count; ++k) {
            const int32_t source = spec.source_indices[k];
            // Indices taken before the list changed may name no layer now.
            if (source < 0 || static_cast<size_t>(source) >= old.size()) continue;
            std::vector<gbr_item*> items;
            old[static_cast<size_t>(source)]->collect_items(items);
            item_list copies;
            made->add_item_copies(items, copies);
        }
        added.push_back(made);
    }
    if (added.empty()) return;

    const std::vector<layer_ptr> replaced(old.begin() + static_cast<std::ptrdiff_t>(std::min(kept_head, old.size())),
                                          old.end());
    std::vector<layer_ptr> order;
    order.reserve(layers.size());
    // The head: old layers 0 and 1, or the pad layers add_layer brought into
    // an empty list.
    for (const layer_ptr& l : layers)
        if (!listed(added, l) && !listed(replaced, l)) order.push_back(l);
    order.insert(order.end(), added.begin(), added.end());
    if (!remove_old) order.insert(order.end(), replaced.begin(), replaced.end());
    if (remove_old && !replaced.empty()) {
        // Steps of the history name the layers about to go.
        history.reset();
        for (const layer_ptr& l : replaced) l->clear();
    }
    layers = std::move(order);
    for (pcb_step& step : steps)
        if (step.layers == old) step.layers = layers;
    // The bill-of-materials records point into the flashes of the layers.
    if (remove_old) rebuild_bom_groups();
}

}  // namespace dova::boardcore
