#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <vector>

#include "geometry/arc_flatten.h"
#include "geometry/hull.h"
#include "geometry/plane.h"
#include "geometry/shape_list.h"
#include "fs/fs.h"

using namespace dova::boardcore;

namespace {

constexpr int cases = 100000;

std::vector<arc_vertex> random_arcs() {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> pos(-5, 5), dia(0.001, 2.0), ang(-360, 360), sweep(-360, 360);
    std::vector<arc_vertex> arcs(cases);
    for (auto& a : arcs) {
        const double s = ang(rng);
        a = {0, pos(rng), pos(rng), dia(rng), s, s + sweep(rng)};
    }
    return arcs;
}

// Adaptive flattening of 1e5 random arcs (radius 0.0005 to 1 inch).
void BM_FlattenRandomArcs(benchmark::State& state) {
    const auto arcs = random_arcs();
    std::vector<geo_point> out(adaptive_max_points);
    int64_t points = 0;
    for (auto _ : state) {
        for (const auto& a : arcs) points += arc_vertex_to_points(a, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * cases);
    state.counters["points/arc"] = static_cast<double>(points) / (state.iterations() * cases);
}
BENCHMARK(BM_FlattenRandomArcs)->Unit(benchmark::kMillisecond);

// Uniform flattening of the same arcs as stroked SHAPE_ARC centre lines.
void BM_UniformRandomArcs(benchmark::State& state) {
    const auto arcs = random_arcs();
    std::vector<geo_point> out(uniform_max_points);
    for (auto _ : state) {
        for (const auto& a : arcs) {
            const shape_arc s{a.width, a.x, a.y, a.diameter, a.start_angle, a.end_angle};
            benchmark::DoNotOptimize(shape_arc_to_points(s, out.data()));
        }
    }
    state.SetItemsProcessed(state.iterations() * cases);
}
BENCHMARK(BM_UniformRandomArcs)->Unit(benchmark::kMillisecond);

// 1e5 random points against a star polygon of state.range(0) vertices.
void BM_PointInPolygon(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<geo_point> star;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * std::numbers::pi / n;
        const double r = i % 2 ? 0.4 : 1.0;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(-1.1, 1.1);
    std::vector<geo_point> pts(cases);
    for (auto& p : pts) p = {u(rng), u(rng)};
    int64_t inside = 0;
    for (auto _ : state)
        for (const auto& p : pts) inside += point_in_polygon(p, star.data(), n);
    state.SetItemsProcessed(state.iterations() * cases);
    state.counters["inside"] = static_cast<double>(inside) / (state.iterations() * cases);
}
BENCHMARK(BM_PointInPolygon)->Arg(8)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

// Reading a list record of 1e5 small polygons back from a file: every
// array count is checked against the bytes left without re-seeking the file.
void BM_ReadListRecordFromFile(benchmark::State& state) {
    dova::platform::temp_folder folder;
    const auto path = folder.path() / "list.bin";
    {
        Tbase_shapeEx list;
        const geo_point tri[3] = {{0, 0}, {1, 0}, {0, 1}};
        for (int i = 0; i < cases; ++i) list.add_polygon(tri, 3);
        std::ofstream out(path, std::ios::binary);
        list.write(out);
    }
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        Tbase_shapeEx list;
        if (!list.read(in)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(state.iterations() * cases);
}
BENCHMARK(BM_ReadListRecordFromFile)->Unit(benchmark::kMillisecond);

// Smallest enclosing rectangle of 1e5 random points in a disc: the hull
// (n log n) keeps the edge search small.
void BM_MinAreaRectRandomCloud(benchmark::State& state) {
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> r01(0, 1), ang(0, 2 * std::numbers::pi);
    std::vector<geo_point> pts(cases);
    for (auto& p : pts) {
        const double r = std::sqrt(r01(rng)), a = ang(rng);
        p = {r * std::cos(a), r * std::sin(a)};
    }
    for (auto _ : state) benchmark::DoNotOptimize(points_min_area_rect(pts.data(), cases));
    state.SetItemsProcessed(state.iterations() * cases);
}
BENCHMARK(BM_MinAreaRectRandomCloud)->Unit(benchmark::kMillisecond);

// Every point on the hull: the edge search is quadratic in the hull size,
// its pruning tests decide the cost.
void BM_MinAreaRectRegularPolygon(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<geo_point> pts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        pts[static_cast<size_t>(i)] = {std::cos(a), 0.5 * std::sin(a)};
    }
    for (auto _ : state) benchmark::DoNotOptimize(points_min_area_rect(pts.data(), n));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MinAreaRectRegularPolygon)->Arg(360)->Arg(4096)->Unit(benchmark::kMillisecond);

// Duplicate removal over 1e5 distinct circles: each compared with 99 followers.
void BM_RemoveDuplicates(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Tbase_shapeEx list;
        for (int i = 0; i < cases; ++i) list.add_circle({0.001 * i, 0}, 0.01);
        state.ResumeTiming();
        list.remove_duplicates();
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(state.iterations() * cases);
}
BENCHMARK(BM_RemoveDuplicates)->Unit(benchmark::kMillisecond);

}  // namespace
