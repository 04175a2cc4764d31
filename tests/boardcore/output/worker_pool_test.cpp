// The worker pool: batches run concurrently on their slots, slots without a
// thread fall back to the calling thread, failures come back to the caller.
// The sharing out of region unions: slice plans and the merge driver's
// order of steps, on region lists of counts only.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../model/scoped_setting.h"
#include "document/bindings/polycalc_binding.h"
#include "output/region_merge.h"
#include "output/worker_pool.h"

using namespace dova::boardcore;

namespace {

using thread_ids = std::vector<std::thread::id>;

// Runs n jobs that each record the thread they ran on.
thread_ids run_recording(worker_pool& pool, int32_t n) {
    thread_ids ran(static_cast<size_t>(n));
    std::vector<std::function<void()>> jobs;
    for (size_t i = 0; i < ran.size(); ++i) jobs.emplace_back([&ran, i] { ran[i] = std::this_thread::get_id(); });
    pool.run(jobs);
    return ran;
}

}  // namespace

TEST(worker_pool, batch_runs_all_slots_at_once) {
    worker_pool pool(8, 8);
    EXPECT_EQ(pool.slot_count(), 8);
    EXPECT_EQ(pool.running_threads(), 8);
    // Every job waits until all have arrived: a pool that ran them one by
    // one would leave the first waiting out its deadline.
    std::latch all_in(8);
    std::vector<char> met(8, 0);
    std::vector<std::function<void()>> jobs;
    for (size_t i = 0; i < 8; ++i)
        jobs.emplace_back([&, i] {
            all_in.count_down();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!all_in.try_wait() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
            met[i] = all_in.try_wait();
        });
    pool.run(jobs);
    EXPECT_EQ(met, std::vector<char>(8, 1));

    // A second batch on the same threads.
    const thread_ids ran = run_recording(pool, 8);
    for (const auto& id : ran) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(worker_pool, slots_without_thread_and_extra_jobs_run_on_the_caller) {
    worker_pool pool(4, 2);
    EXPECT_EQ(pool.slot_count(), 4);
    EXPECT_EQ(pool.running_threads(), 2);
    const thread_ids ran = run_recording(pool, 6);
    const auto me = std::this_thread::get_id();
    EXPECT_NE(ran[0], me);
    EXPECT_NE(ran[1], me);
    EXPECT_NE(ran[0], ran[1]);
    for (size_t i = 2; i < 6; ++i) EXPECT_EQ(ran[i], me) << i;
}

TEST(worker_pool, failed_job_is_rethrown_after_the_others_finish) {
    worker_pool pool(3, 3);
    std::vector<char> done(3, 0);
    std::vector<std::function<void()>> jobs{
        [&] { done[0] = 1; },
        [] { throw std::runtime_error("slot 1"); },
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            done[2] = 1;
        },
    };
    EXPECT_THROW(pool.run(jobs), std::runtime_error);
    EXPECT_EQ(done, (std::vector<char>{1, 0, 1}));
    // The failure is not carried into the next batch.
    jobs[1] = [&] { done[1] = 1; };
    EXPECT_NO_THROW(pool.run(jobs));
    EXPECT_EQ(done[1], 1);
}

