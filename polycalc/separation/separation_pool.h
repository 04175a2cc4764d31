#pragma once

#include <cstddef>

#include "union/merge_pool.h"
#include "separation/separation.h"

// Large separations run on the merge tree of the union, with their own
// leaf size: each node joins the contacts of its straddling shapes with
// everything on both sides, after its children have joined theirs. The
// separation has its own pool of workers, decided once per process.
namespace polycalc {

inline constexpr size_t separation_leaf_size = 10000;
inline constexpr int separation_start_depth = 1;
// More workers than this never find work in a tree of 512 leaves at once.
inline constexpr size_t max_separation_workers = 64;

// The process's separation pool, decided at its first use from the
// worker-thread count: count - 1 workers when the count is 3 or more,
// otherwise none (null) for the rest of the process.
merge_pool* process_separation_pool();

// Joins every contact of the run's shapes through the tree on the pool and
// moves the root's groups behind those of `table`.
void separate_with_pool(separation_run& run, group_table& table, merge_pool& pool);

}  // namespace polycalc
