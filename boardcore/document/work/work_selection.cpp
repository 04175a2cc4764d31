// Selection over the document's layers: which layers take part and in what
// order, the cycling pick over stacked items, parts picked through their
// pins, test points, the counts the host reads back, and clearing.
#include <algorithm>
#include <cmath>

#include "document/bindings/boardpaint_binding.h"
#include "document/parts/pcb_package.h"
#include "document/work/pcb_work.h"
#include "document/work/settings.h"
#include "document/work/work_selection.h"
#include "geometry/plane.h"

namespace dova::boardcore {

// Turns clicks, rectangles and lines into selection state at three levels: item lists in the
// sub-layers, part indices in selected_parts, and flags on the test points. Layers are asked
// first, and parts are then reached by carrying the point or box into package coordinates and
// testing the items of their pins. Several methods index parts with entries of selected_parts
// unchecked, so code that removes or reorders parts must renumber or empty that list before
// calling in here. Items' mark field is scratch space and holds no value across calls. The
// variable below keeps the index of the latest part hit, and a miss leaves it unchanged.
int32_t last_hit_part = -1;

namespace {

// Parts are drawn in this colour when a pick selects them.
constexpr uint32_t part_pick_colour = 0xFFFFFFFF;

bool picks(const gbr_layer& l) { return l.visible != 0; }
// Counting, inverting and line selection ask for an editable layer as well, while picking and
// measuring need only a visible one.
bool takes_part(const gbr_layer& l) { return l.visible != 0 && l.editable != 0; }

// Part sides are 0 and 1; a part with another side value is never shown, so the picks that ask
// here pass it over.
bool side_shown(const pcb_work& w, int32_t side) {
    return (side == 0 && w.show_parts_side0) || (side == 1 && w.show_parts_side1);
}

// Whether an item of one of the part's pins contains the point, the point
// already in package coordinates.
bool pins_contain(const pcb_part& part, geo_point p) {
    // A part may have no package and a pin no pads; both count as not containing the point.
    if (!part.package) return false;
    for (const auto& pin : part.package->pins) {
        if (!pin->pads) continue;
        for (const item_ptr& item : pin->pads->items)
            if (item->contains_point(p)) return true;
    }
    return false;
}

// The board point in the part's frame: moved by minus its position, turned
// back by its angle and, for a mirrored part, x negated. The toggle path's
// test negates before it turns; the two orders differ only for parts that
// are both turned and mirrored.
geo_point into_part(const pcb_part& part, geo_point p, bool negate_first) {
    geo_point q{p.x - part.x, p.y - part.y};
    const bool mirrored = part.mirror == 1;
    if (negate_first && mirrored) q.x = -q.x;
    rotate_points(&q, 1, -part.angle);
    // Placing a part's pads on a board mirrors, turns, then moves them, so the way back is move,
    // turn, then negate. Turning by -a before negating equals negating first and turning by +a, so
    // the two orders lie 2a apart: opposite points at 90 degrees, the same point at 180.
    if (!negate_first && mirrored) q.x = -q.x;
    return q;
}

// The rectangle selection of the test points of the shown sides: with a
// mode of 0 or more the unselected ones become selected, with a negative
// mode the selected ones unselected; bit 18 picks those inside the box
// (borders included), otherwise those outside.
bool toggle_test_points(pcb_work& w, const geo_rect& box, int32_t mode) {
    const bool deselect = mode < 0;
    // A mode of 0 selects the unselected points outside the box, one with just bit 18 set selects
    // those inside, and -1, having all bits set, unselects the selected ones inside.
    const bool inside_wanted = (static_cast<uint32_t>(mode) & select_wanted_bit) != 0;
    // The box may be dragged from any corner, so its edges are put in order before the comparison.
    const double x1 = std::min(box.x1, box.x2), x2 = std::max(box.x1, box.x2);
    const double y1 = std::min(box.y1, box.y2), y2 = std::max(box.y1, box.y2);
    bool changed = false;
    for (test_point_record& r : w.test_point_records) {
        if (r.used == 0) continue;
        // Test points number their sides 1 and 2, unlike parts, which use 0 and 1.
        if (!((r.side == 1 && w.show_test_points_side1) || (r.side == 2 && w.show_test_points_side2))) continue;
        // Skips points already in the wanted state, so the result is true only when a flag really
        // flipped and a redraw is worthwhile.
        if ((r.selected == 1) != deselect) continue;
        const bool inside = r.x >= x1 && r.x <= x2 && r.y >= y1 && r.y <= y2;
        if (inside != inside_wanted) continue;
        r.selected = deselect ? 0 : 1;
        changed = true;
    }
    return changed;
}

// A layer's selection emptied, its items drawn again in the layer colours.
void deselect_drawn(gbr_layer& l, gbr_layer::draw_handle o) {
    // The items are gathered and drawn before the selection is emptied, since afterwards nothing
    // tells which ones need their layer colours back.
    std::vector<gbr_item*> items;
    for (const auto& sub : l.sublayers) items.insert(items.end(), sub->selected.begin(), sub->selected.end());
    draw_items_batched(o, items, l.colour, l.colour2);
    l.clear_selection();
}

// The layer's rectangle selection, drawn afterwards in batches: the items
// it selected in the selection colour, those it deselected in the layer
// colours. Scratch marks: 1 selected before, 2 after.
void select_in_rect_drawn(gbr_layer& l, gbr_layer::draw_handle o, const geo_rect& box, uint32_t word) {
    if (!l.editable) return;
    for (const auto& sub : l.sublayers) {
        // All marks are zeroed first, because other code leaves its own values in them and a stale
        // 1 or 2 would be read as a change of selection.
        for (const item_ptr& item : sub->items) item->mark = 0;
        for (gbr_item* item : sub->selected) item->mark = 1;
    }
    int32_t flashes = 0, traces = 0;
    // The null handle stands in for the drawing object, as the changed items are drawn below in
    // batches; the two counts are not used.
    l.select_in_rect(nullptr, box, word, flashes, traces);
    if (!o) return;
    std::vector<gbr_item*> added, dropped;
    for (const auto& sub : l.sublayers) {
        for (gbr_item* item : sub->selected) item->mark |= 2;
        for (const item_ptr& item : sub->items) {
            // After the OR a mark of 2 is newly selected, 1 was dropped, and 3 was selected before
            // and after and needs no drawing.
            if (item->mark == 2) added.push_back(item.get());
            if (item->mark == 1) dropped.push_back(item.get());
        }
    }
    // Dropped items go first, so that where they overlap newly selected ones the selection colour
    // stays on top.
    draw_items_batched(o, dropped, l.colour, l.colour2);
    draw_items_batched(o, added, selection_colour, selection_colour);
}

}  // namespace

// Ignores an index out of range and one already listed, which keeps the list valid and free of
// duplicates, in picking order.
void pcb_work::select_part(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(parts.size())) return;
    if (std::find(selected_parts.begin(), selected_parts.end(), index) == selected_parts.end())
        selected_parts.push_back(index);
}

