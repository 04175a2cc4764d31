/*
 * Blocks threads on a mutex and condition variable until a flag is set or a count rises above
 * zero. The event keeps its flag twice, both copies written under the mutex: set_ serves the
 * sleeping waits and polled_ the spin without a lock. Event waits leave the flag set, while a
 * semaphore wait takes one from the count before it returns.
 */
#include "sync/sync.h"

namespace dova::platform {

void manual_reset_event::set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
        polled_.store(true, std::memory_order_release);
    }
    changed_.notify_all();
}

void manual_reset_event::reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
    polled_.store(false, std::memory_order_release);
}

bool manual_reset_event::is_set() const {
    std::lock_guard lock(mutex_);
    return set_;
}

void manual_reset_event::wait() const {
    std::unique_lock lock(mutex_);
    // The flag is tested again after each wake-up, so a reset() that gets the mutex first sends
    // the waiter back to sleep.
    changed_.wait(lock, [this] { return set_; });
}

bool manual_reset_event::spin_until_set(std::chrono::nanoseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The clock is read once per round of polls: it costs more than one.
        for (int i = 0; i < 64; ++i) {
            if (polled_.load(std::memory_order_acquire)) return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        // One last poll after the deadline still counts a set() that came during the clock read.
        if (std::chrono::steady_clock::now() >= end) return polled_.load(std::memory_order_acquire);
    }
}

bool manual_reset_event::wait_for(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return set_; });
}

void semaphore::post() {
    {
        std::lock_guard lock(mutex_);
        ++count_;
    }
    posted_.notify_one();
}

void semaphore::wait() {
    std::unique_lock lock(mutex_);
    posted_.wait(lock, [this] { return count_ > 0; });
    --count_;
}

bool semaphore::try_wait() {
    std::lock_guard lock(mutex_);
    if (count_ == 0) return false;
    --count_;
    return true;
}

bool semaphore::wait_for(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (!posted_.wait_for(lock, limit, [this] { return count_ > 0; })) return false;
    --count_;
    return true;
}

}  // namespace dova::platform
