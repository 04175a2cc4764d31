// Sub-layer list edits: items taken out into the caller's lists, put back,
// replaced in place, reordered and collected. An item is owned by the item
// list or by the caller's list it left into; selection and highlight never
// keep an item that left.
#include <algorithm>
#include <iterator>

#include "model/gbr_dcode_table.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_sublayer.h"
#include "model/sublayer_edit_p.h"

namespace dova::boardcore {

namespace {

// Strokes thinner than this are outline drawings, not copper [in].
constexpr double zero_width_below = 1e-6;

void erase_drawn(gbr_sublayer::draw_handle o, gbr_item& item) {
    if (o) item.draw(o, erase_colour, erase_colour);
}

}  // namespace

bool has_zero_width_stroke(const gbr_item& item) {
    if (item.kind() != item_kind_trace) return false;
    const shape_value& s = static_cast<const gbr_item_trace&>(item).shape;
    if (const auto* t = s.payload_as<shape_track>()) return t->w < zero_width_below;
    if (const auto* a = s.payload_as<shape_arc>()) return a->width < zero_width_below;
    if (const auto* l = s.payload_as<shape_polyline>()) return l->w < zero_width_below;
    if (const auto* p = s.payload_as<shape_arc_polyline>()) return p->width < zero_width_below;
    return false;
}

item_ptr clone_for_table(const gbr_item& item, gbr_dcode_table* table) {
    gbr_dcode* home = nullptr;
    if (item.dcode) {
        // An aperture of another table must not be shared: that table may go first.
        if (!table) return nullptr;
        home = table->apertures().find_or_add(item.dcode);
    }
    item_ptr copy = item.clone();
    copy->dcode = home;
    copy->dcode_number = home ? home->number() : 0;
    copy->update_bounds();
    return copy;
}

namespace {

// The list pass of the takers: leaves(i, item) says whether the i-th item
// goes. Selection and highlight drop the items whose mark is nonzero.
template <class Leaves>
void take_items_if(gbr_sublayer& s, item_list* out, Leaves leaves) {
    const auto marked = [](const gbr_item* item) { return item->mark != 0; };
    std::erase_if(s.selected, marked);
    std::erase_if(s.highlighted, marked);
    // The items kept close up in place: a new list for them would take a
    // large layer's worth of fresh pages at every take.
    size_t kept = 0;
    for (size_t i = 0; i < s.items.size(); ++i) {
        item_ptr& item = s.items[i];
        if (!leaves(i, *item)) {
            if (kept != i) s.items[kept] = std::move(item);
            ++kept;
        } else if (out) {
            out->push_back(std::move(item));
        }
    }
    s.items.erase(s.items.begin() + static_cast<std::ptrdiff_t>(kept), s.items.end());
    s.bounds = geo_rect_empty;
}

}  // namespace

void take_marked_items(gbr_sublayer& s, item_list* out) {
    take_items_if(s, out, [](size_t, const gbr_item& item) { return item.mark != 0; });
}

void take_flagged_items(gbr_sublayer& s, std::span<const uint8_t> leaving, item_list& out) {
    take_items_if(s, &out, [&](size_t i, const gbr_item&) { return i < leaving.size() && leaving[i] != 0; });
}

int32_t rank_selection(gbr_sublayer& s) {
    for (const item_ptr& item : s.items) item->mark = 0;
    int32_t ranked = 0;
    for (gbr_item* item : s.selected)
        if (item->mark == 0) item->mark = ++ranked;
    return ranked;
}

item_list ranked_items(const gbr_sublayer& s, int32_t ranked) {
    item_list out(static_cast<size_t>(ranked));
    for (const item_ptr& item : s.items)
        if (item->mark > 0 && item->mark <= ranked) out[static_cast<size_t>(item->mark - 1)] = item;
    std::erase(out, nullptr);  // a selection entry that was not in the list
    return out;
}

void gbr_sublayer::extract_selected(draw_handle o, item_list& out) {
    mark_selection();
    for (const item_ptr& item : items)
        if (item->mark != 0) erase_drawn(o, *item);
    take_marked_items(*this, &out);
    selected.clear();
}

void gbr_sublayer::replace_selected(draw_handle o, item_list& out, std::span<const item_ptr> new_items) {
    const int32_t ranked = rank_selection(*this);
    item_list leaving = ranked_items(*this, ranked);
    for (const item_ptr& item : leaving) erase_drawn(o, *item);
    // The new items go after the unselected items that precede the last
    // selected one.
    size_t insert_at = 0;
    size_t unselected = 0;
    for (const item_ptr& item : items) {
        if (item->mark != 0)
            insert_at = unselected;
        else
            ++unselected;
    }
    take_marked_items(*this, nullptr);
    item_list added;
    std::copy_if(new_items.begin(), new_items.end(), std::back_inserter(added), [](const item_ptr& i) { return i; });
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(insert_at), added.begin(), added.end());
    out.insert(out.end(), leaving.begin(), leaving.end());
    selected.clear();
    for (const item_ptr& item : added) selected.push_back(item.get());
    bounds = geo_rect_empty;
}

