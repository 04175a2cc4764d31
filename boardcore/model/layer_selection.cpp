// Selection of a layer: each operation hands the work to the sub-layers in
// order, with the layer's colours and gated by its visible and editable
// flags, and the views of the selection (bounds, running numbers).
#include <cmath>
#include <string>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_layer.h"

namespace dova::boardcore {

namespace {

// A flash is the one a placement names when both coordinates are closer
// than this [in] and the labels are equal.
constexpr double flash_match_tolerance = 1e-5;

}  // namespace

// Sub-layers are asked in order and the first that reports a hit ends the search, so one click
// never reaches the sub-layers after it.
int32_t gbr_layer::select_at_point(draw_handle o, geo_point p, int32_t& code, bool toggle) {
    // The visible flag is the document's to test: it skips hidden layers.
    if (!editable) return 0;
    for (const auto& sub : sublayers)
        if (sub->pick_at_point(o, p, code, colour, colour2, toggle) != 0) return 1;
    return 0;
}

// The two counters are handed from sub-layer to sub-layer and not reset here, so their starting
// values are the caller's business.
void gbr_layer::select_in_rect(draw_handle o, const geo_rect& rect, uint32_t filter, int32_t& flashes,
                               int32_t& traces) {
    if (!editable) return;
    for (const auto& sub : sublayers) sub->select_by_filter(o, rect, filter, flashes, traces, colour, colour2);
}

void gbr_layer::invert_selection() {
    // A hidden or locked layer keeps its selection unchanged, which separate_pads takes into
    // account.
    if (!visible || !editable) return;
    for (const auto& sub : sublayers) {
        // Marks are cleared first because other operations leave values in them. The old selection
        // is then marked before its list is emptied, and the unmarked items form the new one: with
        // items A, B, C and B selected, A and C result.
        for (const item_ptr& item : sub->items) item->mark = 0;
        for (gbr_item* item : sub->selected) item->mark = 1;
        sub->selected.clear();
        for (const item_ptr& item : sub->items)
            if (item->mark == 0) sub->selected.push_back(item.get());
        sub->dedupe_selection();
    }
}

void gbr_layer::select_same_group() {
    if (!visible || !editable) return;
    for (const auto& sub : sublayers) sub->select_same_group();
}

void gbr_layer::select_similar() {
    if (!visible || !editable) return;
    for (const auto& sub : sublayers) sub->select_similar();
}

// Not gated by visible or editable: separate_pads relies on this to take every item off the layer,
// even a hidden or locked one.
void gbr_layer::select_all() {
    for (const auto& sub : sublayers) {
        sub->selected.clear();
        sub->selected.reserve(sub->items.size());
        for (const item_ptr& item : sub->items) sub->selected.push_back(item.get());
    }
}

void gbr_layer::clear_selection() {
    for (const auto& sub : sublayers) sub->selected.clear();
}

void gbr_layer::refresh_selection_marks() {
    const bool usable = visible && editable;
    for (const auto& sub : sublayers) {
        // The list is emptied before mark_selected runs, so the marks are refreshed from the final
        // selection on an unusable layer too.
        if (!usable) sub->selected.clear();
        sub->mark_selected();
    }
}

void gbr_layer::save_selection() {
    // This copies the pointers, not the items, so later selection changes leave the highlight list
    // alone, but removing an item from the layer does not take it out of that list.
    for (const auto& sub : sublayers) sub->highlighted = sub->selected;
}

void gbr_layer::deselect_and_redraw(draw_handle o) {
    const bool labels = app_mode.load() == app_mode_inspection;
    for (const auto& sub : sublayers) {
        // Without a draw handle the selection is just dropped. With one, the items must be drawn
        // in the layer's colours before the clear, while the list still names them.
        if (o) {
            for (gbr_item* item : sub->selected) {
                item->draw(o, colour, colour2);
                if (labels) item->draw_label(o, colour, colour2);
            }
        }
        sub->selected.clear();
    }
}

// Replaces the selection with the listed items found on this layer and returns their number,
// whatever the visible and editable flags say.
int32_t gbr_layer::select_listed_items(const std::vector<gbr_item*>& list) {
    int32_t total = 0;
    for (const auto& sub : sublayers) {
        std::vector<gbr_item*> own;
        sub->collect_items(own);
        // Each sub-layer works on a fresh copy, so the caller's list stays as given.
        std::vector<gbr_item*> wanted = list;
        const std::vector<gbr_item*> both = intersect_item_lists(own, wanted);
        for (const item_ptr& item : sub->items) item->mark = 0;
        for (gbr_item* item : both) item->mark = 1;
        sub->selected.clear();
        // Going through the marks puts the selection in item order and takes a repeated entry
        // once: for items A, B, C and the list C, A, C it becomes A, C.
        for (const item_ptr& item : sub->items)
            if (item->mark == 1) sub->selected.push_back(item.get());
        total += static_cast<int32_t>(sub->selected.size());
    }
    return total;
}

int32_t gbr_layer::select_flash_at(geo_point p, std::string_view label) {
    int32_t found = 0;
    for (const auto& sub : sublayers) {
        for (const item_ptr& item : sub->items) {
            if (item->kind() != item_kind_flash) continue;
            const geo_point r = item->ref_point();
            // Written as a negated "closer than" test so that a NaN coordinate is skipped too. An
            // x difference of 0.000005 passes, one of 0.00002 does not.
            if (!(std::fabs(r.x - p.x) < flash_match_tolerance && std::fabs(r.y - p.y) < flash_match_tolerance))
                continue;
            if (static_cast<const gbr_item_flash&>(*item).label() != label) continue;
            sub->selected.push_back(item.get());
            ++found;
            // At most one flash per sub-layer is taken, so the result can exceed 1 only when
            // several sub-layers hold a match. Earlier selections are kept.
            break;
        }
    }
    return found;
}

void gbr_layer::remove_selected_items(draw_handle o, item_list& out) {
    for (const auto& sub : sublayers) sub->extract_selected(o, out);
}

geo_rect gbr_layer::get_selection_bounds() const {
    // With nothing selected the result is geo_rect_empty, so callers must be ready for that. The
    // boxes are the items' stored bounds, not computed afresh here.
    geo_rect box = geo_rect_empty;
    for (const auto& sub : sublayers)
        for (const gbr_item* item : sub->selected) unite_box(box, item->bounds);
    return box;
}

void gbr_layer::draw_selection_numbers(draw_handle o) {
    if (!o) return;
    const boardpaint_table& t = boardpaint_entries();
    // The count runs on across sub-layers. It goes up before the check for the text entries, and
    // items are redrawn even if no number can be written.
    int32_t number = 0;
    for (const auto& sub : sublayers) {
        for (gbr_item* item : sub->selected) {
            item->draw(o, colour, colour2);
            ++number;
            if (!t.setC || !t.text_01_angleFirst) continue;
            // The inverted layer colour sets the number off from the item just drawn under it.
            t.setC(o, ~colour);
            const geo_rect& b = item->bounds;
            // A box from (0, 0) to (4, 2) gives the centre (2, 1) and, in the text call, the half
            // sizes 2 and 1.
            const geo_point centre{(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2};
            const std::string text = std::to_string(number);
            t.text_01_angleFirst(o, text.c_str(), (b.x2 - b.x1) / 2, &centre, (b.y2 - b.y1) / 2, 0.0,
                                 program_dir.c_str(), 0);
        }
    }
}

}  // namespace dova::boardcore
