#include "output/region_merge.h"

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
    if (total <= merge_serial_up_to_shapes) {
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
    std::vector<std::function<void()>> jobs;
    for (const merge_slice& s : plan_merge_slices(counts, k)) {
        const auto slice = all.subspan(static_cast<size_t>(s.first), static_cast<size_t>(s.count));
        jobs.emplace_back([&ops, slice] { ops.merge_job(slice); });
    }
    pool.run(jobs);

    for (int32_t i = 0; i < ops.region_count; ++i)
        if (!ops.merged(i)) ops.merge_one(i);
}

}  // namespace dova::boardcore
