#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/geo_types.h"
#include "model/gbr_item.h"
#include "model/gbr_layer.h"
#include "model/item_batch.h"

namespace dova::boardcore {

// The pieces of the two-up panel (pcb_work::layer_config_table): the
// layout dialog's tables, the mirrored copies of a layer's items, and the
// order of the layers afterwards.

// The tables: pair entries (top, bottom, top, ...) and the outline and
// drill entries the panel knows kinds and names for; each entry's colour
// lies this many entries further on (0x00BBGGRR, 0 for none).
inline constexpr int32_t panel_pair_entries = 16;
inline constexpr int32_t panel_other_entries = 12;
inline constexpr int32_t panel_colour_offset = 100;
// The arrangement of the images side by side: mirrored across a vertical
// line and moved along x. Any other value stacks them along y.
inline constexpr int32_t panel_side_by_side = 1;
// Order keys: layers the panel does not name follow the named ones; the
// two pad layers lead.
inline constexpr int32_t panel_unnamed_key = 1000000;
inline constexpr int32_t panel_pads_key = -2;
inline constexpr int32_t panel_ready_pads_key = -1;
// The two head layers (pads and ready pads), never removed or moved.
inline constexpr int32_t panel_kept_head = 2;

// The layer kind of pair entry e (0 past the known kinds), and the fixed
// name and kind of other entry k (k below panel_other_entries).
int32_t panel_pair_kind(int32_t entry);
const char* panel_other_name(int32_t entry);
int32_t panel_other_kind(int32_t entry);

// Whether the layout can use the tables of a document of layer_count
// layers: counts within the tables (at most 16 pair and 12 other entries),
// the tables there for the entries read, the names there when a pair is
// read, every non-negative entry naming a layer, and room under max_layers
// for every partner layer to be made. A refused table leaves the document
// as it is.
bool panel_tables_usable(const int32_t* pairs, int32_t pair_count, const int32_t* others, int32_t other_count,
                         const char* const* names, int32_t layer_count, int32_t max_layers);

// Passes over the items of a large layer read items that lie apart in
// memory and, on a large board, outside the cache: each pass asks for the
// item this many places ahead, so that the reads overlap instead of each
// waiting for memory in turn.
inline constexpr size_t read_ahead = 8;

// The items a layer held when the layout began, read where they lie: each
// sub-layer's list up to the length it had then. Copies appended later lie
// past that length; a list that moves as it grows is found again through
// its sub-layer. (A table of pointers to them all would be a list as long
// as the board's, written and dropped for each layout.)
struct item_run {
    const item_list* list = nullptr;
    size_t count = 0;
};
struct layer_items {
    std::vector<item_run> runs;
    size_t count = 0;
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
};
layer_items items_at_start(const gbr_layer* l);

// The cached boxes of the items merged into box, and every aperture they
// use appended to apertures once, in the order of first use: one pass over
// items that on a large board lie outside the cache.
void survey_items(const layer_items& items, geo_rect& box, std::vector<const gbr_dcode*>& apertures);

// A run of copies at the end of a sub-layer's item list.
struct panel_copies {
    gbr_sublayer* sub = nullptr;
    size_t first = 0, end = 0;
};

// Copies of the items added to the target's first sub-layer (apertures
// re-homed into its table) and mirrored through the origin, across a
// vertical line for the side-by-side arrangement, else across a horizontal
// one; the items' boxes are merged into box, the copies' into clone_box.
// One pass reads the items (on a large board from memory, not the cache)
// and makes the copies (by maker: the panel's copies are one batch); a
// second pass over the copies, which lie together, mirrors them, so that
// every aperture is homed before the first twin is made. The target's
// merged outline and regions are dropped.
panel_copies add_mirrored_copies(gbr_layer& target, const layer_items& items, geo_rect& box, int32_t arrangement,
                                 geo_rect& clone_box, item_batch& maker);

// The boxes the same copies would have, merged into clone_box, for a target
// that is removed afterwards: the copies are not kept.
void unite_mirrored_boxes(gbr_layer& target, const layer_items& items,
                          std::span<const gbr_dcode* const> apertures, int32_t arrangement, geo_rect& clone_box);

// The layer emptied as gbr_layer::clear does, its items let go in list
// order, each read ahead.
void clear_layer(gbr_layer& l);

// How far the mirrored image moves so that it stands gap [in] right of the
// content (side by side) or above it.
geo_point panel_offset(const geo_rect& content, const geo_rect& clones, double gap, int32_t arrangement);

// The copies moved and their boxes computed again.
void move_items(const panel_copies& copies, geo_point offset);

// Sorts layers (and keys beside them) from index `from` on: for each
// position a, every later position b whose key is strictly smaller is
// exchanged with a. Layers of equal keys may change their order.
void exchange_sort_by_key(std::vector<layer_ptr>& layers, std::vector<int32_t>& keys, size_t from);

}  // namespace dova::boardcore
