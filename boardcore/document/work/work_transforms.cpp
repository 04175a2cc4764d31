// The selection moved, copied, turned and mirrored, and copied or moved
// into another layer, each as one undo step of the document. Items changed
// in place are first replaced by exact copies (edit_op_replaced), so undo
// gives back the very items, bit for bit, and redo the changed ones.
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "document/history/action_recording.h"
#include "document/work/work_transforms.h"
#include "document/work/pcb_work.h"
#include "model/gbr_dcode_table.h"
#include "model/sublayer_edit_p.h"

namespace dova::boardcore {

namespace {

bool finite(geo_point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Each selected item of the layer (visible and editable; others lose their
// selection) gives its place, and its place in the selection, to an exact
// copy; the items that stood there and their copies, in sub-layer and item
// order.
void copy_selection_in_place(gbr_layer& l, item_list& before, item_list& after) {
    l.refresh_selection_marks();
    for (const auto& sub : l.sublayers) {
        if (sub->selected.empty()) continue;
        std::unordered_map<const gbr_item*, gbr_item*> copy_of;
        for (item_ptr& item : sub->items) {
            if (!item->selected_mark) continue;
            item_ptr copy = exact_copy(*item);
            copy_of.emplace(item.get(), copy.get());
            before.push_back(item);
            after.push_back(copy);
            item = std::move(copy);
        }
        for (gbr_item*& p : sub->selected)
            if (auto it = copy_of.find(p); it != copy_of.end()) p = it->second;
        for (gbr_item*& p : sub->highlighted)
            if (auto it = copy_of.find(p); it != copy_of.end()) p = it->second;
    }
}

bool has_selection(const gbr_layer& l) {
    if (!l.visible || !l.editable) return false;
    for (const auto& sub : l.sublayers)
        if (!sub->selected.empty()) return true;
    return false;
}

}  // namespace

item_ptr exact_copy(const gbr_item& item) {
    item_ptr copy = item.clone();
    copy->tag = item.tag;
    copy->contour_index = item.contour_index;
    copy->selected_mark = item.selected_mark;
    copy->mark = item.mark;
    copy->bounds = item.bounds;
    return copy;
}

item_ptr copy_in_place(gbr_layer& layer, const gbr_item* item, item_ptr* original) {
    for (const auto& sub : layer.sublayers) {
        for (item_ptr& slot : sub->items) {
            if (slot.get() != item) continue;
            item_ptr copy = exact_copy(*item);
            if (original) *original = slot;
            slot = copy;
            for (auto* list : {&sub->selected, &sub->highlighted})
                for (gbr_item*& p : *list)
                    if (p == item) p = copy.get();
            // Another item at that place: the kept draw records follow.
            sub->bounds = geo_rect_empty;
            return copy;
        }
    }
    return nullptr;
}

template <class Change>
bool pcb_work::change_selection_in_place(Change change) {
    action_recording recording(*this);
    edit_step changes;
    for (const layer_ptr& l : layers) {
        if (!has_selection(*l)) {
            l->refresh_selection_marks();
            continue;
        }
        item_list before, after;
        copy_selection_in_place(*l, before, after);
        item_list out;
        change(*l, out);
        l->note_items_edited();
        if (!before.empty()) changes.changes.push_back(edit_change::replaced(l, std::move(before), std::move(after)));
    }
    if (changes.changes.empty()) return false;
    *history.begin_step() = std::move(changes);
    return true;
}

bool pcb_work::move_selected(geo_point offset) {
    if (!finite(offset)) return false;
    change_selection_in_place([&](gbr_layer& l, item_list& out) { l.move_selected(draw_obj, offset, out); });
    return true;
}

bool pcb_work::rotate_selected(geo_point centre, double angle) {
    if (!finite(centre) || !std::isfinite(angle)) return false;
    change_selection_in_place(
        [&](gbr_layer& l, item_list& out) { l.rotate_selected(draw_obj, centre, angle, out); });
    return true;
}

bool pcb_work::mirror_selected(geo_point centre, int32_t direction) {
    if (!finite(centre)) return false;
    change_selection_in_place(
        [&](gbr_layer& l, item_list& out) { l.mirror_selected(draw_obj, centre, direction, out); });
    return true;
}

bool pcb_work::copy_selected(geo_point offset) {
    if (!finite(offset)) return false;
    action_recording recording(*this);
    edit_step changes;
    for (const layer_ptr& l : layers) {
        item_list copies;
        if (has_selection(*l)) l->copy_selected(draw_obj, offset, copies);
        if (copies.empty()) continue;
        l->note_items_edited();
        changes.changes.push_back(added_at(l, std::move(copies)));
    }
    if (!changes.changes.empty()) *history.begin_step() = std::move(changes);
    return true;
}

// The selected items of the visible layers other than the target, each
// layer's in item order.
namespace {

struct layer_selection {
    layer_ptr layer;
    std::vector<gbr_item*> items;
};

std::vector<layer_selection> selections_outside(const pcb_work& w, const gbr_layer* target) {
    std::vector<layer_selection> out;
    for (const layer_ptr& l : w.layers) {
        if (l.get() == target || !has_selection(*l)) continue;
        layer_selection s{l, {}};
        l->collect_selected_items(s.items);
        if (!s.items.empty()) out.push_back(std::move(s));
    }
    return out;
}

// Copies of the items whose apertures live in the target's table, appended
// to its first sub-layer (drawn in its colours).
item_list add_copies(gbr_layer& target, gbr_layer::draw_handle o, std::span<gbr_item* const> items) {
    item_list copies;
    for (const gbr_item* item : items)
        if (item_ptr copy = clone_for_table(*item, target.dcode_table)) copies.push_back(std::move(copy));
    if (!copies.empty()) target.first_sublayer().add_items_drawn(o, copies, target.colour, target.colour2);
    return copies;
}

}  // namespace

bool pcb_work::copy_selection_into_layer(int32_t index) {
    const layer_ptr target = layer(index) ? layers[static_cast<size_t>(index)] : nullptr;
    if (!target) return false;
    action_recording recording(*this);
    edit_step changes;
    for (const layer_selection& s : selections_outside(*this, target.get())) {
        item_list copies = add_copies(*target, draw_obj, s.items);
        if (!copies.empty()) changes.changes.push_back(added_at(target, std::move(copies)));
    }
    target->note_items_edited();
    if (changes.changes.empty()) return false;
    *history.begin_step() = std::move(changes);
    return true;
}

bool pcb_work::move_selection_into_layer(int32_t index) {
    const layer_ptr target = layer(index) ? layers[static_cast<size_t>(index)] : nullptr;
    if (!target) return false;
    action_recording recording(*this);
    edit_step changes;
    for (const layer_selection& s : selections_outside(*this, target.get())) {
        const std::unordered_set<const gbr_item*> chosen(s.items.begin(), s.items.end());
        item_list leaving;
        for (const auto& sub : s.layer->sublayers)
            for (const item_ptr& owned : sub->items)
                if (chosen.contains(owned.get())) leaving.push_back(owned);
        // Items keep their apertures only within one table; into another
        // they go as copies re-homed there.
        item_list arriving;
        if (target->dcode_table == s.layer->dcode_table) {
            arriving = leaving;
        } else {
            for (const item_ptr& item : leaving)
                if (item_ptr copy = clone_for_table(*item, target->dcode_table)) arriving.push_back(std::move(copy));
        }
        changes.changes.push_back(taken_out_from(s.layer, leaving));
        s.layer->remove_items(draw_obj, leaving);
        s.layer->note_items_edited();
        if (arriving.empty()) continue;
        target->first_sublayer().add_items_drawn(draw_obj, arriving, target->colour, target->colour2);
        changes.changes.push_back(added_at(target, std::move(arriving)));
    }
    target->note_items_edited();
    if (changes.changes.empty()) return false;
    *history.begin_step() = std::move(changes);
    return true;
}

}  // namespace dova::boardcore
