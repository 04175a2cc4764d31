#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "output/laser/stencil_job.h"
#include "output/laser/tour_anneal.h"

namespace dova::boardcore {

// The stencil layers' tour: the order is cut into slices of at most
// tour_slice_limit positions by halving along the longer side of their
// cities' box, the slices are annealed in parallel on the worker pool, and
// the sub-tours are joined again, the last split first.

inline constexpr int32_t tour_slice_limit = 2000;

// Positions first..last of the order, inclusive (0-based).
struct tour_range {
    int32_t first = 0;
    int32_t last = 0;
    int32_t size() const { return last - first + 1; }
    bool operator==(const tour_range&) const = default;
};

// One split: the two ranges it made and the cities on either side of the cut.
struct tour_join {
    tour_range a;
    tour_range b;
    int32_t key1 = 0;
    int32_t key2 = 0;
};

struct tour_partition {
    std::vector<tour_range> ranges;  // in position order
    std::vector<tour_join> joins;    // in the order of the splits
};

// Splits positions 0..last into slices, sorting each range it splits by
// the start x of its cities when their box is strictly wider than high,
// else by start y (exact coordinates, ties by city index).
tour_partition partition_tour(std::span<const tour_city> cities, std::span<int32_t> order, int32_t last);

// Joins two neighbouring sub-tours into one closed tour through the edge
// next to key1 in a and the best edge of b. A key that is not in its
// range prints "error inthread_calc_tuihuo_out_compress" and leaves the
// order as it is; a single-position b changes nothing.
void join_tours(std::span<const tour_city> cities, std::span<int32_t> order, tour_range a, tour_range b, int32_t key1,
                int32_t key2);

// Rewrites the range as the path that starts at position start and walks
// away from its neighbour position (backwards when neighbour is start's
// cyclic successor within the range), wrapping within the range.
void rotate_range_to_path(std::span<int32_t> order, tour_range range, int32_t start, int32_t neighbour);

// Partition, slices on the worker pool in batches of at most
// usable_worker_slots jobs, joins last first. Positions 0..last.
void anneal_tour_partitioned(std::span<const tour_city> cities, std::span<int32_t> order, int32_t last);

// The writing order of a stencil layer's contours: their first steps as
// cities, the source order unless there are more than 3 contours and
// calc_path is set. Empty contours count as cities at the origin.
std::vector<int32_t> order_contours_by_tour(const std::vector<cut_path>& contours, bool calc_path);

}  // namespace dova::boardcore
