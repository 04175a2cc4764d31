#pragma once

#include <cstddef>
#include <cstdint>

#include "common/polycalc_api.h"
#include "union/union_progress.h"

namespace polycalc {

// Progress of a list operation, as the flat entries take it.
using calc_progress_callback = polycalc_api::progress_fn;

// One operation's line to its caller's progress callback: the percentages
// it passes only grow and stay at or below 100, and once the callback has
// answered polycalc_api::progress_stop every later report answers false
// without calling it again. Used on the thread that called the operation
// only. Without a callback it reports nothing and never stops.
class progress_relay {
public:
    explicit progress_relay(calc_progress_callback callback) : callback_(callback) {}

    // Reports 100 done / total; false once the operation is to stop.
    bool report(size_t done, size_t total);
    // Reports 100 once when the operation ended and was not stopped.
    void finish();
    bool stopped() const { return stopped_; }

    // The same line as the union and the merge pool take it: reports at
    // most every `interval`, between steps of work.
    union_progress for_union(std::chrono::milliseconds interval);

private:
    calc_progress_callback callback_;
    uint32_t last_percent_ = 0;
    bool reported_ = false;
    bool stopped_ = false;
};

// Between reports of a long operation at most this long passes, so that a
// stop answered by the caller is seen soon and a progress bar moves on.
inline constexpr std::chrono::milliseconds relay_report_interval{40};

}  // namespace polycalc