TEST(region_merge, slices_follow_the_target) {
    struct row {
        const char* name;
        std::vector<int32_t> counts;
        int32_t k;
        std::vector<std::pair<int32_t, int32_t>> slices;  // first, count
    };
    const std::vector<row> rows{
        {"four equal regions, four slots (target 602)", {600, 600, 600, 600}, 4, {{0, 2}, {2, 2}}},
        {"remainder takes a slot", {500, 500, 500, 500, 500, 500, 500, 500, 500, 500}, 4,
         {{0, 3}, {3, 3}, {6, 3}, {9, 1}}},
        {"one slot takes everything", {10, 2000, 30}, 1, {{0, 3}}},
        {"a large region closes its slice", {100, 1500, 100, 100}, 2, {{0, 2}, {2, 2}}},
        {"no regions", {}, 4, {}},
        {"no slots", {600, 600}, 0, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::pair<int32_t, int32_t>> got;
        for (const merge_slice& s : plan_merge_slices(r.counts, r.k)) got.emplace_back(s.first, s.count);
        EXPECT_EQ(got, r.slices);
    }
}

TEST(region_merge, slices_cover_every_region_once_within_k_slots) {
    std::mt19937 rng(37);
    for (int trial = 0; trial < 500; ++trial) {
        std::vector<int32_t> counts(std::uniform_int_distribution<size_t>(1, 40)(rng));
        for (auto& c : counts) c = std::uniform_int_distribution<int32_t>(0, 799)(rng);
        const int32_t k = std::uniform_int_distribution<int32_t>(1, 16)(rng);
        const auto slices = plan_merge_slices(counts, k);
        ASSERT_LE(static_cast<int32_t>(slices.size()), k) << "trial " << trial;
        int32_t next = 0;
        for (const auto& s : slices) {
            ASSERT_EQ(s.first, next) << "trial " << trial;
            ASSERT_GT(s.count, 0) << "trial " << trial;
            next += s.count;
        }
        ASSERT_EQ(next, static_cast<int32_t>(counts.size())) << "trial " << trial;
    }
}

namespace {

// Regions as shape counts and merged flags; every step the driver takes is
// logged ("alone 2", "pool", "serial", "job 0 1", ...).
struct fake_regions {
    std::vector<int32_t> shapes;
    std::vector<char> merged;
    std::vector<int32_t> job_leaves;  // regions the job leaves unmerged
    std::mutex log_mutex;
    std::vector<std::string> log;
    worker_pool* pool = nullptr;
    int64_t shapes_merged_before = 0;

    explicit fake_regions(std::vector<int32_t> counts) : shapes(std::move(counts)), merged(shapes.size(), 0) {}

    void note(std::string s) {
        std::lock_guard lock(log_mutex);
        log.push_back(std::move(s));
    }
    bool leaves(int32_t r) const { return std::find(job_leaves.begin(), job_leaves.end(), r) != job_leaves.end(); }

    region_merge_ops ops() {
        region_merge_ops o;
        o.region_count = static_cast<int32_t>(shapes.size());
        o.shapes_merged_before = shapes_merged_before;
        o.contour_shapes = [this](int32_t r) { return shapes[static_cast<size_t>(r)]; };
        o.merged = [this](int32_t r) { return merged[static_cast<size_t>(r)] != 0; };
        o.merge_one = [this](int32_t r) {
            note("alone " + std::to_string(r));
            merged[static_cast<size_t>(r)] = 1;
        };
        o.merge_serial = [this] {
            note("serial");
            for (auto& m : merged) m = 1;
        };
        o.merge_job = [this](std::span<const int32_t> regions) {
            std::string s = "job";
            for (int32_t r : regions) {
                s += " " + std::to_string(r);
                if (!leaves(r)) merged[static_cast<size_t>(r)] = 1;
            }
            note(s);
        };
        return o;
    }

    void run() {
        run_region_merge(ops(), [this]() -> worker_pool& {
            note("pool");
            return *pool;
        });
        // Jobs log in whatever order they finish; they log nothing else
        // and nothing else is logged while they run.
        const auto is_job = [](const std::string& s) { return s.starts_with("job"); };
        const auto first = std::find_if(log.begin(), log.end(), is_job);
        std::sort(first, std::find_if_not(first, log.end(), is_job));
    }
};

}  // namespace

TEST(region_merge, driver_steps) {
    struct row {
        const char* name;
        std::vector<int32_t> shapes;
        int32_t workers;
        int32_t slots;
        std::vector<int32_t> job_leaves;
        std::vector<std::string> log;
        int64_t shapes_merged_before = 0;
    };
    const std::vector<row> rows{
        {"ten regions of 50 stay on the calling thread", std::vector<int32_t>(10, 50), 4, 4, {}, {"serial"}},
        {"four of 600 go out in two slices", {600, 600, 600, 600}, 4, 4, {}, {"pool", "job 0 1", "job 2 3"}},
        {"a region of 900 is merged before the pool starts", {600, 900, 600}, 4, 4, {},
         {"alone 1", "pool", "job 0", "job 2"}},
        {"large regions alone leave a small rest to the serial merge", {900, 850, 100}, 4, 4, {},
         {"alone 0", "alone 1", "serial"}},
        {"one worker merges serially", {600, 600, 600, 600}, 1, 3, {}, {"pool", "serial"}},
        {"a worker count beyond the slots uses the three slots", std::vector<int32_t>(12, 100), 8, 3, {},
         {"pool", "job 0 1 2 3 4", "job 10 11", "job 5 6 7 8 9"}},
        {"regions a job leaves are merged alone afterwards", {600, 600, 600, 600}, 4, 4, {1, 3},
         {"pool", "job 0 1", "job 2 3", "alone 1", "alone 3"}},
        {"shapes merged before count toward the serial limit", {100, 100, 100, 100}, 4, 4, {},
         {"pool", "job 0 1", "job 2 3"}, 600},
        {"up to the limit with them stays serial", {100, 100, 100, 100}, 4, 4, {}, {"serial"}, 599},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        dova::test::scoped_setting count(worker_thread_count, r.workers);
        // Two threads: later slices run on the calling thread.
        worker_pool pool(r.slots, 2);
        fake_regions regions(r.shapes);
        regions.job_leaves = r.job_leaves;
        regions.pool = &pool;
        regions.shapes_merged_before = r.shapes_merged_before;
        regions.run();
        EXPECT_EQ(regions.log, r.log);
        EXPECT_EQ(regions.merged, std::vector<char>(r.shapes.size(), 1));
    }
}

TEST(region_merge, finished_jobs_take_over_the_rest_of_a_slow_slice) {
    // Eight runs' worth of regions in four slices of about two runs each.
    // The run that holds region 0 (the first merge_claim_regions entries)
    // waits until every region outside those is merged: only other jobs can
    // merge the rest of its slice, so a driver that left each slice to its
    // own job (or handed out a slice in one call) would keep it waiting out
    // its deadline.
    const int32_t n = 8 * merge_claim_regions;
    dova::test::scoped_setting count(worker_thread_count, 4);
    worker_pool pool(4, 4);
    std::vector<std::atomic<int32_t>> merges(static_cast<size_t>(n));
    std::atomic<int32_t> merged_outside_first_run{0};
    bool first_run_saw_the_rest = false;
    region_merge_ops ops;
    ops.region_count = n;
    ops.contour_shapes = [](int32_t) { return 10; };
    ops.merged = [&](int32_t r) { return merges[static_cast<size_t>(r)].load() > 0; };
    ops.merge_one = [&](int32_t r) { ++merges[static_cast<size_t>(r)]; };
    ops.merge_serial = [] { FAIL() << "a total of 2560 shapes goes to the pool"; };
    ops.merge_job = [&](std::span<const int32_t> regions) {
        const bool first_run = regions.front() == 0;
        if (first_run) {
            const int32_t rest = n - merge_claim_regions;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (merged_outside_first_run.load() < rest && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            first_run_saw_the_rest = merged_outside_first_run.load() == rest;
        }
        for (int32_t r : regions) {
            ++merges[static_cast<size_t>(r)];
            if (!first_run) ++merged_outside_first_run;
        }
    };
    run_region_merge(ops, [&]() -> worker_pool& { return pool; });
    EXPECT_TRUE(first_run_saw_the_rest);
    for (int32_t r = 0; r < n; ++r) EXPECT_EQ(merges[static_cast<size_t>(r)].load(), 1) << "region " << r;
}
