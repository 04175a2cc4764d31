/*
 * Exercises the event and the semaphore between real threads: workers wait or post while the test
 * thread sets, polls and counts, then joins them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "sync/sync.h"

using namespace dova::platform;
using namespace std::chrono_literals;

TEST(Sync, ManualResetEventReleasesEveryWaiterUntilReset) {
    manual_reset_event start;
    std::atomic<int> passed{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            start.wait();
            ++passed;
        });
    EXPECT_FALSE(start.wait_for(10ms));
    start.set();
    // The joins return only if the one set() released all four workers.
    for (auto& w : workers) w.join();
    EXPECT_EQ(passed, 4);
    EXPECT_TRUE(start.wait_for(0ms));  // stays set
    start.reset();
    EXPECT_FALSE(start.is_set());
}

// The poll sees what was written before set(), follows reset(), and gives
// up at its limit.
TEST(Sync, ManualResetEventPollSeesTheSetAndItsData) {
    manual_reset_event ready;
    EXPECT_FALSE(ready.spin_until_set(50us));
    int payload = 0;
    std::thread writer([&] {
        // A plain int, so reading it after the poll relies on set() and the successful poll to
        // order this write first.
        payload = 42;
        ready.set();
    });
    while (!ready.spin_until_set(1ms)) {
    }
    EXPECT_EQ(payload, 42);
    writer.join();
    ready.reset();
    EXPECT_FALSE(ready.spin_until_set(0us));
    EXPECT_TRUE(manual_reset_event(true).spin_until_set(0us));
}

TEST(Sync, SemaphoreCountsPostsForAPool) {
    semaphore done;
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i) workers.emplace_back([&] { done.post(); });
    // Eight waits use up eight posts in whatever order the workers run, so the count is zero and
    // both tries below must fail.
    for (int i = 0; i < 8; ++i) done.wait();
    EXPECT_FALSE(done.try_wait());
    EXPECT_FALSE(done.wait_for(5ms));
    for (auto& w : workers) w.join();
}
