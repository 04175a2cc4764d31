// The process's pool is started once, sized by the worker count of its
// first start and at least by the processors drawing shares its work
// among. A program of its own: nothing else may start the pool first.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "document/bindings/polycalc_binding.h"
#include "output/worker_pool.h"

using namespace dova::boardcore;

TEST(worker_pool_start, count_0_starts_a_thread_per_drawing_share_and_stores_1_and_a_second_start_changes_nothing) {
    const int32_t processors = static_cast<int32_t>(std::max(std::thread::hardware_concurrency(), 1u));
    EXPECT_EQ(drawing_worker_slots(), processors - 1);
    const int32_t slots = std::max(3, processors - 1);
    worker_thread_count.store(0);
    worker_pool& pool = start_worker_pool();
    EXPECT_EQ(worker_thread_count.load(), 1);
    EXPECT_EQ(pool.slot_count(), slots);
    EXPECT_EQ(pool.running_threads(), slots);
    // Computations keep to the worker count.
    EXPECT_EQ(usable_worker_slots(pool), 1);

    worker_thread_count.store(slots + 5);
    worker_pool& again = start_worker_pool();
    EXPECT_EQ(&again, &pool);
    EXPECT_EQ(again.slot_count(), slots);
    EXPECT_EQ(again.running_threads(), slots);
    // Callers never address slots the pool does not have.
    EXPECT_EQ(usable_worker_slots(again), slots);
    worker_thread_count.store(2);
    EXPECT_EQ(usable_worker_slots(again), 2);
}
