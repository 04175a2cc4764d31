#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace dova::platform {

// An event that stays signalled until reset: every waiter passes while it
// is set. Worker pools use one to start and one to report each job.
class manual_reset_event {
public:
    explicit manual_reset_event(bool initially_set = false) : set_(initially_set), polled_(initially_set) {}
    void set();
    void reset();
    bool is_set() const;
    void wait() const;
    // True when the event was set within the time.
    bool wait_for(std::chrono::milliseconds limit) const;
    // Polls without sleeping for at most the time; true when the event was
    // set within it. For hand-overs that come again within microseconds,
    // where a sleeping waiter would pay the scheduler's wake-up each time.
    bool spin_until_set(std::chrono::nanoseconds limit) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool set_;
    // set_ as seen without the lock; stored with release under the lock, so
    // a poller that sees it set also sees what was written before set().
    std::atomic<bool> polled_{false};
};

// A counting semaphore whose waiters sleep on a condition variable.
class semaphore {
public:
    explicit semaphore(std::size_t initial = 0) : count_(initial) {}
    void post();
    void wait();
    bool try_wait();
    bool wait_for(std::chrono::milliseconds limit);

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::size_t count_;
};

}  // namespace dova::platform
