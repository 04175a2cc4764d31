// Sub-layer selection: picking at a point with cycling through stacked
// items, selection by filter word (rectangle or aperture number), and
// whole-list selections.
#include <algorithm>
#include <set>

#include "document/work/settings.h"
#include "model/gbr_sublayer.h"

namespace dova::boardcore {

// Changes the sub-layer's selection, a list of plain pointers to its items, by point, by rectangle
// or aperture number, or by a property of the items. The picking and filtering methods first call
// mark_selection, so that an item's mark tells membership without a search. dedupe_selection may
// then overwrite the marks with positions, so they hold only until it runs and must be set again
// for the next step. pick_cycle belongs to no single sub-layer: its counters run on from one
// pick_at_point call to the next.
pick_cycle_state pick_cycle;

namespace {

void draw_item(gbr_sublayer::draw_handle o, gbr_item* item, uint32_t colour, uint32_t label_colour) {
    if (o) item->draw(o, colour, label_colour);
}

bool is_flash(const gbr_item& item) { return item.kind() == item_kind_flash; }

// Whether the item's kind takes part under the word.
bool kind_wanted(const gbr_item& item, uint32_t word) {
    // Whatever is not a flash, text included, goes by the traces bit. A word with neither bit
    // matches nothing.
    return (word & (is_flash(item) ? select_flashes_bit : select_traces_bit)) != 0;
}

// The rectangle's corners may come in any order, and edges count as inside.
bool box_inside(const geo_rect& box, const geo_rect& rect) {
    const double x1 = std::min(rect.x1, rect.x2), x2 = std::max(rect.x1, rect.x2);
    const double y1 = std::min(rect.y1, rect.y2), y2 = std::max(rect.y1, rect.y2);
    return box.x1 >= x1 && box.x2 <= x2 && box.y1 >= y1 && box.y2 <= y2;
}

// The match test of a filter word other than select_invert.
bool matches(const gbr_item& item, const geo_rect& rect, uint32_t word) {
    if (!kind_wanted(item, word)) return false;
    const uint32_t number = word & select_number_mask;
    // A number decides alone: the rectangle and the touching and wanted bits are not looked at.
    // Number 0 cannot be asked for, since it means that no number was given.
    if (number != 0) return item.dcode_number == static_cast<int32_t>(number);
    const bool passes = (word & select_touching_bit) != 0
                            ? item.touches_rect({rect.x1, rect.y1}, {rect.x2, rect.y2})
                            : box_inside(item.bounds, rect);
    // Without the wanted bit the test is reversed: an item that fails the rectangle test matches.
    return passes == ((word & select_wanted_bit) != 0);
}

}  // namespace

void gbr_sublayer::mark_selection() {
    // Written only where it changes: a large layer's items are not all
    // dirtied (and written back) for a small selection.
    for (const auto& item : items)
        if (item->mark != 0) item->mark = 0;
    for (gbr_item* item : selected) item->mark = 1;
}

int32_t gbr_sublayer::pick_at_point(draw_handle o, geo_point p, int32_t& code, uint32_t colour,
                                    uint32_t label_colour, bool toggle) {
    mark_selection();
    if (toggle) {
        for (auto it = selected.begin(); it != selected.end(); ++it) {
            if (!(*it)->contains_point(p)) continue;
            draw_item(o, *it, colour, label_colour);
            // The erase invalidates the iterator, so the method returns at once; one call drops
            // one item, the earliest selected under the point.
            selected.erase(it);
            return 1;
        }
        return 0;
    }
    if (code == pick_code_no_pick) {
        dedupe_selection();
        return 0;
    }
    // The selection grows to all items that share an aperture number with a selected one. It is
    // rebuilt in item order, the point is not used, and the result is 0 because nothing was
    // picked.
    if (code == pick_code_by_aperture) {
        if (selected.empty()) return 0;
        std::set<int32_t> numbers;
        for (gbr_item* item : selected) numbers.insert(item->dcode_number);
        selected.clear();
        for (const auto& item : items) {
            if (!numbers.contains(item->dcode_number)) continue;
            draw_item(o, item.get(), selection_colour, selection_colour);
            selected.push_back(item.get());
        }
        dedupe_selection();
        return 0;
    }
    pick_cycle_state& cycle = pick_cycle;
    for (const auto& item : items) {
        // The ordinal is not cleared here, so a pick made by an earlier call on the same state
        // also ends the loop, and this call then returns 1 without adding an item.
        if (cycle.picked_ordinal >= 1) break;
        // Every visited item counts, hit or not, which gives each its own ordinal across
        // successive calls.
        ++cycle.visit_counter;
        // With last_picked at 3, direction 1 tries ordinals from 4 on and direction -1 tries 1 to
        // 3; any other direction tries them all. The lowest eligible hit that is not yet selected
        // is taken.
        const bool eligible = cycle.direction == 1    ? cycle.visit_counter > cycle.last_picked
                              : cycle.direction == -1 ? cycle.visit_counter <= cycle.last_picked
                                                      : true;
        if (!eligible || item->mark != 0 || !item->contains_point(p)) continue;
        cycle.picked_ordinal = cycle.visit_counter;
        // code is also an output here: the request is replaced by the picked item's tag.
        if (code == pick_code_return_tag) code = item->tag;
        item->mark = 1;
        draw_item(o, item.get(), selection_colour, selection_colour);
        selected.push_back(item.get());
    }
    dedupe_selection();
    draw_selected_labels(o);
    return cycle.picked_ordinal > 0 ? 1 : 0;
}

int32_t gbr_sublayer::select_at_point(geo_point p) {
    mark_selection();
    int32_t added = 0;
    for (const auto& item : items) {
        // Takes the whole stack under the point; items already selected are neither added again
        // nor counted.
        if (item->mark != 0 || !item->contains_point(p)) continue;
        selected.push_back(item.get());
        ++added;
    }
    dedupe_selection();
    return added;
}

int32_t gbr_sublayer::filter_select(draw_handle o, const geo_rect& rect, uint32_t word, int32_t& flashes,
                                    int32_t& traces, uint32_t colour, uint32_t label_colour, bool drawing) {
    // draw_item ignores a null handle, so this one switch silences the drawing without tests in
    // the loops.
    const draw_handle painter = drawing ? o : nullptr;
    mark_selection();
    if (word == select_invert) {
        int32_t all_flashes = 0, all_traces = 0, selected_flashes = 0, selected_traces = 0;
        for (const auto& item : items) {
            const bool flash = is_flash(*item);
            (flash ? all_flashes : all_traces) += 1;
            if (item->mark != 0) (flash ? selected_flashes : selected_traces) += 1;
        }
        // The marks still hold the old selection, so the list can be emptied before the second
        // pass.
        selected.clear();
        int32_t newly = 0;
        for (const auto& item : items) {
            if (item->mark != 0) {
                draw_item(painter, item.get(), colour, label_colour);
                continue;
            }
            draw_item(painter, item.get(), selection_colour, selection_colour);
            selected.push_back(item.get());
            ++newly;
        }
        // The caller's tally changes by the new selection less the old: with 10 flashes of which 3
        // were selected, 7 become selected and the tally rises by 10 - 6 = 4.
        flashes += all_flashes - 2 * selected_flashes;
        traces += all_traces - 2 * selected_traces;
        return newly;
    }

    const bool by_number = (word & select_number_mask) != 0;
    if ((word & select_remove_bit) != 0) {
        // From here a mark means already removed, so an item listed twice is counted and drawn
        // once, while the erase below drops both entries.
        for (const auto& item : items) item->mark = 0;
        int32_t removed_flashes = 0, removed_traces = 0;
        for (gbr_item* item : selected) {
            if (item->mark != 0 || !matches(*item, rect, word)) continue;
            (is_flash(*item) ? removed_flashes : removed_traces) += 1;
            item->mark = 1;
            draw_item(painter, item, colour, label_colour);
        }
        if (removed_flashes + removed_traces > 0) {
            std::erase_if(selected, [](const gbr_item* item) { return item->mark != 0; });
            flashes -= removed_flashes;
            traces -= removed_traces;
        }
    } else {
        std::vector<gbr_item*> collected;
        for (const auto& item : items) {
            if (!matches(*item, rect, word)) continue;
            (is_flash(*item) ? flashes : traces) += 1;
            // Aperture matches show even when the caller draws nothing else.
            draw_item(by_number ? o : painter, item.get(), selection_colour, selection_colour);
            collected.push_back(item.get());
        }
        const bool was_empty = selected.empty();
        for (gbr_item* item : collected)
            if (was_empty || item->mark == 0) selected.push_back(item);
    }
    dedupe_selection();
    if (drawing) draw_selected_labels(o);
    return static_cast<int32_t>(selected.size());
}

void gbr_sublayer::select_by_filter(draw_handle o, const geo_rect& rect, uint32_t word, int32_t& flashes,
                                    int32_t& traces, uint32_t colour, uint32_t label_colour) {
    filter_select(o, rect, word, flashes, traces, colour, label_colour, true);
}

int32_t gbr_sublayer::select_in_rect(draw_handle o, const geo_rect& rect, uint32_t word, int32_t& flashes,
                                     int32_t& traces) {
    // With drawing off, only aperture number matches reach the handle, and those use
    // selection_colour, so the zero colours are never drawn with.
    return filter_select(o, rect, word, flashes, traces, 0, 0, false);
}

bool gbr_sublayer::has_item_like(const geo_rect& rect, uint32_t word) const {
    // A remove word acts on the selection rather than on the items, so it finds nothing here.
    if ((word & select_remove_bit) != 0) return false;
    return std::any_of(items.begin(), items.end(), [&](const item_ptr& item) { return matches(*item, rect, word); });
}

int32_t gbr_sublayer::select_clear_items() {
    selected.clear();
    for (const auto& item : items)
        if (item->polarity == polarity_clear) selected.push_back(item.get());
    // The result is the number of all items, not of those selected.
    return count();
}

int32_t gbr_sublayer::select_marked_items() {
    selected.clear();
    for (const auto& item : items)
        if (item->selected_mark != 0) selected.push_back(item.get());
    return count();
}

void gbr_sublayer::select_flashes() {
    selected.clear();
    for (const auto& item : items)
        if (is_flash(*item)) selected.push_back(item.get());
}

bool gbr_sublayer::select_item(gbr_item* item) {
    const auto owned = std::find_if(items.begin(), items.end(), [&](const item_ptr& i) { return i.get() == item; });
    if (owned == items.end()) return false;
    if (std::find(selected.begin(), selected.end(), item) == selected.end()) selected.push_back(item);
    return true;
}

int32_t gbr_sublayer::mark_selected() {
    // selected_mark is kept apart from mark, which picking and de-duplication overwrite.
    // select_marked_items can therefore bring this selection back later, in item order.
    for (const auto& item : items) item->selected_mark = 0;
    for (gbr_item* item : selected) item->selected_mark = 1;
    return static_cast<int32_t>(selected.size());
}

}  // namespace dova::boardcore
