/*
 * Times the search for close pairs between two scattered sets of shapes, once through the shared
 * binder of outside libraries and once through a binder pointed at a folder that does not exist.
 * Both runs share one routine and the same two seeded scatters, so their times and their pairs per
 * search can be compared directly. The callback only counts, which leaves the search itself as the
 * measured work.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "list/calc_shape.h"
#include "frame/outside_libs.h"
#include "frame/raster_search.h"

namespace {

using namespace polycalc;

// A board-like scatter: pads and short tracks over 8 x 6 inches.
std::vector<shape_ptr> scatter(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> x(0, 8), y(0, 6), size(0.01, 0.06);
    std::vector<shape_ptr> out;
    for (int i = 0; i < n; ++i) {
        const geo_point c{x(rng), y(rng)};
        if (i % 3 == 0)
            out.push_back(make_line(c, {c.x + 0.2, c.y + 0.05}, 0.008));
        else if (i % 3 == 1)
            out.push_back(make_round(c, size(rng)));
        else
            out.push_back(make_polygon(std::vector<geo_point>{c, {c.x + size(rng), c.y}, {c.x, c.y + size(rng)}}));
    }
    return out;
}

int32_t count_pair(void* context, calc_shape*, calc_shape*) {
    ++*static_cast<int64_t*>(context);
    return 1;
}

void pair_search(benchmark::State& state, bool with_raster) {
    const int n = static_cast<int>(state.range(0));
    const auto a = scatter(n, 1), b = scatter(n, 2);
    std::vector<calc_shape*> ra, rb;
    // The job is given bare pointers; a and b keep the ownership and must outlive every search.
    for (const auto& s : a) ra.push_back(s.get());
    for (const auto& s : b) rb.push_back(s.get());
    outside_binder missing;
    missing.set_folder("/nonexistent-folder-for-the-fallback");
    outside_binder& libs = with_raster ? outside() : missing;
    int64_t pairs = 0;
    for (auto _ : state) {
        raster_search_job job;
        job.first_set = ra;
        job.second_set = rb;
        job.callback_context = &pairs;
        job.pair_callback = count_pair;
        job.compare_distance = 0.005;
        raster_pair_search(job, libs);
    }
    // The count runs on through all iterations, hence the division: 3 searches of 40 pairs each
    // leave 120, reported as 40.
    state.counters["pairs/search"] = benchmark::Counter(static_cast<double>(pairs) / state.iterations());
}

void BM_pair_search_gapraster(benchmark::State& state) { pair_search(state, true); }
void BM_pair_search_boxes(benchmark::State& state) { pair_search(state, false); }
BENCHMARK(BM_pair_search_gapraster)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pair_search_boxes)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
