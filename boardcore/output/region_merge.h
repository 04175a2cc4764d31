#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "output/worker_pool.h"

namespace dova::boardcore {

// How the unions of a layer's outline regions are shared out: large regions
// alone on the calling thread, small totals serially, the rest in slices of
// consecutive regions on the worker pool, balanced by contour shape count.
// The driver knows regions only through the callbacks, so the regions'
// owner decides what merging one means.

// Regions of this many contour shapes or more are merged one by one on the
// calling thread before the pool is used, so that the slices stay balanced.
inline constexpr int32_t merge_alone_from_shapes = 800;
// Regions left holding at most this many contour shapes in all are merged
// serially: handing them to the pool costs more than it saves.
inline constexpr int32_t merge_serial_up_to_shapes = 999;

// A job that has finished its own slice takes over regions not yet started
// of the other slices, this many consecutive entries at a time. Regions are
// sorted largest box first, so the regions whose unions cost most (several
// overlapping shapes) gather in the first slice: without help, its job would
// hold up the batch long after the others end. Small enough that the last
// run claimed costs little beside a slice, large enough that claiming costs
// nothing beside the unions.
inline constexpr int32_t merge_claim_regions = 32;

// A run of consecutive entries of the list of regions still to merge.
struct merge_slice {
    int32_t first = 0;
    int32_t count = 0;
};

// Cuts regions with these contour shape counts into at most k slices: the
// target is (total + 2k) / k; a slice ends where its sum reaches the target
// and a non-empty remainder is one more slice. Nothing for k below 1.
std::vector<merge_slice> plan_merge_slices(std::span<const int32_t> shape_counts, int32_t k);

// What the driver needs of a region list. Every callback runs on the
// calling thread except merge_job, which runs on a worker or, for a slot
// without a thread, on the calling thread.
struct region_merge_ops {
    int32_t region_count = 0;
    std::function<int32_t(int32_t region)> contour_shapes;
    // The region's union is not empty.
    std::function<bool(int32_t region)> merged;
    // Merges one region now.
    std::function<void(int32_t region)> merge_one;
    // Merges the whole list one region after the other (with progress).
    std::function<void()> merge_serial;
    // The worker job: merges what it can of these regions; a region it
    // leaves unmerged is merged alone afterwards. Runs handed out are
    // disjoint, and each region is handed out once.
    std::function<void(std::span<const int32_t> regions)> merge_job;
    // Contour shapes of regions the owner united before the driver runs
    // (cheap ones, taken out of the list ahead of the rest): they still
    // count toward the serial limit, so the costly rest is not left to one
    // thread just because the cheap regions went first.
    int64_t shapes_merged_before = 0;
};

// Merges every region of the list: the large ones alone; then, of the
// regions still unmerged, a total of up to 999 shapes (with
// shapes_merged_before) serially, else slices
// on the first k pool slots, k = min(worker count, slot count) (serially
// when k is 1); finally every region still unmerged alone, in list order.
// Each slot's job merges its own slice in runs of merge_claim_regions, then
// runs not yet claimed of the following slices; every region is so merged
// by exactly one job, whichever finishes first.
// start_pool is called only when the pool is needed. A failure a job threw
// is rethrown after the batch.
void run_region_merge(const region_merge_ops& ops,
                      const std::function<worker_pool&()>& start_pool = start_worker_pool);

}  // namespace dova::boardcore
