#pragma once

#include <cstdint>
#include <span>

#include "model/gbr_sublayer.h"

namespace dova::boardcore {

// Shared steps of the sub-layer list edits.

// Items whose scratch mark is nonzero leave the item list, order kept,
// appended to out when given; selection and highlight drop them too. The
// marks of every item and of every selected or highlighted one must be set.
void take_marked_items(gbr_sublayer& s, item_list* out);
// The same with the leaving items flagged nonzero in leaving (one flag per
// item, list order), appended to out: the list pass reads no item, which on
// a large layer spares a cache miss per item. The marks of the selected and
// highlighted items must be set as for take_marked_items.
void take_flagged_items(gbr_sublayer& s, std::span<const uint8_t> leaving, item_list& out);

// Scratch marks: 0 on every item, then 1, 2, ... on the selected items in
// the order of their first selection entry; returns how many were ranked.
int32_t rank_selection(gbr_sublayer& s);

// The selected items ranked by rank_selection, in rank order.
item_list ranked_items(const gbr_sublayer& s, int32_t ranked);

// A trace stroked thinner than 1e-6 in: an outline drawing, not copper.
bool has_zero_width_stroke(const gbr_item& item);

// A clone whose aperture is the table's (the same, an equal one, or a copy
// added under the lowest free number from 10), D-code number and bounds
// set; null for an item with an aperture when there is no table.
item_ptr clone_for_table(const gbr_item& item, gbr_dcode_table* table);

}  // namespace dova::boardcore
