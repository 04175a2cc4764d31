// Edits of selected pads and outlines at the document level: which layer
// an edit goes to, and the one edit step it is recorded in.
#include <cmath>
#include <utility>

#include "document/pcb_work.h"
#include "model/gbr_item_flash.h"

namespace dova::boardcore {

namespace {

// Below this an offset or a corner radius [in] does nothing.
constexpr double least_edit_length = 1e-6;

// Both flags must be non-zero: a layer that is hidden or locked against editing fails.
bool active(const gbr_layer& l) { return l.visible != 0 && l.editable != 0; }

// Looks only at the selection lists, not at the layer's visibility or editability, so it is paired
// with active() where those matter.
bool has_selection(const gbr_layer& l) {
    for (const auto& sub : l.sublayers)
        if (!sub->selected.empty()) return true;
    return false;
}

// Cuts go to the net-object work layer while it exists, else to the first.
layer_ptr cut_layer(const std::vector<layer_ptr>& layers) {
    // Searched front to back, whereas pad_change_layer searches from the back: with net-object
    // layers at 2 and 5, cuts go to 2 and the pad tools to 5.
    for (const layer_ptr& l : layers)
        if (l->kind == layer_kind_net_objects) return l;
    return layers.empty() ? nullptr : layers.front();
}

// The pad tools' target: the last net-object layer; else layer 0, else
// layer 1, each only while active and holding a selection.
layer_ptr pad_change_layer(const std::vector<layer_ptr>& layers) {
    // A net-object layer is taken as it is; the active and selection tests below apply to layers 0
    // and 1 only.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if ((*it)->kind == layer_kind_net_objects) return *it;
    for (size_t i = 0; i < 2 && i < layers.size(); ++i)
        if (active(*layers[i]) && has_selection(*layers[i])) return layers[i];
    return nullptr;
}

}  // namespace

// Returns 1 when a cut was recorded, else 0. The step is begun only once there are new items, so a
// cut that yields none leaves no step in the history.
int32_t pcb_work::cut_pads(double length, double gap) {
    const layer_ptr l = cut_layer(layers);
    if (!l) return 0;
    item_list removed, added;
    l->cut_selected_pads(removed, added, length, gap);
    if (added.empty()) return 0;
    edit_step* step = history.begin_step();
    // Removal and addition share one step, so a single undo reverts the whole cut.
    step->changes.push_back(edit_change::taken_out(l, std::move(removed)));
    step->changes.push_back(edit_change::added(l, std::move(added)));
    return 1;
}

int32_t pcb_work::cut_paths(double length, double gap) {
    const layer_ptr l = cut_layer(layers);
    if (!l) return 0;
    item_list removed, added;
    l->cut_selected_paths(removed, added, length, gap);
    if (added.empty()) return 0;
    edit_step* step = history.begin_step();
    step->changes.push_back(edit_change::taken_out(l, std::move(removed)));
    step->changes.push_back(edit_change::added(l, std::move(added)));
    return 1;
}

void pcb_work::expand_selection(double width) {
    edit_step* step = history.begin_step();
    // Written as a negated comparison so that a NaN width also returns here; the absolute value
    // lets negative widths through, e.g. -0.002 passes and 5e-7 does not.
    if (!(std::fabs(width) >= least_edit_length)) return;
    // Every active layer adds to the same step, which makes the edit one undo across layers.
    for (const layer_ptr& l : layers)
        if (active(*l)) l->offset_selected_outline(*step, width);
}

int32_t pcb_work::selection_corners_to_arcs(double radius) {
    edit_step* step = history.begin_step();
    if (!(std::fabs(radius) >= least_edit_length)) return 0;
    int32_t too_small = 0;
    // Layers report their own counts, and the caller gets the sum.
    for (const layer_ptr& l : layers)
        if (active(*l)) too_small += l->round_selected_corners(*step, radius);
    return too_small;
}

int32_t pcb_work::pad_change_to(int32_t mode, pad_change_request& request) {
    const layer_ptr l = pad_change_layer(layers);
    if (!l) return 0;
    // Only mode 1 writes into the history; any other mode fills a local step that is dropped on
    // return.
    if (mode == 1) return l->change_selected_pads(mode, request, *history.begin_step(), draw_obj);
    edit_step unrecorded;  // the query records nothing
    return l->change_selected_pads(mode, request, unrecorded, draw_obj);
}

void pcb_work::pad_multi_copy(std::span<const copy_placement> placements) {
    if (layers.empty()) return;
    const layer_ptr& first = layers.front();
    item_list copies;
    // Copies are made from, and recorded on, the front layer alone, whatever is selected
    // elsewhere.
    first->copy_selected_to_placements(placements, copies);
    if (copies.empty()) return;
    history.begin_step()->changes.push_back(edit_change::added(first, std::move(copies)));
}

void pcb_work::transform_pads(int32_t type, int32_t layer_a, int32_t layer_b, geo_point offset) {
    std::vector<gbr_item*> flashes;
    for (const int32_t index : {layer_a, layer_b})
        if (const gbr_layer* l = layer(index)) l->collect_flashes(flashes);
    geo_rect box = geo_rect_empty;
    // The bounds call gets its own copy of the list, so the loop below still has every flash
    // whatever the call does to its argument.
    std::vector<gbr_item*> for_bounds = flashes;
    items_bounds_release(for_bounds, box);
    // Fixed before any flash moves, so all of them turn or mirror about the same centre of their
    // joint box.
    const geo_point c{(box.x1 + box.x2) / 2.0, (box.y1 + box.y2) / 2.0};
    for (gbr_item* item : flashes) {
        auto* f = static_cast<gbr_item_flash*>(item);
        const geo_point p = f->pos;
        switch (type) {
        case 1: f->pos = {2.0 * c.x - p.x, p.y}; break;
        case 2: f->pos = {p.x, 2.0 * c.y - p.y}; break;
        // A quarter turn counter-clockwise: about (1, 1), a flash at (3, 1) goes to (1, 3).
        case 3: f->pos = {c.x - (p.y - c.y), c.y + (p.x - c.x)}; break;
        case 4: f->pos = {p.x + offset.x, p.y + offset.y}; break;
        // An unknown type goes on to the next flash, leaving position and bounds as they were.
        default: continue;
        }
        f->update_bounds();
    }
}

void pcb_work::array_copy_selected(int32_t type, double a, double b, double c, double d) {
    edit_step* step = nullptr;
    for (const layer_ptr& l : layers) {
        item_list copies;
        l->array_copy_selected(type, a, b, c, d, copies);
        if (copies.empty()) continue;
        // Begun at the first layer that yields copies and reused for later ones, so there is one
        // step at most and none without copies.
        if (!step) step = history.begin_step();
        step->changes.push_back(edit_change::added(l, std::move(copies)));
    }
}

void pcb_work::select_types(int32_t type) {
    if (type != 1 && type != 2) return;
    for (const layer_ptr& l : layers) {
        if (!active(*l)) continue;
        for (const auto& sub : l->sublayers) {
            if (type == 1)
                sub->select_chained_traces(draw_obj);
            else
                sub->select_touching_items(draw_obj);
        }
    }
}

}  // namespace dova::boardcore
