/*
 * Computes a mixed list of pads once on the main thread as a reference, then has eight workers
 * compute the same pads four times over and compares the results. The list and the reference are
 * finished before the first worker starts. Each worker reads the shared list and appends to its
 * own slot of the results, so no lock is needed. The comparison starts after the workers are
 * joined.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "laser_test_support.h"
#include "output/laser/pad_cut_paths.h"
#include "output/polycalc_operations.h"

using namespace dova::boardcore;
using namespace laser_test;

// Pad cut paths run on worker threads, one pad per thread at a time. Eight
// threads computing different pads at once must give what one thread gives
// (and, built with -fsanitize=thread, touch nothing shared).

namespace {

struct pad_result {
    bool ok = false;
    std::vector<cut_path> paths;
    std::vector<cut_path> failures;
};

// Coordinates are compared exactly, without a tolerance: the same calculation on the same input
// has to give the same doubles on any thread. A NaN would count as a difference, since it is
// unequal to itself.
bool same(const std::vector<cut_path>& a, const std::vector<cut_path>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) return false;
        for (size_t k = 0; k < a[i].size(); ++k)
            if (a[i][k].x != b[i][k].x || a[i][k].y != b[i][k].y || a[i][k].code != b[i][k].code) return false;
    }
    return true;
}

// Seven shapes in four sizes, s running from 0.01 to 0.016, make 28 pads. Threads 0 to 3 therefore
// get four pads a round and threads 4 to 7 three.
std::vector<shape_value> pads() {
    std::vector<shape_value> out;
    for (int i = 0; i < 4; ++i) {
        const double s = 0.01 + 0.002 * i;
        out.push_back(center_rect({0.1 * i, 0}, s, s / 2));
        out.push_back(circle({0.1 * i, 0.1}, s));
        out.push_back(track(s / 2, s / 2, {0.1 * i, 0.2}, {0.1 * i + s, 0.2 + s}, 0));
        out.push_back(track(s / 2, s / 3, {0.1 * i, 0.3}, {0.1 * i + s, 0.3 + s / 2}, 1));
        out.push_back(polygon({{0.1 * i, 0.4}, {0.1 * i + s, 0.4}, {0.1 * i + s, 0.4 + s / 2},
                               {0.1 * i + s / 2, 0.4 + s / 3}, {0.1 * i, 0.4 + s}}));
        out.push_back(arc_polygon(rounded_rect({0.1 * i, 0.5}, s, s * 0.8, s / 5)));
        // Too small for its lead-in: reported as a failure.
        out.push_back(polygon({{0.1 * i, 0.6}, {0.1 * i + 0.003, 0.6}, {0.1 * i, 0.603}}));
    }
    return out;
}

pad_result compute(const shape_value& pad) {
    pad_result r;
    r.ok = pad_cut_paths(pad, 0.002, r.paths, r.failures, 0.001);
    return r;
}

TEST(LaserThreads, EightThreadsGiveWhatOneGives) {
    // Binding is done here once, on the main thread, before a pad is computed or a worker started.
    ASSERT_EQ(bind_polycalc_operations(), 0);
    const std::vector<shape_value> list = pads();
    std::vector<pad_result> reference;
    for (const shape_value& pad : list) reference.push_back(compute(pad));
    for (const pad_result& r : reference) ASSERT_TRUE(r.ok);

    constexpr size_t threads = 8, rounds = 4;
    // Sized before the workers start, so the outer vector never reallocates while a worker is
    // appending to its own element.
    std::vector<std::vector<pad_result>> results(threads);
    std::vector<std::thread> workers;
    for (size_t t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it while the worker runs. The
        // rest is captured by reference and has to stay alive until the joins below.
        workers.emplace_back([&, t] {
            // Each thread takes every eighth pad, starting at its own.
            for (size_t round = 0; round < rounds; ++round)
                for (size_t i = t; i < list.size(); i += threads) results[t].push_back(compute(list[i]));
        });
    }
    for (std::thread& w : workers) w.join();
    for (size_t t = 0; t < threads; ++t) {
        // n follows the order in which the worker pushed its results, round after round. Thread 1
        // has pads 1, 9, 17 and 25, so its second round starts at n = 4.
        size_t n = 0;
        for (size_t round = 0; round < rounds; ++round)
            for (size_t i = t; i < list.size(); i += threads, ++n) {
                SCOPED_TRACE("thread " + std::to_string(t) + ", pad " + std::to_string(i));
                const pad_result& got = results[t][n];
                EXPECT_TRUE(got.ok);
                EXPECT_TRUE(same(got.paths, reference[i].paths));
                EXPECT_TRUE(same(got.failures, reference[i].failures));
            }
    }
    // One failure for each of the four small triangles. This also shows that the equal results
    // above include real failures and not just empty lists.
    size_t failed = 0;
    for (const pad_result& r : reference) failed += r.failures.size();
    EXPECT_EQ(failed, 4u);
}

}  // namespace
