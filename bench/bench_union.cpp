// Unions of large nets: polycalc on one worker and on all, and the clipper
// library called directly on the same flattened outlines (no arc
// registration or rebuilding) as the anchor.
//
//   bench_union --benchmark_filter=board        constant-density boards
//   bench_union --benchmark_filter=pour         one hatched net with holes
//   bench_union --benchmark_filter=clipper      the anchor
//   bench_union --benchmark_filter=threshold    one call or the tree, small sizes
//   bench_union --benchmark_filter=stop         a union stopped at 30 %
//   bench_union --benchmark_filter=cost         the cost of reporting progress
#include <benchmark/benchmark.h>

#include <polyclipping/clipper.hpp>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "list/arc_rebuild.h"
#include "list/progress.h"
#include "list/primitives.h"
#include "frame/outside_libs.h"
#include "union/merge_pool.h"
#include "union/tree_union.h"
#include "union/union.h"
#include "hatched_pour.h"

namespace {

using namespace polycalc;

// Round pads and short traces at the density of 1e4 shapes on 10 x 8
// inches, the board growing with the count.
std::vector<shape_ptr> board(int n) {
    const double grow = std::sqrt(n / 1e4);
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> x(0, 10 * grow), y(0, 8 * grow), size(0.02, 0.07), dir(-0.25, 0.25);
    std::vector<shape_ptr> out;
    for (int i = 0; i < n; ++i) {
        const geo_point c{x(rng), y(rng)};
        out.push_back(i % 2 ? make_round(c, size(rng)) : make_line(c, {c.x + dir(rng), c.y + dir(rng)}, 0.01));
        out.back()->tag = i + 1;
    }
    return out;
}

// The processors this process may run on (taskset narrows them), at least 2.
size_t all_workers() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(2, CPU_COUNT(&set));
    return std::max(2u, std::thread::hardware_concurrency());
}