// Every part under the point is highlighted, and the one with the highest index remains as
// last_hit_part. The parts do not enter selected_parts.
void pcb_work::hit_parts_at(geo_point p) {
    for (size_t i = 0; i < parts.size(); ++i) {
        pcb_part& part = parts[i];
        if (!pins_contain(part, into_part(part, p, true))) continue;
        if (draw_obj) part.draw_highlighted(draw_obj);
        last_hit_part = static_cast<int32_t>(i);
    }
}

// With toggle set, the first visible layer that takes the point ends the search, and parts are
// tried only if none did; a part hit still returns 0. Without it, all layers are visited and the
// result tells whether one of them picked something, whatever parts are selected besides.
int32_t pcb_work::select_at_point(geo_point p, int32_t* /*counts*/, int32_t& code, bool toggle) {
    if (toggle) {
        for (const layer_ptr& l : layers)
            if (picks(*l) && l->select_at_point(draw_obj, p, code, true) != 0) return 1;
        if (app_mode.load() == app_mode_main && show_parts_side0) hit_parts_at(p);
        return 0;
    }
    pick_cycle_state& cycle = pick_cycle;
    // Decided before any layer is asked, because code is passed on by reference and a layer may
    // change it.
    const bool special = code == pick_code_by_aperture || code == pick_code_no_pick;
    const bool main_mode = app_mode.load() == app_mode_main;
    // In the main mode these two codes grow the selection of the pad
    // layers and leave them out of the pick.
    const bool skip_pad_layers = main_mode && special;
    if (main_mode && code == pick_code_by_aperture) {
        if (gbr_layer* l1 = layer(1)) l1->select_similar();
        if (gbr_layer* l0 = layer(0)) l0->select_similar();
    } else if (main_mode && code == pick_code_no_pick) {
        if (gbr_layer* l1 = layer(1)) l1->select_same_group();
    }
    // One walk over the layers. It does not stop at the first pick, since the cycle state is
    // shared by the whole stack of items under the point.
    auto pass = [&](int32_t direction) {
        cycle.begin_pass(direction);
        int32_t picked = 0;
        for (size_t i = 0; i < layers.size(); ++i) {
            if (skip_pad_layers && i < 2) continue;
            gbr_layer& l = *layers[i];
            if (picks(l) && l.select_at_point(draw_obj, p, code, false) != 0) picked = 1;
        }
        return picked;
    };
    int32_t result = pass(1);
    if (!special) {
        // An ordinal below 1 means the forward pass picked nothing, so a second pass with
        // direction -1 runs and its result replaces the first. If that one picks nothing either,
        // last_picked keeps its old value.
        if (cycle.picked_ordinal < 1) {
            result = pass(-1);
            if (cycle.picked_ordinal >= 1) cycle.last_picked = cycle.picked_ordinal;
        } else {
            cycle.last_picked = cycle.picked_ordinal;
        }
    }
    if (show_parts_side0 || show_parts_side1) {
        for (size_t i = 0; i < parts.size(); ++i) {
            pcb_part& part = parts[i];
            // Parts are only added here, never toggled off, and all shown parts under the point
            // are taken, not just one of a stack.
            if (!side_shown(*this, part.side) || !pins_contain(part, into_part(part, p, false))) continue;
            select_part(static_cast<int32_t>(i));
            if (draw_obj) part.draw(draw_obj, part_pick_colour);
        }
    }
    return result;
}

