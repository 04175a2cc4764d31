// Union of many pads and traces: polycalc serially, polycalc on the merge-tree
// pool, and the clipper library called directly on the same flattened
// outlines (no arc registration or rebuilding) as the anchor.
#include <benchmark/benchmark.h>

#include <polyclipping/clipper.hpp>

#include <random>
#include <thread>
#include <vector>

#include "list/arc_rebuild.h"
#include "union/merge_pool.h"
#include "union/union.h"

namespace {

using namespace polycalc;

// Round pads and short traces over 10 x 8 inches.
std::vector<shape_ptr> pads_and_traces(int n) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> x(0, 10), y(0, 8), size(0.02, 0.07), dir(-0.25, 0.25);
    std::vector<shape_ptr> out;
    for (int i = 0; i < n; ++i) {
        const geo_point c{x(rng), y(rng)};
        out.push_back(i % 2 ? make_round(c, size(rng)) : make_line(c, {c.x + dir(rng), c.y + dir(rng)}, 0.01));
        out.back()->tag = i + 1;
    }
    return out;
}

std::vector<calc_shape*> pointers(const std::vector<shape_ptr>& shapes) {
    std::vector<calc_shape*> out;
    for (const auto& s : shapes) out.push_back(s.get());
    return out;
}

size_t all_workers() { return std::max(2u, std::thread::hardware_concurrency()); }

void BM_union_polycalc(benchmark::State& state) {
    const auto shapes = pads_and_traces(static_cast<int>(state.range(0)));
    const auto set = pointers(shapes);
    const size_t workers = state.range(1) ? all_workers() : 1;
    merge_pool pool(workers > 1 ? workers : 0);
    size_t results = 0;
    for (auto _ : state) {
        calc_list dest;
        if (workers > 1)
            parallel_union(set, dest, &pool);
        else
            union_shape_set(set, dest);
        results = dest.shapes.size();
    }
    state.counters["workers"] = static_cast<double>(workers);
    state.counters["polygons"] = static_cast<double>(results);
}

void BM_union_clipper_direct(benchmark::State& state) {
    const auto shapes = pads_and_traces(static_cast<int>(state.range(0)));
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
        ClipperLib::PolyTree tree;
        c.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        results = static_cast<size_t>(tree.Total());
    }
    state.counters["polygons"] = static_cast<double>(results);
}

BENCHMARK(BM_union_polycalc)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_union_clipper_direct)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
