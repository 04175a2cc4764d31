/*
 * Turns work counted on many threads into timed reports on the thread that built the monitor, and
 * a refused report into a stop flag that the other threads see at their next checkpoint.
 */
#include "union/union_progress.h"

#include <algorithm>

namespace polycalc {

// A progress without a callback is treated as no progress at all.
union_monitor::union_monitor(const union_progress* progress, size_t total)
    : progress_(progress && progress->report ? progress : nullptr),
      total_(total),
      caller_(std::this_thread::get_id()) {}

bool union_monitor::checkpoint() {
    if (!progress_) return true;
    if (std::this_thread::get_id() == caller_) return report_if_due();
    return !stopped();
}

bool union_monitor::report_if_due() {
    if (!progress_) return true;
    if (stopped()) return false;
    const auto now = std::chrono::steady_clock::now();
    // next_report_ starts at the clock's epoch, so the first check normally reports at once.
    if (now < next_report_) return true;
    const size_t done = std::min(done_.load(std::memory_order_relaxed), total_);
    bool go_on = false;
    try {
        go_on = progress_->report(done, total_);
    } catch (...) {
        // A caller's report that throws stops the union rather than leaving
        // it half done through the library's flat entries.
    }
    if (!go_on) stopped_.store(true, std::memory_order_relaxed);
    // Counted from before the callback, so a slow report uses up part of the next interval.
    next_report_ = now + progress_->interval;
    return go_on;
}

std::chrono::milliseconds union_monitor::interval() const {
    return progress_ ? std::max(progress_->interval, std::chrono::milliseconds(1)) : std::chrono::milliseconds(0);
}

}  // namespace polycalc