void run_polycalc(benchmark::State& state, const std::vector<shape_ptr>& shapes) {
    const auto set = pointers_of(shapes);
    const size_t workers = state.range(1) ? all_workers() : 1;
    merge_pool pool(workers > 1 ? workers : 0);
    size_t results = 0, holes = 0;
    // The longest wait between two progress reports: how long the union
    // works without a chance to report or stop.
    double longest_gap = 0;
    auto last = std::chrono::steady_clock::now();
    const union_progress progress{[&](size_t, size_t) {
        const auto now = std::chrono::steady_clock::now();
        longest_gap = std::max(longest_gap, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        return true;
    }};
    for (auto _ : state) {
        calc_list dest;
        last = std::chrono::steady_clock::now();
        if (!parallel_union(set, dest, workers > 1 ? &pool : nullptr, &progress)) {
            state.SkipWithError("the union failed (is polyclip.so beside the program?)");
            return;
        }
        results = dest.shapes.size();
        holes = 0;
        for (const auto& s : dest.shapes) holes += s->tag < 0;
    }
    state.counters["shapes"] = static_cast<double>(shapes.size());
    state.counters["workers"] = static_cast<double>(workers);
    state.counters["polygons"] = static_cast<double>(results);
    state.counters["holes"] = static_cast<double>(holes);
    state.counters["report_gap_ms"] = longest_gap;
    // Peak resident size of the whole process so far [MiB]: run one size per
    // process to read it for that size.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mib"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_union_board(benchmark::State& state) { run_polycalc(state, board(static_cast<int>(state.range(0)))); }
// One net of 100 000 shapes: a hatch of 200 x 200 lines with a clearance
// cut every 20th cell: about 40 000 holes.
void BM_union_pour(benchmark::State& state) { run_polycalc(state, hatched_pour(200, 20, 7)); }

// Where the merge tree starts to pay on one worker: argument 1 is 0 for one
// polyclip call with arc rebuilding (the path below the serial limit), 1 for
// the merge tree on the calling thread.
void BM_union_threshold(benchmark::State& state) {
    const auto shapes = board(static_cast<int>(state.range(0)));
    const auto set = pointers_of(shapes);
    const polyclip_table* clip = outside().polyclip();
    if (!clip) {
        state.SkipWithError("no polyclip beside the program");
        return;
    }
    size_t results = 0;
    for (auto _ : state) {
        calc_list dest;
        if (state.range(1)) {
            if (!tree_union(set, dest, nullptr, 0)) {
                state.SkipWithError("the union failed");
                return;
            }
        } else {
            arc_registry registry;
            void* result = union_outlines(*clip, set, &registry);
            std::vector<arc_vertex> scratch;
            for_each_result_polygon(*clip, result, [&](std::span<const double> xy, int32_t k, bool hole) {
                append_result_polygon(xy, k, hole, &registry, dest, 0, scratch);
            });
            clip->destroy_ex(result);
        }
        results = dest.shapes.size();
    }
    state.counters["polygons"] = static_cast<double>(results);
}

// Argument 1: 0 flat output, 1 the clipper's own tree output.
void BM_union_clipper_direct(benchmark::State& state) {
    const auto shapes = board(static_cast<int>(state.range(0)));
    ClipperLib::Paths paths;
    arc_registry unused;
    std::vector<geo_point> outline;
    for (const auto& s : shapes) {
        outline.clear();
        calc_shape_clip_outline(*s, outline, unused);
        ClipperLib::Path p;
        for (const auto& q : outline) p.emplace_back(std::llround(q.x * 1e6), std::llround(q.y * 1e6));
        if (!ClipperLib::Orientation(p)) ClipperLib::ReversePath(p);
        paths.push_back(std::move(p));
    }
    size_t results = 0;
    for (auto _ : state) {
        ClipperLib::Clipper c;
        c.AddPaths(paths, ClipperLib::ptSubject, true);
        if (state.range(1)) {
            ClipperLib::PolyTree tree;
            c.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            results = static_cast<size_t>(tree.Total());
        } else {
            ClipperLib::Paths out;
            c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            results = out.size();
        }
    }
    state.counters["polygons"] = static_cast<double>(results);
}

// A union stopped when its progress reaches 30 %: how long after the stop
// answer the union returns (the longest of the runs), and that it failed
// with dest empty. Argument 1 as for the board: 0 one worker, 1 all.
void BM_union_stop(benchmark::State& state) {
    const auto shapes = board(static_cast<int>(state.range(0)));
    const auto set = pointers_of(shapes);
    const size_t workers = state.range(1) ? all_workers() : 1;
    merge_pool pool(workers > 1 ? workers : 0);
    using clock = std::chrono::steady_clock;
    clock::time_point stopped_at{};
    const union_progress stop_at_30{[&](size_t done, size_t total) {
                                        if (100 * done < 30 * total) return true;
                                        stopped_at = clock::now();
                                        return false;
                                    },
                                    relay_report_interval};
    double longest_ms = 0;
    for (auto _ : state) {
        calc_list dest;
        stopped_at = {};
        const bool done = parallel_union(set, dest, workers > 1 ? &pool : nullptr, &stop_at_30);
        const auto back = clock::now();
        if (done || stopped_at == clock::time_point{} || !dest.shapes.empty()) {
            state.SkipWithError("the union was not stopped, or left shapes behind");
            return;
        }
        longest_ms = std::max(longest_ms, std::chrono::duration<double, std::milli>(back - stopped_at).count());
    }
    state.counters["shapes"] = static_cast<double>(shapes.size());
    state.counters["workers"] = static_cast<double>(workers);
    state.counters["stop_to_return_ms"] = longest_ms;
}

// What reporting costs: argument 1 is 0 for a union without progress, 1
// for the flat entries' relay to a callback that only goes on.
int32_t go_on(uint32_t, uint32_t, uint32_t) { return 0; }
void BM_union_progress_cost(benchmark::State& state) {
    const auto shapes = board(static_cast<int>(state.range(0)));
    const auto set = pointers_of(shapes);
    const size_t workers = all_workers();
    merge_pool pool(workers);
    for (auto _ : state) {
        calc_list dest;
        progress_relay relay(state.range(1) ? go_on : nullptr);
        const union_progress watch = relay.for_union(relay_report_interval);
        if (!parallel_union(set, dest, &pool, state.range(1) ? &watch : nullptr)) {
            state.SkipWithError("the union failed");
            return;
        }
        relay.finish();
    }
    state.counters["workers"] = static_cast<double>(workers);
}

BENCHMARK(BM_union_stop)->Args({200000, 0})->Args({200000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_union_progress_cost)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_union_board)
    ->ArgsProduct({{10000, 100000, 300000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_union_pour)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_union_threshold)
    ->ArgsProduct({{250, 500, 1000, 2000, 4000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_union_clipper_direct)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
