#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>

// How a long union tells its caller how far it has come, and how the caller
// stops it.
namespace polycalc {

struct union_progress {
    // Called with the shapes merged so far and the union's shape count, on
    // the thread that called the union; false stops the union, which then
    // fails with its destination unchanged.
    std::function<bool(size_t done, size_t total)> report;
    // Longest time between two reports while the union works.
    std::chrono::milliseconds interval{250};
};

// One union's progress: work done counted from any thread, reports made on
// the calling thread when due. Without a progress to report to it costs
// nothing and never stops the work.
class union_monitor {
public:
    union_monitor(const union_progress* progress, size_t total);
    union_monitor(const union_monitor&) = delete;
    union_monitor& operator=(const union_monitor&) = delete;

    // Counts work done; any thread.
    void advance(size_t units) {
        if (progress_) done_.fetch_add(units, std::memory_order_relaxed);
    }
    // Between steps of work, on any thread: false once the union is to
    // stop. On the calling thread it reports first when a report is due.
    bool checkpoint();
    // On the calling thread while it waits for workers: reports when due;
    // false once the union is to stop.
    bool report_if_due();
    bool stopped() const { return stopped_.load(std::memory_order_relaxed); }
    bool reporting() const { return progress_ != nullptr; }
    std::chrono::milliseconds interval() const;

private:
    const union_progress* progress_;
    size_t total_;
    std::thread::id caller_;
    std::atomic<size_t> done_{0};
    std::atomic<bool> stopped_{false};
    std::chrono::steady_clock::time_point next_report_{};  // calling thread only
};

}  // namespace polycalc