void gbr_sublayer::extract_zero_width_selected(item_list& out) {
    for (const item_ptr& item : items) item->mark = 0;
    int32_t ranked = 0;
    for (gbr_item* item : selected)
        if (item->mark == 0 && has_zero_width_stroke(*item)) item->mark = ++ranked;
    const item_list leaving = ranked_items(*this, ranked);
    take_marked_items(*this, nullptr);
    out.insert(out.end(), leaving.begin(), leaving.end());
    selected.clear();
}

void gbr_sublayer::remove_items(draw_handle o, std::span<const item_ptr> list) {
    for (const item_ptr& item : items) item->mark = 0;
    for (const item_ptr& item : list)
        if (item) item->mark = 1;
    for (const item_ptr& item : items)
        if (item->mark != 0) erase_drawn(o, *item);
    take_marked_items(*this, nullptr);
}

void gbr_sublayer::drop_marked_items(item_list& out) {
    for (const item_ptr& item : items)
        if (item->mark != 1) item->mark = 0;
    take_marked_items(*this, &out);
}

int32_t gbr_sublayer::add_items(std::span<const item_ptr> list) {
    int32_t added = 0;
    for (const item_ptr& item : list) {
        if (!item) continue;
        items.push_back(item);
        ++added;
    }
    bounds.reset_after_append();
    return added;
}

void gbr_sublayer::add_items_selected(std::span<const item_ptr> list) {
    for (const item_ptr& item : list) {
        if (!item) continue;
        items.push_back(item);
        selected.push_back(item.get());
    }
    bounds.reset_after_append();
}

void gbr_sublayer::add_items_drawn(draw_handle o, std::span<const item_ptr> list, uint32_t colour,
                                   uint32_t label_colour) {
    selected.clear();
    for (const item_ptr& item : list) {
        if (!item) continue;
        if (o) item->draw(o, colour, label_colour);
        items.push_back(item);
    }
    bounds.reset_after_append();
}

void gbr_sublayer::add_clones(std::span<gbr_item* const> list) {
    for (const gbr_item* item : list) {
        if (!item) continue;
        if (item_ptr copy = clone_for_table(*item, dcode_table)) items.push_back(std::move(copy));
    }
    bounds.reset_after_append();
}

void gbr_sublayer::collect_items(std::vector<gbr_item*>& out) const {
    for (const item_ptr& item : items) out.push_back(item.get());
}

int32_t gbr_sublayer::collect_selected(std::vector<gbr_item*>& out) const {
    out.insert(out.end(), selected.begin(), selected.end());
    return static_cast<int32_t>(selected.size());
}

void gbr_sublayer::collect_selected_in_order(std::vector<gbr_item*>& out) {
    mark_selection();
    for (const item_ptr& item : items)
        if (item->mark != 0) out.push_back(item.get());
}

void gbr_sublayer::collect_unselected(std::vector<gbr_item*>& out) {
    mark_selection();
    for (const item_ptr& item : items)
        if (item->mark == 0) out.push_back(item.get());
}

void gbr_sublayer::collect_flashes(std::vector<gbr_item*>& out) const {
    for (const item_ptr& item : items)
        if (item->kind() == item_kind_flash) out.push_back(item.get());
}

void gbr_sublayer::split_by_selection(std::vector<gbr_item*>& selected_out, std::vector<gbr_item*>& others_out) {
    mark_selection();
    for (const item_ptr& item : items) (item->mark != 0 ? selected_out : others_out).push_back(item.get());
}

int32_t gbr_sublayer::invert_selected_polarity() {
    // A repeated entry would otherwise flip an item twice and put it into
    // the list twice.
    dedupe_selection();
    const int32_t ranked = rank_selection(*this);
    item_list moved = ranked_items(*this, ranked);
    for (const item_ptr& item : moved) item->polarity = item->polarity == polarity_clear ? polarity_dark : polarity_clear;
    std::erase_if(items, [](const item_ptr& item) { return item->mark != 0; });
    items.insert(items.end(), moved.begin(), moved.end());
    // Same items, same box: only the drawing changes.
    bounds.note_list_change();
    return static_cast<int32_t>(selected.size());
}

void gbr_sublayer::traces_before_flashes() {
    std::stable_partition(items.begin(), items.end(),
                          [](const item_ptr& item) { return item->kind() != item_kind_flash; });
    bounds.note_list_change();  // same box, another drawing order
}

}  // namespace dova::boardcore
