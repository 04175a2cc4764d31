#pragma once

#include <atomic>
#include <cstdint>

namespace polycalc {

// Process-wide settings of the library. Boardcore's worker threads create
// lists (and so store the thread count) concurrently: atomics keep that a
// plain race-free store.
struct library_settings {
    // Read once by each worker pool when it first starts.
    std::atomic<int32_t> worker_thread_count{1};
    // Join of polygon offsets: 0 square, 1 round, 2 miter.
    std::atomic<int32_t> offset_join_type{0};
};

library_settings& settings();

}  // namespace polycalc
