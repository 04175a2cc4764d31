// The pieces of the two-up panel: tables, mirrored copies and layer order.
#include "selection/panel_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "geometry/shape.h"
#include "model/gbr_dcode_table.h"

namespace dova::boardcore {

namespace {

void read_item_soon(const gbr_item* item) {
    if (!item) return;
    // The item with the shared count before it (std::make_shared), and the
    // rest of a flash (about two lines).
    const char* at = reinterpret_cast<const char*>(item);
    __builtin_prefetch(at - 16);
    __builtin_prefetch(at + 48);
    __builtin_prefetch(at + 112);
}

// The two lines after the item's own: where the next blocks of the heap
// begin when the item is a heap block.
void read_neighbours_soon(const gbr_item* item) {
    if (!item) return;
    const char* at = reinterpret_cast<const char*>(item);
    __builtin_prefetch(at + 176);
    __builtin_prefetch(at + 240);
}

void read_payload_soon(const gbr_item* item) {
    if (!item) return;
    if (const shape_value* shape = item->own_shape()) __builtin_prefetch(shape->entry().payload);
}

// Visits the list's items first to end, each asked for read_ahead places
// before its turn and, with payloads, its shape's payload (a block of its
// own) half as far ahead, once the item itself has arrived. The list is
// looked up at each step: copies of a layer into itself grow it meanwhile.
template <class List, class Visit>
void visit_items(List& list, size_t first, size_t end, bool payloads, Visit visit) {
    for (size_t i = first; i < end; ++i) {
        auto* at = list.data();
        if (i + read_ahead < end) read_item_soon(at[i + read_ahead].get());
        if (payloads && i + read_ahead / 2 < end) read_payload_soon(at[i + read_ahead / 2].get());
        visit(at[i]);
    }
}

}  // namespace

layer_items items_at_start(const gbr_layer* l) {
    layer_items items;
    if (!l) return items;
    for (const auto& sub : l->sublayers) {
        items.runs.push_back({&sub->items, sub->items.size()});
        items.count += sub->items.size();
    }
    return items;
}

namespace {

// Layer kinds: copper top 11 and bottom 21, mask 12 and 22, paste 15 and
// 25, silkscreen 14 and 24.
constexpr std::array<int32_t, panel_pair_entries> pair_kinds{11, 21, 12, 22, 15, 25, 14, 24, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<const char*, panel_other_entries> other_names{"gko",  "drl",  "drl1", "drl2", "drl3", "drl4",
                                                                   "drl5", "drl6", "drl",  "drl",  "drl",  "drl"};
constexpr int32_t outline_kind = 60;
constexpr int32_t drill_kind = 50;

// Mirror directions of the aperture twins: x negated, y negated.
constexpr int32_t mirror_across_vertical = 1;
constexpr int32_t mirror_across_horizontal = 0;

}  // namespace

int32_t panel_pair_kind(int32_t entry) {
    return entry >= 0 && entry < panel_pair_entries ? pair_kinds[static_cast<size_t>(entry)] : 0;
}

const char* panel_other_name(int32_t entry) {
    return entry >= 0 && entry < panel_other_entries ? other_names[static_cast<size_t>(entry)] : "";
}

int32_t panel_other_kind(int32_t entry) { return entry == 0 ? outline_kind : drill_kind; }

bool panel_tables_usable(const int32_t* pairs, int32_t pair_count, const int32_t* others, int32_t other_count,
                         const char* const* names, int32_t layer_count, int32_t max_layers) {
    if (pair_count > panel_pair_entries || other_count > panel_other_entries) return false;
    const int32_t pair_read = pair_count > 0 ? pair_count / 2 * 2 : 0;
    if (pair_read > 0 && (!pairs || !names)) return false;
    if (other_count > 0 && !others) return false;
    const auto names_layer = [&](int32_t index) { return index < 0 || index < layer_count; };
    int32_t partners = 0;
    for (int32_t e = 1; e < pair_read; e += 2) {
        const int32_t top = pairs[e - 1], bottom = pairs[e];
        if (!names_layer(top) || !names_layer(bottom)) return false;
        if ((top >= 0) != (bottom >= 0)) ++partners;
    }
    for (int32_t k = 0; k < other_count; ++k)
        if (!names_layer(others[k])) return false;
    return int64_t{layer_count} + partners <= max_layers;
}

void survey_items(const layer_items& items, geo_rect& box, std::vector<const gbr_dcode*>& apertures) {
    const gbr_dcode* last = nullptr;
    for (const item_run& run : items.runs)
        visit_items(*run.list, 0, run.count, false, [&](const item_ptr& item) {
            if (!item) return;
            unite_box(box, item->bounds);
            // Neighbours mostly share their aperture; a layer uses few.
            if (!item->dcode || item->dcode == last) return;
            last = item->dcode;
            if (std::find(apertures.begin(), apertures.end(), last) == apertures.end()) apertures.push_back(last);
        });
}

namespace {

// Makes the mirrored copy of each item for the target's table and hands it
// to keep, its box computed and merged into clone_box.
template <class Keep>
void make_mirrored_copies(gbr_layer& target, const layer_items& items,
                          std::span<const gbr_dcode* const> apertures, int32_t arrangement, geo_rect& clone_box,
                          item_batch& maker, Keep keep) {
    gbr_dcode_table* table = target.dcode_table;
    const int32_t direction = arrangement == panel_side_by_side ? mirror_across_vertical : mirror_across_horizontal;
    std::vector<gbr_dcode*> homes;
    if (table)
        for (const gbr_dcode* aperture : apertures) homes.push_back(table->apertures().find_or_add(aperture));
    const gbr_dcode* last = nullptr;
    gbr_dcode* last_home = nullptr;
    const auto copy_one = [&](const item_ptr& item) {
        if (!item) return;
        gbr_dcode* home = nullptr;
        if (item->dcode) {
            // An aperture of another table must not be shared: that table may go first.
            if (!table) return;
            if (item->dcode != last) {
                last = item->dcode;
                const auto found = std::find(apertures.begin(), apertures.end(), last);
                last_home = found != apertures.end() ? homes[static_cast<size_t>(found - apertures.begin())]
                                                     : table->apertures().find_or_add(last);
            }
            home = last_home;
        }
        // The box is computed once, by the mirroring, with the home aperture.
        item_ptr copy = item->clone_unbounded_in(maker);
        copy->dcode = home;
        copy->dcode_number = home ? home->number() : 0;
        if (table)
            table->mirror_items({0, 0}, direction, std::span<const item_ptr>(&copy, 1));
        else
            copy->update_bounds();
        unite_box(clone_box, copy->bounds);
        keep(std::move(copy));
    };
    for (const item_run& run : items.runs) visit_items(*run.list, 0, run.count, true, copy_one);
}

}  // namespace

panel_copies add_mirrored_copies(gbr_layer& target, const layer_items& items, geo_rect& box, int32_t arrangement,
                                 geo_rect& clone_box, item_batch& maker) {
    gbr_sublayer& sub = target.first_sublayer();
    // The exact room: on a large layer a doubled list is megabytes of fresh
    // pages that stay empty.
    sub.items.reserve(sub.items.size() + items.size());
    panel_copies copies{&sub, sub.items.size(), sub.items.size()};
    gbr_dcode_table* table = target.dcode_table;
    // First the copies, each aperture homed in the target's table at its
    // first use; the mirroring, which makes the twins, follows once every
    // home is made, so the table numbers homes and twins as when all copies
    // are made first.
    std::vector<std::pair<const gbr_dcode*, gbr_dcode*>> homes;
    const gbr_dcode* last = nullptr;
    gbr_dcode* last_home = nullptr;
    const auto copy_one = [&](const item_ptr& item) {
        if (!item) return;
        unite_box(box, item->bounds);
        gbr_dcode* home = nullptr;
        if (item->dcode) {
            // An aperture of another table must not be shared: that table may go first.
            if (!table) return;
            if (item->dcode != last) {
                last = item->dcode;
                const auto found =
                    std::find_if(homes.begin(), homes.end(), [&](const auto& h) { return h.first == last; });
                if (found != homes.end()) {
                    last_home = found->second;
                } else {
                    last_home = table->apertures().find_or_add(last);
                    homes.emplace_back(last, last_home);
                }
            }
            home = last_home;
        }
        // The box is computed once, by the mirroring, with the home aperture.
        item_ptr copy = item->clone_unbounded_in(maker);
        copy->dcode = home;
        copy->dcode_number = home ? home->number() : 0;
        sub.items.push_back(std::move(copy));
    };
    for (const item_run& run : items.runs) visit_items(*run.list, 0, run.count, true, copy_one);
    copies.end = sub.items.size();
    const int32_t direction = arrangement == panel_side_by_side ? mirror_across_vertical : mirror_across_horizontal;
    visit_items(sub.items, copies.first, copies.end, true, [&](const item_ptr& copy) {
        if (table)
            table->mirror_items({0, 0}, direction, std::span<const item_ptr>(&copy, 1));
        else
            copy->update_bounds();
        unite_box(clone_box, copy->bounds);
    });
    sub.bounds.reset_after_append();
    target.reset_outline_caches();
    return copies;
}

void unite_mirrored_boxes(gbr_layer& target, const layer_items& items,
                          std::span<const gbr_dcode* const> apertures, int32_t arrangement, geo_rect& clone_box) {
    // Each copy goes before the next is made, so its heap memory is used again.
    make_mirrored_copies(target, items, apertures, arrangement, clone_box, item_batch::heap(), [](item_ptr) {});
}

void clear_layer(gbr_layer& l) {
    // Letting an item of the heap go makes the C library read the heads of
    // the blocks after it (free neighbours are merged): on a large board
    // other layers' items, outside the cache, so each release waited for
    // them in turn. Those lines are asked for too, once the item's own
    // have been asked for.
    constexpr size_t item_ahead = 2 * read_ahead;
    for (const auto& sub : l.sublayers) {
        item_list& list = sub->items;
        const size_t end = list.size();
        for (size_t i = 0; i < end; ++i) {
            if (i + item_ahead < end) read_item_soon(list[i + item_ahead].get());
            if (i + read_ahead < end) {
                read_neighbours_soon(list[i + read_ahead].get());
                read_payload_soon(list[i + read_ahead].get());
            }
            list[i].reset();
        }
    }
    l.clear();
}

geo_point panel_offset(const geo_rect& content, const geo_rect& clones, double gap, int32_t arrangement) {
    if (arrangement == panel_side_by_side) return {content.x2 + gap - clones.x1, 0};
    return {0, content.y2 + gap - clones.y1};
}

void move_items(const panel_copies& copies, geo_point offset) {
    if (!copies.sub) return;
    // An item's move computes its box again.
    visit_items(copies.sub->items, copies.first, copies.end, true, [offset](const item_ptr& item) { item->move(offset); });
}

void exchange_sort_by_key(std::vector<layer_ptr>& layers, std::vector<int32_t>& keys, size_t from) {
    for (size_t a = from; a < layers.size(); ++a)
        for (size_t b = a + 1; b < layers.size(); ++b)
            if (keys[b] < keys[a]) {
                std::swap(keys[a], keys[b]);
                std::swap(layers[a], layers[b]);
            }
}

}  // namespace dova::boardcore
