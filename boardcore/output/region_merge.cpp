#include "output/region_merge.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace dova::boardcore {

std::vector<merge_slice> plan_merge_slices(std::span<const int32_t> shape_counts, int32_t k) {
    std::vector<merge_slice> slices;
    if (k < 1) return slices;
    int64_t total = 0;
    for (int32_t c : shape_counts) total += c;
    // Above the mean by about two shapes, so that k - 1 full slices never
    // take all the regions and the remainder always has a slot.
    const int64_t target = (total + 2 * int64_t{k}) / k;
    int64_t sum = 0;
    int32_t first = 0;
    const auto n = static_cast<int32_t>(shape_counts.size());
    for (int32_t i = 0; i < n; ++i) {
        sum += shape_counts[static_cast<size_t>(i)];
        if (sum >= target) {
            slices.push_back({first, i + 1 - first});
            first = i + 1;
            sum = 0;
        }
    }
    if (first < n) slices.push_back({first, n - first});
    return slices;
}

namespace {

// The next unclaimed entry of one slice; on a cache line of its own, since
// every job reads every slice's cursor.
struct alignas(64) slice_cursor {
    std::atomic<int32_t> next{0};
    int32_t end = 0;
};

// Claims runs of the slice until none is left; each run goes to the job.
void merge_claimed_runs(const region_merge_ops& ops, std::span<const int32_t> waiting, slice_cursor& c) {
    for (;;) {
        const int32_t at = c.next.fetch_add(merge_claim_regions, std::memory_order_relaxed);
        if (at >= c.end) return;
        const int32_t count = std::min(merge_claim_regions, c.end - at);
        ops.merge_job(waiting.subspan(static_cast<size_t>(at), static_cast<size_t>(count)));
    }
}

}  // namespace

void run_region_merge(const region_merge_ops& ops, const std::function<worker_pool&()>& start_pool) {
    for (int32_t i = 0; i < ops.region_count; ++i)
        if (ops.contour_shapes(i) >= merge_alone_from_shapes && !ops.merged(i)) ops.merge_one(i);

    std::vector<int32_t> waiting;
    std::vector<int32_t> counts;
    waiting.reserve(static_cast<size_t>(ops.region_count));
    counts.reserve(static_cast<size_t>(ops.region_count));
    int64_t total = 0;
    for (int32_t i = 0; i < ops.region_count; ++i) {
        if (ops.merged(i)) continue;
        waiting.push_back(i);
        counts.push_back(ops.contour_shapes(i));
        total += counts.back();
    }
    if (waiting.empty()) return;
    if (total + ops.shapes_merged_before <= merge_serial_up_to_shapes) {
        ops.merge_serial();
        return;
    }
    worker_pool& pool = start_pool();
    const int32_t k = usable_worker_slots(pool);
    if (k <= 1) {
        ops.merge_serial();
        return;
    }

    const std::span<const int32_t> all(waiting);
    const std::vector<merge_slice> slices = plan_merge_slices(counts, k);
    const size_t n = slices.size();
    const auto cursors = std::make_unique<slice_cursor[]>(n);
    for (size_t s = 0; s < n; ++s) {
        cursors[s].next.store(slices[s].first, std::memory_order_relaxed);
        cursors[s].end = slices[s].first + slices[s].count;
    }
    std::vector<std::function<void()>> jobs;
    for (size_t s = 0; s < n; ++s)
        jobs.emplace_back([&ops, all, &cursors, n, s] {
            for (size_t d = 0; d < n; ++d) merge_claimed_runs(ops, all, cursors[(s + d) % n]);
        });
    pool.run(jobs);

    for (int32_t i = 0; i < ops.region_count; ++i)
        if (!ops.merged(i)) ops.merge_one(i);
}

}  // namespace dova::boardcore
