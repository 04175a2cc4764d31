// The selection moved, copied, turned and mirrored, and copied or moved
// into a layer, each as one undo step of the document. Items changed in
// place are first replaced by exact copies, and the change (op 50 to 53,
// with its offset, centre or angle) keeps both, so undo gives back the very
// items, bit for bit, and redo the changed ones.
#include <cmath>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "document/history/action_recording.h"
#include "document/work/work_transforms.h"
#include "document/work/pcb_work.h"
#include "model/gbr_dcode_table.h"
#include "model/item_batch.h"
#include "model/item_shapes.h"
#include "model/shape_traces.h"
#include "model/sublayer_edit_p.h"

namespace dova::boardcore {

namespace {

bool finite(geo_point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Points each entry of list that names an item of from (given in item
// order) at its partner in to. A list in the same order as the items (a
// whole layer selected, a drag) is walked alongside them; any other entry
// is looked up.
void follow_copies(std::vector<gbr_item*>& list, std::span<const item_ptr> from, std::span<const item_ptr> to) {
    std::unordered_map<const gbr_item*, gbr_item*> copy_of;
    size_t next = 0;
    for (gbr_item*& p : list) {
        if (next < from.size() && p == from[next].get()) {
            p = to[next++].get();
            continue;
        }
        if (copy_of.empty()) {
            copy_of.reserve(from.size());
            for (size_t k = 0; k < from.size(); ++k) copy_of.emplace(from[k].get(), to[k].get());
        }
        if (auto it = copy_of.find(p); it != copy_of.end()) p = it->second;
    }
}

// Each selected item of the layer (marks refreshed) gives its place, and
// its place in the selection, to an exact copy; the items that stood there
// and their copies, in sub-layer and item order.
void copy_selection_in_place(gbr_layer& l, item_batch& maker, item_list& before, item_list& after) {
    for (const auto& sub : l.sublayers) {
        if (sub->selected.empty()) continue;
        const size_t first = before.size();
        for (item_ptr& item : sub->items) {
            if (!item->selected_mark) continue;
            // Handed on, not shared: no count changes but the copy's own.
            after.push_back(exact_copy(*item, maker));
            before.push_back(std::exchange(item, after.back()));
        }
        const std::span<const item_ptr> from(before.data() + first, before.size() - first);
        const std::span<const item_ptr> to(after.data() + first, after.size() - first);
        follow_copies(sub->selected, from, to);
        follow_copies(sub->highlighted, from, to);
        // Other items stand in the list now: kept draw records still point
        // into the items they replaced, which the history may let go.
        if (!from.empty()) sub->bounds.note_list_change();
    }
}

bool has_selection(const gbr_layer& l) {
    if (!l.visible || !l.editable) return false;
    for (const auto& sub : l.sublayers)
        if (!sub->selected.empty()) return true;
    return false;
}

}  // namespace

item_ptr exact_copy(const gbr_item& item) { return exact_copy(item, item_batch::heap()); }

item_ptr exact_copy(const gbr_item& item, item_batch& maker) {
    // The copy's bounds are the item's: none are computed for it.
    item_ptr copy = item.clone_unbounded_in(maker);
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
bool pcb_work::change_selection_in_place(const edit_change& record, Change change) {
    action_recording recording(*this);
    // Every layer's selection is taken off the picture before any is
    // changed and drawn again after all are. A wholly selected sub-layer is
    // taken off through its kept draw records, current when nothing changed
    // since the last draw (of the board or of the last such edit), and
    // drawn again through records made once, which the next draw uses; a
    // selection changed layer by layer would note every item before the
    // next layer's turn and leave its records to be gathered twice.
    std::vector<layer_ptr> changing;
    for (const layer_ptr& l : layers) {
        const bool selected = has_selection(*l);
        l->refresh_selection_marks();
        if (!selected) continue;
        l->draw_marked_items(draw_obj, erase_colour);
        changing.push_back(l);
    }
    // The copies of one change are made together (a whole board's share
    // large pages).
    size_t selected = 0;
    for (const layer_ptr& l : changing)
        for (const auto& sub : l->sublayers) selected += sub->selected.size();
    item_batch maker(selected);
    edit_step changes;
    for (const layer_ptr& l : changing) {
        item_list before, after;
        copy_selection_in_place(*l, maker, before, after);
        // The copies are the layer's selection now, in its order.
        change(*l, std::span<const item_ptr>(after));
        if (before.empty()) continue;
        edit_change c = record;
        c.layer = l;
        c.items = std::move(before);
        c.replacements = std::move(after);
        changes.changes.push_back(std::move(c));
    }
    for (const layer_ptr& l : changing) {
        l->draw_marked_items(draw_obj, selection_colour);
        l->note_items_edited();
    }
    if (changes.changes.empty()) return false;
    *history.begin_step() = std::move(changes);
    return true;
}

bool pcb_work::move_selected(geo_point offset) {
    if (!finite(offset)) return false;
    change_selection_in_place(edit_change::moved(nullptr, {}, offset),
                              [&](gbr_layer& l, std::span<const item_ptr> items) { l.move_items(offset, items); });
    return true;
}

bool pcb_work::rotate_selected(geo_point centre, double angle) {
    if (!finite(centre) || !std::isfinite(angle)) return false;
    change_selection_in_place(edit_change::rotated(nullptr, {}, centre, angle),
                              [&](gbr_layer& l, std::span<const item_ptr> items) {
                                  l.rotate_items(centre, angle, items);
                              });
    return true;
}

bool pcb_work::mirror_selected(geo_point centre, int32_t direction) {
    if (!finite(centre)) return false;
    change_selection_in_place(edit_change::mirrored(nullptr, {}, centre, mirror_negates_x(direction)),
                              [&](gbr_layer& l, std::span<const item_ptr> items) {
                                  l.mirror_items(centre, direction, items);
                              });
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

namespace {

// One active layer's selected items, in item order: one group of a copy or
// move into a layer.
struct layer_selection {
    layer_ptr layer;
    std::vector<gbr_item*> items;
};

// The groups of every active layer, the target included; other layers keep
// their selections untouched (a locked layer's selection is not copied,
// moved or emptied).
std::vector<layer_selection> active_selections(const pcb_work& w) {
    std::vector<layer_selection> out;
    for (const layer_ptr& l : w.layers) {
        if (!has_selection(*l)) continue;
        layer_selection s{l, {}};
        l->collect_selected_items(s.items);
        if (!s.items.empty()) out.push_back(std::move(s));
    }
    return out;
}

// The first two layers (the pad layers) take shapes, not items: the groups
// arrive as traces of their outlines, apertures left behind.
bool takes_traces(int32_t index) { return index == 0 || index == 1; }

// Copies of the group's items whose apertures live in the target's table:
// on the same table exact copies (tags kept), else clones re-homed there.
item_list copies_for(const gbr_layer& target, const layer_selection& group) {
    item_list copies;
    const bool same_table = group.layer->dcode_table == target.dcode_table;
    for (const gbr_item* item : group.items) {
        item_ptr copy = same_table ? exact_copy(*item) : clone_for_table(*item, target.dcode_table);
        if (!copy) continue;
        copy->selected_mark = 0;
        copies.push_back(std::move(copy));
    }
    return copies;
}

// Traces of the groups' outlines, all groups in one list.
item_list traces_of(std::span<const layer_selection> groups) {
    Tbase_shapeEx outline;
    for (const layer_selection& g : groups) items_to_shapes(std::span<gbr_item* const>(g.items), outline);
    item_list traces;
    take_shapes_as_traces(outline, traces);
    return traces;
}

// The groups' copies or traces added to the layer at index (valid),
// recorded in changes.
void add_groups_to_layer(pcb_work& w, int32_t index, std::span<const layer_selection> groups, edit_step& changes) {
    const layer_ptr& target = w.layers[static_cast<size_t>(index)];
    const auto arrive = [&](item_list items) {
        if (items.empty()) return;
        target->first_sublayer().add_items_drawn(w.draw_obj, items, target->colour, target->colour2);
        changes.changes.push_back(added_at(target, std::move(items)));
    };
    if (takes_traces(index)) {
        arrive(traces_of(groups));
    } else {
        for (const layer_selection& g : groups) arrive(copies_for(*target, g));
    }
    target->note_items_edited();
}

}  // namespace

bool pcb_work::copy_selection_into_layer(int32_t index) {
    if (!layer(index)) return false;
    action_recording recording(*this);
    edit_step changes;
    add_groups_to_layer(*this, index, active_selections(*this), changes);
    if (changes.changes.empty()) return false;
    *history.begin_step() = std::move(changes);
    return true;
}

bool pcb_work::move_selection_into_layer(int32_t index) {
    if (!layer(index)) return false;
    action_recording recording(*this);
    edit_step changes;
    // Every group leaves before any arrives, so that what arrives in a
    // layer is never taken for its own selection. The groups' pointers
    // stay valid: the op-1 changes keep the items alive.
    const std::vector<layer_selection> groups = active_selections(*this);
    for (const layer_selection& g : groups) {
        const std::unordered_set<const gbr_item*> chosen(g.items.begin(), g.items.end());
        item_list leaving;
        for (const auto& sub : g.layer->sublayers)
            for (const item_ptr& owned : sub->items)
                if (chosen.contains(owned.get())) leaving.push_back(owned);
        changes.changes.push_back(taken_out_from(g.layer, leaving));
        g.layer->remove_items(draw_obj, leaving);
        g.layer->note_items_edited();
    }
    add_groups_to_layer(*this, index, groups, changes);
    if (changes.changes.empty()) return false;
    *history.begin_step() = std::move(changes);
    return true;
}

}  // namespace dova::boardcore
