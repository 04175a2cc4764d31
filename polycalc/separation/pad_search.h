#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "list/calc_list.h"
#include "list/progress.h"
#include "union/union.h"

// Pairwise comparisons of two or more lists: the pad search (the largest
// shape of one list inside each shape of another, minus the ones touching
// obstacles) and the contact flags of two lists.
namespace polycalc {

// For each query shape, the shapes of `stored` lying inside it (or equal to
// it). Pick mode 0: the largest one per query, in query order (a shape may
// come more than once); otherwise every shape lying in some query, once,
// in stored order. Marks of stored shapes end 1 when inside some query, of
// query shapes 1 when they hold one.
std::vector<calc_shape*> pick_contained_shapes(shape_set queries, shape_set stored, uint32_t pick_mode,
                                               calc_progress_callback progress);
// The candidates, in order, that touch no obstacle; candidate marks end 1
// for the dropped ones.
std::vector<calc_shape*> drop_touching(std::span<calc_shape* const> candidates, shape_set obstacles,
                                       calc_progress_callback progress);
// Picks of `second` in `first`, minus those touching `third` or `fourth`;
// copies appended to result.
void find_contained_pads(shape_set first, shape_set second, shape_set third, shape_set fourth, calc_list& result,
                         uint32_t pick_mode, calc_progress_callback progress);

// Every shape's mark becomes 1 when it touches a shape of the other set,
// else 0. Nothing is touched when either set is empty.
void flag_touching_pairs(shape_set first, shape_set second, calc_progress_callback progress);

}  // namespace polycalc
