#include "geometry/list_progress.h"

#include <algorithm>

#include "common/progress_stop.h"

namespace dova::boardcore {

std::atomic<host_progress_fn> host_progress_callback{nullptr};

namespace {

// Set by the host's stop answer, cleared when the next export begins.
std::atomic<bool> stop_asked{false};
// The highest percentage report_host_progress_growing passed on since the
// export began, while an export runs (outside one, reports pass as they are).
std::atomic<int32_t> highest_growing{0};
std::atomic<bool> export_running{false};

}  // namespace

bool host_asked_to_stop() { return stop_asked.load(std::memory_order_acquire); }

bool report_host_progress(int32_t percent) {
    if (host_asked_to_stop()) return false;
    const host_progress_fn fn = host_progress_callback.load();
    if (!fn) return true;
    if (fn(percent) != boardcore_progress_stop) return true;
    stop_asked.store(true, std::memory_order_release);
    return false;
}

bool report_host_progress_growing(int32_t percent) {
    if (!export_running.load(std::memory_order_relaxed)) return report_host_progress(percent);
    int32_t highest = highest_growing.load(std::memory_order_relaxed);
    while (percent > highest && !highest_growing.compare_exchange_weak(highest, percent, std::memory_order_relaxed)) {
    }
    return report_host_progress(std::max(percent, highest));
}

void begin_host_progress(host_progress_fn fn) {
    host_progress_callback.store(fn);
    highest_growing.store(0, std::memory_order_relaxed);
    export_running.store(true, std::memory_order_relaxed);
    stop_asked.store(false, std::memory_order_release);
}

host_progress_scope::~host_progress_scope() {
    stop_asked.store(false, std::memory_order_release);
    export_running.store(false, std::memory_order_relaxed);
}

bool report_list_progress(size_t i, size_t n) {
    if (!host_progress_callback.load() || n == 0) return !host_asked_to_stop();
    return report_host_progress(static_cast<int32_t>(100u * static_cast<uint64_t>(i) / n));
}

}  // namespace dova::boardcore
