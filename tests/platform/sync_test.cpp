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
    for (auto& w : workers) w.join();
    EXPECT_EQ(passed, 4);
    EXPECT_TRUE(start.wait_for(0ms));  // stays set
    start.reset();
    EXPECT_FALSE(start.is_set());
}

TEST(Sync, SemaphoreCountsPostsForAPool) {
    semaphore done;
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i) workers.emplace_back([&] { done.post(); });
    for (int i = 0; i < 8; ++i) done.wait();
    EXPECT_FALSE(done.try_wait());
    EXPECT_FALSE(done.wait_for(5ms));
    for (auto& w : workers) w.join();
}
