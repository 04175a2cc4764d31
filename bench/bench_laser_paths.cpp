#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "output/laser/hatch_fill.h"
#include "output/laser/lead_in.h"

// The two searches of laser paths that grow with the contour: the pierce
// point search (every hull vertex's fan against every edge, so quadratic in
// the vertices) and the hatch of a mark (every line against every edge,
// linear for a fixed size and spacing). Medians of 5 runs; compare the
// 1,000-vertex search with the 100-vertex one and the 10,000-edge hatch
// with the 1,000-edge one.

namespace {

using namespace dova::boardcore;

// A regular polygon of n vertices about the origin, every vertex on the hull.
std::vector<geo_point> regular(int n, double radius) {
    std::vector<geo_point> out;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * std::numbers::pi * i / n;
        out.push_back({radius * std::cos(t), radius * std::sin(t)});
    }
    return out;
}

// A pad of 0.02 inch across, a lead-in of 0.004 inch.
void BM_lead_in_search(benchmark::State& state) {
    const std::vector<geo_point> contour = regular(static_cast<int>(state.range(0)), 0.01);
    for (auto _ : state) {
        geo_point pierce{};
        bool found = false;
        benchmark::DoNotOptimize(find_lead_in_point(contour, 0.004, pierce, found));
        benchmark::DoNotOptimize(pierce);
    }
}
BENCHMARK(BM_lead_in_search)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A mark of 1 inch across hatched every 0.01 inch: 200 lines.
void BM_mark_hatch(benchmark::State& state) {
    const std::vector<geo_point> contour = regular(static_cast<int>(state.range(0)), 0.5);
    for (auto _ : state) {
        cut_path path;
        benchmark::DoNotOptimize(polygon_hatch_steps(contour, path, 0.01));
        benchmark::DoNotOptimize(path.data());
    }
}
BENCHMARK(BM_mark_hatch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
