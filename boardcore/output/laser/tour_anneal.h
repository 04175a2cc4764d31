#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/geo_types.h"

namespace dova::boardcore {

// Travelling orders for the laser: simulated annealing of a closed tour by
// segment reversals and transports, a Metropolis test and geometric
// cooling (temperature 0.5, times 0.8 after each temperature; up to 300 N
// trials per temperature, ended early by 30 N accepted moves; stopped by a
// temperature without any accepted move). The random draws are re-seeded
// at the start of every run, so one input always gives one order.
//
// Positions run 1..N and the tour is closed: position N is followed by 1.
// An optimiser only permutes the order; it needs N >= 4 (with fewer, no
// segment of three or more positions can be drawn) and leaves a shorter
// order as it is.

// A city of a tour: where the cut starts and where it ends [in].
struct tour_city {
    geo_point start{};
    geo_point end{};
};

// The positions a move touches: [1], [2] the segment; reversal fills [3],
// [4] (its outer neighbours), transport [3] to [6] (the gap it moves to and
// the segment's old neighbours).
struct tour_move {
    int32_t n[7] = {};
};

// Cost changes of the two moves, S(k) and E(k) the start and end of the
// city at position k. The city array is indexed by the order's entries.
double reverse_cost_cities(std::span<const tour_city> cities, std::span<const int32_t> order_1based, int32_t count,
                           tour_move& move);
double transport_cost_cities(std::span<const tour_city> cities, std::span<const int32_t> order_1based, int32_t count,
                             tour_move& move);

// The moves themselves on a 1-based order of count positions; scratch is
// resized as needed.
void reverse_segment(std::span<int32_t> order_1based, int32_t count, const tour_move& move);
void transport_segment(std::vector<int32_t>& scratch, std::span<int32_t> order_1based, int32_t count,
                       const tour_move& move);

// The laser program's tour of single points: cities 1..count of cities
// (entry 0 unused) reached through order entries 1..count (entry 0 unused).
// At most 150 temperatures; progress to the host callback: 1 at the start,
// floor(2k/3) after the k-th temperature when it accepted a move, 100 at
// the end.
void anneal_tour_single(std::span<const geo_point> cities, std::span<int32_t> order, int32_t count);

// One slice of a partitioned tour, annealed as a closed tour of its own:
// the slice's entries are permuted among themselves. At most 100
// temperatures, and an uphill move of 1 inch or more is never taken. Uses
// only its own random state, so slices may run on any threads at once.
void anneal_tour_slice(std::span<const tour_city> cities, std::span<int32_t> slice);

}  // namespace dova::boardcore
