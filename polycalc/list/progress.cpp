/*
 * Turns counts of finished work into whole percentages for a caller's callback and remembers when
 * it asks to stop. report, finish and the function handed out by for_union share one last
 * percentage and one stop flag.
 */
#include "list/progress.h"

#include <algorithm>

namespace polycalc {

bool progress_relay::report(size_t done, size_t total) {
    if (stopped_) return false;
    if (!callback_) return true;
    const size_t capped = std::min(done, total);
    const auto percent = total == 0 ? 100u : static_cast<uint32_t>(100 * capped / total);
    // The rest of the division goes along as the second value: 7 of 30 gives 23 and 10.
    const auto remainder = total == 0 ? 0u : static_cast<uint32_t>(100 * capped % total);
    // A count of work that another phase restarts never moves the bar back.
    if (reported_ && percent < last_percent_) {
        if (callback_(last_percent_, 0, 0) == polycalc_api::progress_stop) stopped_ = true;
        return !stopped_;
    }
    last_percent_ = percent;
    reported_ = true;
    if (callback_(percent, remainder, 0) == polycalc_api::progress_stop) stopped_ = true;
    return !stopped_;
}

void progress_relay::finish() {
    if (stopped_ || !callback_) return;
    if (reported_ && last_percent_ == 100) return;
    last_percent_ = 100;
    reported_ = true;
    callback_(100, 0, 0);
}

union_progress progress_relay::for_union(std::chrono::milliseconds interval) {
    if (!callback_) return {};
    // The function keeps a pointer to this relay, so the relay must outlive it.
    return {[this](size_t done, size_t total) { return report(done, total); }, interval};
}

}  // namespace polycalc