void pcb_work::select_in_rect(const geo_rect& box, int32_t mode, int32_t* /*counts*/, int32_t& /*code*/) {
    const auto word = static_cast<uint32_t>(mode);
    for (const layer_ptr& l : layers)
        if (picks(*l)) select_in_rect_drawn(*l, draw_obj, box, word);

    const int32_t app = app_mode.load();
    if (app == app_mode_placement_export && (show_parts_side0 || show_parts_side1)) {
        // A negative mode inverts the part selection on the shown sides without looking at the
        // box. With parts 0, 1 and 2 shown, part 3 hidden, and 1 and 3 selected, the list becomes
        // 3, 0, 2.
        if (mode < 0) {
            std::vector<int32_t> kept;
            for (const int32_t i : selected_parts)
                if (!side_shown(*this, parts[static_cast<size_t>(i)].side)) kept.push_back(i);
            std::vector<uint8_t> was(parts.size(), 0);
            for (const int32_t i : selected_parts) was[static_cast<size_t>(i)] = 1;
            for (size_t i = 0; i < parts.size(); ++i)
                if (side_shown(*this, parts[i].side) && !was[i]) kept.push_back(static_cast<int32_t>(i));
            selected_parts = std::move(kept);
            for (pcb_part& part : parts)
                if (draw_obj && side_shown(*this, part.side)) part.draw_in_view_colours(draw_obj);
        } else {
            for (size_t i = 0; i < parts.size(); ++i) {
                pcb_part& part = parts[i];
                if (!side_shown(*this, part.side) || !part.package) continue;
                // Pin items are stored in package coordinates, so the box is shifted by minus the
                // part's position: 12 to 14 becomes 2 to 4 for a part at 10.
                const geo_rect moved{box.x1 - part.x, box.y1 - part.y, box.x2 - part.x, box.y2 - part.y};
                const bool like = std::any_of(part.package->pins.begin(), part.package->pins.end(),
                                              [&](const auto& pin) { return pin->pads && pin->pads->has_item_like(moved, word); });
                if (!like) continue;
                select_part(static_cast<int32_t>(i));
                if (draw_obj) part.draw(draw_obj, part_pick_colour);
            }
        }
    }
    if (app == app_mode_main && show_parts_side0) {
        for (size_t i = 0; i < parts.size(); ++i) {
            pcb_part& part = parts[i];
            if (!part.package) continue;
            const geo_rect moved{box.x1 - part.x, box.y1 - part.y, box.x2 - part.x, box.y2 - part.y};
            bool selected = false;
            for (const auto& pin : part.package->pins) {
                if (!pin->pads) continue;
                const size_t before = pin->pads->selected.size();
                int32_t f = 0, t = 0;
                // This changes the pin's own selection list, which belongs to the package; parts
                // made as copies share one package and so share that selection.
                pin->pads->select_in_rect(nullptr, moved, word, f, t);
                // A pin counts as hit only when its list grew, so a rectangle that merely
                // unselects items does not highlight the part.
                selected = selected || pin->pads->selected.size() > before;
            }
            if (!selected) continue;
            if (draw_obj) part.draw_highlighted(draw_obj);
            last_hit_part = static_cast<int32_t>(i);
        }
    }
    if (toggle_test_points(*this, box, mode)) draw_test_points();
}

