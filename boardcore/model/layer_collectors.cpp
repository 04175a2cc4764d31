/*
 * Picks items of one layer by kind, stroke or selection state and hands them out as raw pointers,
 * sub-layer by sub-layer. Several collectors use the items' shared mark field as scratch space,
 * rewriting it on each call, so marks hold no meaning between calls and two such collectors must
 * not run at once on the same items. The copy search at the end builds on the selected and
 * unselected collectors.
 */
#include <memory>
#include <vector>

#include "geometry/shape_list.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "model/gbr_sublayer.h"
#include "model/item_shapes.h"

// Gathering items of all sub-layers into a caller's vector. Collectors
// append and never clear; items stay owned by their sub-layers.

namespace dova::boardcore {

namespace {

// Stroked traces are those of width above this; -1 stands for no stroke.
constexpr double stroked_width_above = -0.001;

}  // namespace

// Tries the payloads that carry a pen width in turn; any other shape gives -1, which keeps it
// apart from a real stroke of width 0.
double stroke_width(const gbr_item_trace& trace) {
    const shape_value& s = trace.shape;
    if (const auto* t = s.payload_as<shape_track>()) return t->w;
    if (const auto* a = s.payload_as<shape_arc>()) return a->width;
    if (const auto* p = s.payload_as<shape_polyline>()) return p->w;
    if (const auto* p = s.payload_as<shape_arc_polyline>()) return p->width;
    return -1.0;
}

void gbr_layer::collect_items(std::vector<gbr_item*>& out) const {
    for (const auto& s : sublayers)
        for (const item_ptr& item : s->items) out.push_back(item.get());
}

void gbr_layer::collect_flashes(std::vector<gbr_item*>& out) const {
    for (const auto& s : sublayers)
        for (const item_ptr& item : s->items)
            if (item->kind() == item_kind_flash) out.push_back(item.get());
}

void gbr_layer::collect_stroked_traces(std::vector<gbr_item*>& out) const {
    for (const auto& s : sublayers)
        for (gbr_item* item : s->selected) {
            const auto* trace = dynamic_cast<const gbr_item_trace*>(item);
            // Width 0 passes, as 0 > -0.001, while the -1 of an unstroked shape does not.
            if (trace && stroke_width(*trace) > stroked_width_above) out.push_back(item);
        }
}

// Walks the items rather than the selection, so the result follows item order and an item selected
// twice still comes out once.
void gbr_layer::collect_selected_items(std::vector<gbr_item*>& out) {
    for (const auto& s : sublayers) {
        for (const item_ptr& item : s->items) item->mark = 0;
        for (gbr_item* item : s->selected) item->mark = 1;
        for (const item_ptr& item : s->items)
            if (item->mark == 1) out.push_back(item.get());
    }
}

// Marks count the entries in the selection: an item listed twice reaches 2 and is left out
// altogether. The result keeps selection order.
void gbr_layer::collect_selected_once(std::vector<gbr_item*>& out) {
    for (const auto& s : sublayers) {
        for (const item_ptr& item : s->items) item->mark = 0;
        for (gbr_item* item : s->selected) ++item->mark;
        for (gbr_item* item : s->selected)
            if (item->mark == 1) out.push_back(item);
    }
}

void gbr_layer::collect_saved_selection(std::vector<gbr_item*>& out) const {
    for (const auto& s : sublayers) out.insert(out.end(), s->highlighted.begin(), s->highlighted.end());
}

void gbr_layer::collect_unselected_items(std::vector<gbr_item*>& out) {
    std::vector<gbr_item*> all;
    std::vector<gbr_item*> chosen;
    collect_items(all);
    collect_selected_items(chosen);
    // Must follow collect_selected_items, which overwrites the marks itself.
    for (gbr_item* item : all) item->mark = 1;
    for (gbr_item* item : chosen) item->mark = 0;
    for (gbr_item* item : all)
        if (item->mark == 1) out.push_back(item);
}

void gbr_layer::collect_selected_flashes(std::vector<gbr_item*>& out) const {
    for (const auto& s : sublayers)
        for (gbr_item* item : s->selected)
            if (item->kind() == item_kind_flash) out.push_back(item);
}

void gbr_layer::find_selection_copies(std::vector<geo_point>& offsets) {
    std::vector<gbr_item*> chosen;
    std::vector<gbr_item*> others;
    collect_selected_items(chosen);
    // Leaving the selection out of the searched shapes keeps the pattern from matching itself.
    collect_unselected_items(others);
    Tbase_shapeEx pattern;
    Tbase_shapeEx rest;
    items_to_shapes(std::span<gbr_item* const>(chosen), pattern);
    items_to_shapes(std::span<gbr_item* const>(others), rest);
    rest.find_moved_copies(pattern, offsets);
}

}  // namespace dova::boardcore
