// Placements of a 12-trace pattern (trace_pattern::find_placements) among
// 1e5 traces holding 1,000 copies of it, against 1e4 traces holding 100:
// the larger search should take at most 15 times as long, in the same run.
// The other traces are single traces of the pattern's own shapes, each
// alone at a random place and angle, so every signature has long candidate
// lists.
//
// Run pinned, medians of 5, e.g.
//   taskset -c 4-7 build/bin/bench_trace_patterns --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true
// (one line). Each iteration searches fresh copies of the two patterns,
// made outside the timing (the search rewrites and marks them); the
// candidate lists are filled once (trace_pattern::group_similar), also
// outside.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "selection/trace_patterns.h"

using namespace dova::boardcore;

namespace {

constexpr int template_traces = 12;
constexpr double site_pitch = 2.0;  // [in] between copies and single traces

trace_signature shape_of(std::mt19937& gen, int k) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    trace_signature s;
    s.centre_x = unit(gen) * 0.6 - 0.3;
    s.centre_y = unit(gen) * 0.6 - 0.3;
    switch (k % 4) {
    case 0:  // rectangle
        s.width = 0.04 + 0.01 * k;
        s.height = 0.02;
        s.regular = 1;
        break;
    case 1:  // square
        s.width = s.height = 0.03 + 0.005 * k;
        s.regular = s.square = 1;
        break;
    case 2:  // circle
        s.width = s.height = 0.02 + 0.004 * k;
        s.regular = s.square = s.round = 1;
        break;
    default:  // polygon
        s.width = 0.05 + 0.01 * k;
        s.height = 0.03;
        break;
    }
    s.angle = unit(gen) * 180;
    s.measure = s.round ? std::numbers::pi * s.width * s.width / 4 : s.width * s.height;
    return s;
}

// s turned by angle [deg] about the origin, then moved.
trace_signature placed(trace_signature s, double angle, double x, double y) {
    const double r = angle * std::numbers::pi / 180;
    const double cx = s.centre_x * std::cos(r) - s.centre_y * std::sin(r);
    const double cy = s.centre_x * std::sin(r) + s.centre_y * std::cos(r);
    s.centre_x = cx + x;
    s.centre_y = cy + y;
    s.angle = std::fmod(s.angle + angle, 360.0);
    return s;
}

struct search_input {
    trace_pattern mine, other;
};

search_input make_input(int traces, int copies) {
    std::mt19937 gen(126);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    search_input in;
    for (int k = 0; k < template_traces; ++k) in.mine.signatures.push_back(shape_of(gen, k));
    const int singles = traces - copies * template_traces;
    const int sites = copies + singles;
    int side = 1;
    while (side * side < sites) ++side;
    for (int i = 0; i < sites; ++i) {
        const double x = (i % side) * site_pitch, y = (i / side) * site_pitch;
        const double angle = unit(gen) * 360;
        if (i < copies) {
            for (const trace_signature& s : in.mine.signatures) in.other.signatures.push_back(placed(s, angle, x, y));
        } else {
            trace_signature s = in.mine.signatures[gen() % template_traces];
            s.centre_x = s.centre_y = 0;
            in.other.signatures.push_back(placed(s, angle, x, y));
        }
    }
    // Copies and singles mixed through the list.
    std::shuffle(in.other.signatures.begin(), in.other.signatures.end(), gen);
    in.mine.group_similar(in.other);
    sort_signatures_by_class(in.mine.signatures);
    return in;
}

void find(benchmark::State& state, int traces, int copies) {
    const search_input prepared = make_input(traces, copies);
    size_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto in = std::make_unique<search_input>(prepared);
        std::vector<trace_signature> matched;
        std::vector<geo_point> placements;
        state.ResumeTiming();
        in->mine.find_placements(in->other, matched, placements, 0.0, {});
        benchmark::DoNotOptimize(placements.data());
        state.PauseTiming();
        found = placements.size() / 3;
        in.reset();  // freeing the copies is no part of the search
        state.ResumeTiming();
    }
    state.counters["placements"] = static_cast<double>(found);
    state.counters["traces"] = static_cast<double>(prepared.other.signatures.size());
}

void BM_FindPlacements1e5(benchmark::State& state) { find(state, 100000, 1000); }
void BM_FindPlacements1e4(benchmark::State& state) { find(state, 10000, 100); }

}  // namespace

BENCHMARK(BM_FindPlacements1e5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FindPlacements1e4)->Unit(benchmark::kMillisecond)->Iterations(1);
