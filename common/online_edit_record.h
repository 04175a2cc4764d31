#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "common/geo_types.h"

// The request and answer of boardcore's online outline edit
// (_dova_pad_ch_online): ten pairs of doubles, lengths in inches, angles in
// degrees. Pairs are numbered from 1, as the operation codes describe them;
// a pair the caller does not set stays zero.
struct online_edit_record {
    std::array<geo_point, 10> pairs{};

    geo_point& pair(int n) { return pairs.at(static_cast<std::size_t>(n - 1)); }
    const geo_point& pair(int n) const { return pairs.at(static_cast<std::size_t>(n - 1)); }
};
static_assert(sizeof(online_edit_record) == 160);
static_assert(std::is_standard_layout_v<online_edit_record>);

// The operation codes: a pick finds the vertex or segment near pair 1
// within the tolerance of pair 2 and reports it; the step that follows it
// edits what was picked, as one undo step.
enum online_edit_code : int32_t {
    online_edit_delete_vertex = 11,
    online_edit_pick_segment_for_vertex = 21,
    online_edit_insert_vertex = 22,
    online_edit_pick_vertex = 31,
    online_edit_move_vertex = 32,
    online_edit_pick_segment_to_move = 41,
    online_edit_move_segment = 42,
    online_edit_pick_segment_for_arc = 51,
    online_edit_segment_to_arc = 52,
};

// A reported neighbour of a picked segment is absent when its x is at least
// this [inches]; boardcore writes 1e50 there.
inline constexpr double online_edit_no_neighbour_from = 1e9;
