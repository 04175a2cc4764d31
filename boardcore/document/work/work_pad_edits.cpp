// Edits of selected pads and outlines at the document level: which layer
// an edit goes to, and the one edit step it is recorded in.
#include <cmath>
#include <unordered_map>
#include <utility>

#include "document/work/pcb_work.h"
#include "document/work/work_transforms.h"
#include "geometry/outline_edit.h"
#include "model/gbr_item_flash.h"

namespace dova::boardcore {

namespace {

// The pad alignment's types: mirror in x, in y, a quarter turn, a shift.
constexpr int32_t pad_align_mirror_x = 1;
constexpr int32_t pad_align_mirror_y = 2;
constexpr int32_t pad_align_turn = 3;
constexpr int32_t pad_align_shift = 4;

// Below this an offset or a corner radius [in] does nothing.
constexpr double least_edit_length = 1e-6;

bool active(const gbr_layer& l) { return l.visible != 0 && l.editable != 0; }

bool has_selection(const gbr_layer& l) {
    for (const auto& sub : l.sublayers)
        if (!sub->selected.empty()) return true;
    return false;
}

// Cuts go to the net-object work layer while it exists, else to the first.
layer_ptr cut_layer(const std::vector<layer_ptr>& layers) {
    for (const layer_ptr& l : layers)
        if (l->kind == layer_kind_net_objects) return l;
    return layers.empty() ? nullptr : layers.front();
}

// The pad tools' target: the last net-object layer; else layer 0, else
// layer 1, each only while active and holding a selection.
layer_ptr pad_change_layer(const std::vector<layer_ptr>& layers) {
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if ((*it)->kind == layer_kind_net_objects) return *it;
    for (size_t i = 0; i < 2 && i < layers.size(); ++i)
        if (active(*layers[i]) && has_selection(*layers[i])) return layers[i];
    return nullptr;
}

// The outline-edit tools' target: the last net-object layer, else layer 0
// while active.
layer_ptr outline_edit_layer(const std::vector<layer_ptr>& layers) {
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if ((*it)->kind == layer_kind_net_objects) return *it;
    if (!layers.empty() && active(*layers.front())) return layers.front();
    return nullptr;
}

// The host's outline-edit codes, the sub-layer edit type each runs, and
// where the edit area lies in the record (pair index from 0).
struct online_code {
    int32_t code;
    int32_t type;
    int32_t area_pair;
    bool pick;
};
constexpr online_code online_codes[] = {
    {21, 1, 3, true},  {22, 2, 3, false}, {31, 3, 3, true},  {32, 4, 3, false},
    {41, 5, 3, true},  {42, 6, 0, false}, {51, 7, 3, true},  {52, 8, 0, false},
};
constexpr int32_t online_delete_vertex = 11;
constexpr int32_t online_move_edge_pick = 41;
// A neighbour vertex of a picked edge exists when its x lies below this;
// the edit marks a missing one with x = 1e50.
constexpr double online_no_neighbour_from = 1e9;

void record_removed_and_added(edit_history& history, const layer_ptr& l, item_list removed, item_list added) {
    if (removed.empty() && added.empty()) return;
    edit_step* step = history.begin_step();
    if (!removed.empty()) step->changes.push_back(edit_change::taken_out(l, std::move(removed)));
    if (!added.empty()) step->changes.push_back(edit_change::added(l, std::move(added)));
}

}  // namespace

namespace {

// Runs one of the layer's cuts on the cut layer and records what it took
// out and the pieces it made as one step; 1 when pieces were made.
int32_t cut_and_record(const std::vector<layer_ptr>& layers, edit_history& history,
                       int32_t (gbr_layer::*cut)(item_list&, item_list&, double, double), double length,
                       double gap) {
    const layer_ptr l = cut_layer(layers);
    if (!l) return 0;
    item_list removed, added;
    ((*l).*cut)(removed, added, length, gap);
    // A cut of clear items makes no pieces but has still taken the
    // selection out: that is recorded too, so undo brings it back.
    const bool made = !added.empty();
    record_removed_and_added(history, l, std::move(removed), std::move(added));
    return made ? 1 : 0;
}

}  // namespace

int32_t pcb_work::cut_pads(double length, double gap) {
    return cut_and_record(layers, history, &gbr_layer::cut_selected_pads, length, gap);
}

int32_t pcb_work::cut_paths(double length, double gap) {
    return cut_and_record(layers, history, &gbr_layer::cut_selected_paths, length, gap);
}

void pcb_work::expand_selection(double width) {
    edit_step* step = history.begin_step();
    if (!(std::fabs(width) >= least_edit_length)) return;
    for (const layer_ptr& l : layers)
        if (active(*l)) l->offset_selected_outline(*step, width);
}

int32_t pcb_work::selection_corners_to_arcs(double radius) {
    edit_step* step = history.begin_step();
    if (!(std::fabs(radius) >= least_edit_length)) return 0;
    int32_t too_small = 0;
    for (const layer_ptr& l : layers)
        if (active(*l)) too_small += l->round_selected_corners(*step, radius);
    return too_small;
}

int32_t pcb_work::pad_change_to(int32_t mode, pad_change_request& request) {
    const layer_ptr l = pad_change_layer(layers);
    if (!l) return 0;
    if (mode == 1) return l->change_selected_pads(mode, request, *history.begin_step(), draw_obj);
    edit_step unrecorded;  // the query records nothing
    return l->change_selected_pads(mode, request, unrecorded, draw_obj);
}

void pcb_work::pad_multi_copy(std::span<const copy_placement> placements) {
    if (layers.empty()) return;
    const layer_ptr& first = layers.front();
    item_list copies;
    first->copy_selected_to_placements(placements, copies);
    if (copies.empty()) return;
    history.begin_step()->changes.push_back(edit_change::added(first, std::move(copies)));
}

void pcb_work::transform_pads(int32_t type, int32_t layer_a, int32_t layer_b, geo_point offset) {
    if (type < pad_align_mirror_x || type > pad_align_shift) return;
    // One layer named twice gives its flashes once: each moves once.
    std::vector<layer_ptr> chosen;
    for (int32_t index : {layer_a, layer_b})
        if (index >= 0 && index < layer_count() && (chosen.empty() || index != layer_a))
            chosen.push_back(layers[static_cast<size_t>(index)]);
    std::vector<gbr_item*> flashes;
    for (const layer_ptr& l : chosen) l->collect_flashes(flashes);
    geo_rect box = geo_rect_empty;
    items_bounds_release(flashes, box);
    const geo_point c{(box.x1 + box.x2) / 2.0, (box.y1 + box.y2) / 2.0};
    const auto moved_to = [&](geo_point p) -> geo_point {
        switch (type) {
        case pad_align_mirror_x: return {2.0 * c.x - p.x, p.y};
        case pad_align_mirror_y: return {p.x, 2.0 * c.y - p.y};
        case pad_align_turn: return {c.x - (p.y - c.y), c.y + (p.x - c.x)};
        default: return {p.x + offset.x, p.y + offset.y};
        }
    };
    // Each moved flash gives its place to a moved exact copy, recorded as
    // replaced: undo then puts back the very flashes, bit for bit, so a
    // wrong mirror or turn can be taken back. Nothing moved, nothing recorded.
    edit_step* step = nullptr;
    for (const layer_ptr& l : chosen) {
        edit_change::item_vector before, after;
        for (const auto& sub : l->sublayers) {
            std::unordered_map<const gbr_item*, gbr_item*> copy_of;
            for (item_ptr& slot : sub->items) {
                if (slot->kind() != item_kind_flash) continue;
                const geo_point p = static_cast<const gbr_item_flash&>(*slot).pos;
                const geo_point q = moved_to(p);
                if (q.x == p.x && q.y == p.y) continue;
                item_ptr copy = exact_copy(*slot);
                static_cast<gbr_item_flash&>(*copy).pos = q;
                copy->update_bounds();
                copy_of.emplace(slot.get(), copy.get());
                before.push_back(slot);
                after.push_back(copy);
                slot = std::move(copy);
            }
            if (copy_of.empty()) continue;
            for (auto* list : {&sub->selected, &sub->highlighted})
                for (gbr_item*& p : *list)
                    if (const auto it = copy_of.find(p); it != copy_of.end()) p = it->second;
            sub->bounds = geo_rect_empty;
        }
        if (before.empty()) continue;
        l->note_items_edited();
        if (!step) step = history.begin_step();
        step->changes.push_back(edit_change::replaced(l, std::move(before), std::move(after)));
    }
}

void pcb_work::array_copy_selected(int32_t type, double a, double b, double c, double d) {
    edit_step* step = nullptr;
    for (const layer_ptr& l : layers) {
        item_list copies;
        l->array_copy_selected(type, a, b, c, d, copies);
        if (copies.empty()) continue;
        if (!step) step = history.begin_step();
        step->changes.push_back(edit_change::added(l, std::move(copies)));
    }
}

int32_t pcb_work::pad_change_online(int32_t code, double* record) {
    if (layers.empty() || !record) return 0;
    const geo_point p{record[0], record[1]};
    const double tolerance = record[2];
    const layer_ptr target = outline_edit_layer(layers);
    if (!target) return 0;
    if (code == online_delete_vertex) {
        item_list removed, added;
        target->rebuild_traces_at_point(draw_obj, p, tolerance, removed, added);
        record_removed_and_added(history, target, std::move(removed), std::move(added));
        return 0;
    }
    for (const online_code& c : online_codes) {
        if (c.code != code) continue;
        double* area_at = record + 2 * c.area_pair;
        outline_edit_state area;
        for (size_t i = 0; i < std::size(area.p); ++i) area.p[i] = {area_at[2 * i], area_at[2 * i + 1]};
        item_list removed, added;
        const int32_t answered = target->preview_change_at_point(draw_obj, p, tolerance, c.type, area, removed, added);
        if (!c.pick) {
            const bool changed = !removed.empty() || !added.empty();
            record_removed_and_added(history, target, std::move(removed), std::move(added));
            return changed ? 1 : 0;
        }
        for (size_t i = 0; i < std::size(area.p); ++i) {
            area_at[2 * i] = area.p[i].x;
            area_at[2 * i + 1] = area.p[i].y;
        }
        if (answered <= 0) return 0;
        if (code != online_move_edge_pick) return 1;
        return 1 + (area.p[0].x < online_no_neighbour_from ? 2 : 0) + (area.p[3].x < online_no_neighbour_from ? 4 : 0);
    }
    return 0;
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
