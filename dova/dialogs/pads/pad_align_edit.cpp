/*
 * Splits the placement layers into a top and a bottom list and turns typed lengths into steps in
 * inches. Each list keeps a name and its board layer at the same index, so LayerOf can map a
 * combo's selection back.
 */
#include "dialogs/pads/pad_align_edit.h"

void pad_align_edit::Fill(const std::vector<pad_tool_links::layer_row>& layers) {
    top = {};
    bottom = {};
    for (std::size_t i = 0; i < layers.size(); ++i) {
        combo_list* list = layers[i].kind == placement_top_kind      ? &top
                           : layers[i].kind == placement_bottom_kind ? &bottom
                                                                     : nullptr;
        if (list == nullptr) continue;
        list->names.push_back(layers[i].name);
        list->layers.push_back(static_cast<int32_t>(i));
    }
}

int32_t pad_align_edit::LayerOf(const combo_list& list, int selected) {
    if (selected < 0 || static_cast<std::size_t>(selected) >= list.layers.size()) return -1;
    return list.layers[static_cast<std::size_t>(selected)];
}

// At 25.4 display units per inch a typed 2.54 becomes 0.1 inch; f must not be 0.
pad_align_step pad_align_edit::Shift(double dx, double dy, double f) { return {align_shift, {dx / f, dy / f}}; }

pad_align_step pad_align_edit::Align(geo_point pads, geo_point placement, double f) {
    return Shift(pads.x - placement.x, pads.y - placement.y, f);
}