// The three counters are added to, so the caller must set them first. The call also changes state:
// layers that are hidden or not editable lose their selection.
int32_t pcb_work::selection_counts(int32_t& flashes, int32_t& traces, int32_t& texts, int32_t* part_count) {
    int32_t counted = 0;
    std::vector<gbr_item*> items;
    for (const layer_ptr& l : layers) {
        if (!takes_part(*l)) {
            l->deselect_and_redraw(draw_obj);
            continue;
        }
        items.clear();
        // Each selected item once; sub-layers without a selection are
        // passed over (a pick counts after every click).
        for (const auto& sub : l->sublayers) {
            if (sub->selected.empty()) continue;
            // Marking all entries before reading any makes duplicates harmless: for A, B, A the
            // first A resets its mark to 0 and the second is skipped.
            for (gbr_item* item : sub->selected) item->mark = 1;
            for (gbr_item* item : sub->selected) {
                if (item->mark != 1) continue;
                item->mark = 0;
                items.push_back(item);
            }
        }
        for (const gbr_item* item : items) {
            const int32_t k = item->kind();
            (k == item_kind_flash ? flashes : k == item_kind_trace ? traces : texts) += 1;
        }
        counted += static_cast<int32_t>(items.size());
    }
    // With no item selected the layer count is returned, so a positive result alone does not prove
    // a selection. When part_count is given, the number of selected parts is returned instead.
    const int32_t result = counted > 0 ? counted : layer_count();
    if (!part_count) return result;
    *part_count = static_cast<int32_t>(selected_parts.size());
    return *part_count;
}

void pcb_work::invert_selection() {
    for (const layer_ptr& l : layers)
        if (takes_part(*l)) l->invert_selection();
    if (!show_parts_side0 && !show_parts_side1) return;
    std::vector<uint8_t> was(parts.size(), 0);
    for (const int32_t i : selected_parts) was[static_cast<size_t>(i)] = 1;
    // Only parts on shown sides are listed again, so selected parts on a hidden side drop out
    // here, whereas the rectangle inversion keeps them. With both sides hidden the list is left
    // alone.
    selected_parts.clear();
    for (size_t i = 0; i < parts.size(); ++i)
        if (side_shown(*this, parts[i].side) && !was[i]) selected_parts.push_back(static_cast<int32_t>(i));
}

