// The process's pool is started once, sized by the worker count of its
// first start. A program of its own: nothing else may start the pool first.
#include <gtest/gtest.h>

#include "document/bindings/polycalc_binding.h"
#include "output/worker_pool.h"

using namespace dova::boardcore;

TEST(worker_pool_start, count_0_starts_three_threads_and_stores_1_and_a_second_start_changes_nothing) {
    worker_thread_count.store(0);
    worker_pool& pool = start_worker_pool();
    EXPECT_EQ(worker_thread_count.load(), 1);
    EXPECT_EQ(pool.slot_count(), 3);
    EXPECT_EQ(pool.running_threads(), 3);
    EXPECT_EQ(usable_worker_slots(pool), 1);

    worker_thread_count.store(8);
    worker_pool& again = start_worker_pool();
    EXPECT_EQ(&again, &pool);
    EXPECT_EQ(again.slot_count(), 3);
    EXPECT_EQ(again.running_threads(), 3);
    // Callers never address slots the pool does not have.
    EXPECT_EQ(usable_worker_slots(again), 3);
}
