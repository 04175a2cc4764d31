/*
 * Times the grouping of shapes into separate objects on generated boards, with and without a pool
 * of workers, and a sweep variant that takes no pool. Both benchmarks build their board from seed
 * 3, so at 100,000 shapes they work on the same input and their times compare directly. Boards and
 * pool are made before the timed loops.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "list/calc_list.h"
#include "separation/separation.h"
#include "union/union.h"
#include "separation/separation_pool.h"

namespace {

using namespace polycalc;

// A board-like scatter over 30 x 20 inches: pads, short tracks and
// triangles, every shape its own object.
calc_list board(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> x(0, 30), y(0, 20), size(0.01, 0.06);
    calc_list l;
    for (int i = 0; i < n; ++i) {
        // Braced initialisers draw in written order, x before y, so a seed repeats its scatter.
        const geo_point c{x(rng), y(rng)};
        shape_ptr s;
        if (i % 3 == 0)
            s = make_line(c, {c.x + 0.2, c.y + 0.05}, 0.008);
        else if (i % 3 == 1)
            s = make_round(c, size(rng));
        else
            s = make_polygon(std::vector<geo_point>{c, {c.x + size(rng), c.y}, {c.x, c.y + size(rng)}});
        // Tags run from 1 to n, one per shape.
        calc_list_append_tagged(l, std::move(s), i + 1);
    }
    return l;
}

void separation(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    const auto workers = static_cast<size_t>(state.range(1));
    calc_list l = board(n, 3);
    const auto shapes = shapes_of(l);
    std::unique_ptr<merge_pool> pool;
    // With one worker the pool stays null.
    if (workers >= 2) pool = std::make_unique<merge_pool>(workers);
    std::vector<uint32_t> groups;
    for (auto _ : state) {
        separate_objects(shapes, groups, pool.get());
        benchmark::DoNotOptimize(groups.data());
    }
    // The largest group number found; groups must not be empty here.
    state.counters["groups"] = static_cast<double>(*std::max_element(groups.begin(), groups.end()));
    state.counters["workers"] = static_cast<double>(workers >= 2 ? workers : 1);
}

const int64_t all_workers = std::max<int64_t>(2, std::thread::hardware_concurrency() - 1);

// Wall time, because the main thread's CPU time would miss work done on pool threads.
BENCHMARK(separation)
    ->Args({100000, 1})
    ->Args({100000, all_workers})
    ->Args({20000, 1})
    ->Args({20000, all_workers})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void sweep(benchmark::State& state) {
    calc_list l = board(static_cast<int>(state.range(0)), 3);
    const auto shapes = shapes_of(l);
    std::vector<uint32_t> groups;
    for (auto _ : state) separate_objects_sweep(shapes, groups);
}
BENCHMARK(sweep)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