int32_t pcb_work::select_on_line(geo_point p1, geo_point p2) {
    int32_t crossed = 0;
    for (const layer_ptr& l : layers) {
        if (!takes_part(*l)) continue;
        for (const auto& sub : l->sublayers) {
            for (const item_ptr& item : sub->items) {
                if (!item->crosses_segment(p1, p2)) continue;
                if (draw_obj) item->draw(draw_obj, selection_colour, selection_colour);
                // Added without checking whether the item is selected already; the dedupe after
                // each sub-layer removes the repeats. The returned count therefore covers all
                // items crossed, not just the new ones.
                sub->selected.push_back(item.get());
                ++crossed;
            }
            sub->dedupe_selection();
        }
    }
    return crossed;
}

int32_t pcb_work::clear_selection() {
    gbr_layer* current = current_layer();
    // The current layer is left for last, so its redrawn items end up above those of the other
    // layers.
    for (const layer_ptr& l : layers)
        if (l.get() != current) deselect_drawn(*l, draw_obj);
    if (current) deselect_drawn(*current, draw_obj);
    if (draw_obj) {
        // Parts are redrawn while selected_parts still names them; the list is emptied only
        // further down.
        for (const int32_t i : selected_parts) {
            pcb_part& part = parts[static_cast<size_t>(i)];
            if (!part.package) continue;
            if (show_parts_side0 && (part.side == 0 || part.side == 1)) part.draw_in_view_colours(draw_obj);
            if (show_parts_side1 && part.side == 1) part.draw_in_view_colours(draw_obj);
        }
    }
    // Goes through all parts, not just the selected ones, because items can be selected in the
    // pins of a part that is not in selected_parts.
    for (pcb_part& part : parts) {
        if (!part.package) continue;
        for (const auto& pin : part.package->pins)
            if (pin->pads) pin->pads->selected.clear();
    }
    selected_parts.clear();
    highlighted_pins.clear();
    for (test_point_record& r : test_point_records) r.selected = 0;
    return 0;
}

bool pcb_work::measure_points_in_rect(const geo_rect& box, geo_point& point, uint8_t& found, int32_t* record_count,
                                      host_primitive** records, int32_t mode, int32_t& shape_class) {
    for (const layer_ptr& l : layers) {
        if (!picks(*l)) continue;
        // The first sub-layer to answer, in layer order, ends the search, and later ones are not
        // asked.
        for (const auto& sub : l->sublayers)
            if (sub->measure_points_in_rect(box, point, found, record_count, records, mode, shape_class)) return true;
    }
    return false;
}

void pcb_work::select_clear_items() {
    for (const layer_ptr& l : layers)
        if (takes_part(*l))
            for (const auto& sub : l->sublayers) sub->select_clear_items();
}

// Covers the items of all layers, hidden ones included; selected parts and test points do not
// widen the box.
geo_rect pcb_work::selection_bounds() const {
    geo_rect box = geo_rect_empty;
    for (const layer_ptr& l : layers) unite_box(box, l->get_selection_bounds());
    return box;
}

void pcb_work::set_in_edit_centre(bool on) {
    for (const layer_ptr& l : layers) {
        if (!on) {
            for (const auto& sub : l->sublayers) sub->highlighted.clear();
            continue;
        }
        if (l->kind == layer_kind_pads || l->kind == layer_kind_net_objects) continue;
        // Saving has to come before clearing, which would leave nothing to save. Ready pads are
        // cleared without being saved, while the two kinds skipped above keep their selection.
        if (l->kind != layer_kind_ready_pads) l->save_selection();
        l->clear_selection();
    }
}

}  // namespace dova::boardcore
