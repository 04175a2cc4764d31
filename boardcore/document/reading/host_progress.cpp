/*
 * Maps the percentages of single polycalc operations onto the scale of the whole export and
 * carries the host's stop answer back. A host_progress_part sets the shared offset and width that
 * forward_progress_to_host reads, and its destructor restores the full range.
 */
#include "document/reading/host_progress.h"

#include <atomic>

#include "common/polycalc_api.h"

namespace dova::boardcore {

namespace {

// The running part of the export's percentage: its first percent and its
// width (the whole, outside parts).
std::atomic<int32_t> part_first{0};
std::atomic<int32_t> part_width{100};

}  // namespace

int32_t forward_progress_to_host(uint32_t percent, uint32_t /*remainder*/, uint32_t /*count*/) {
    const int32_t within = static_cast<int32_t>(percent > 100 ? 100 : percent);
    // Part 1 of 3 has first 33 and width 33, so 50 percent within it shows as 33 + 50 * 33 / 100 =
    // 49.
    const int32_t shown = part_first.load(std::memory_order_relaxed) +
                          within * part_width.load(std::memory_order_relaxed) / 100;
    return report_host_progress_growing(shown) ? 0 : polycalc_api::progress_stop;
}

bool report_host_pass(size_t i, size_t n, int32_t from, int32_t to) {
    if (n == 0 || i % host_pass_stride != 0) return !host_asked_to_stop();
    // Multiplied in 64 bits before dividing, so a large i cannot overflow.
    const auto share = static_cast<int64_t>(to - from) * static_cast<int64_t>(i) / static_cast<int64_t>(n);
    return report_host_progress_growing(from + static_cast<int32_t>(share));
}

int32_t ignore_progress(uint32_t, uint32_t, uint32_t) { return 0; }

host_progress_part::host_progress_part(size_t i, size_t n) {
    if (n == 0 || i >= n) return;
    // Both ends round down alike, so neighbouring parts meet: n = 3 gives the bounds 0, 33, 66 and
    // 100.
    const auto first = static_cast<int32_t>(100 * i / n), next = static_cast<int32_t>(100 * (i + 1) / n);
    part_first.store(first, std::memory_order_relaxed);
    part_width.store(next - first, std::memory_order_relaxed);
}

host_progress_part::~host_progress_part() {
    part_first.store(0, std::memory_order_relaxed);
    part_width.store(100, std::memory_order_relaxed);
}

}  // namespace dova::boardcore
