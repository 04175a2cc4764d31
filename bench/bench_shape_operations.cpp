// The pad page's shape operations on polygons through the built
// boardcore.so: the area search on 1,000 64-gons against one polygon
// offset per 64-gon in the same run (the search should cost at most 40
// offsets per polygon), and growing 1e3 and 1e4 polygons (the 1e4 run
// under 12 times the 1e3 run). Medians of five repetitions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "dialogs/pads/shape_operations.h"
#include "dynlib/dynlib.h"
#include "services/gbk_text.h"
#include "services/library_bindings.h"

namespace {

const BoardcoreExportTable& core() {
    static const std::string folder = WideToGbk(dova::platform::program_folder().u16string());
    static LibraryBindings bindings{folder, [](std::string_view) {}};
    static const boardcore_bind_result bound = bindings.BindBoardcoreLibrary({});
    if (!bound.library_error.empty()) std::fprintf(stderr, "boardcore.so: %s\n", bound.library_error.c_str());
    return bindings.boardcore();
}

// n 64-gons of diameter 0.02 to 0.08 inch over a 20-inch board.
struct polygons {
    std::vector<std::vector<geo_point>> points;
    std::vector<TmpEditEntry> entries;

    explicit polygons(int n) {
        std::mt19937 random(139);
        std::uniform_real_distribution<double> place(0.0, 20.0), size(0.01, 0.04);
        points.resize(static_cast<std::size_t>(n));
        for (auto& v : points) {
            const double cx = place(random), cy = place(random), r = size(random);
            for (int i = 0; i < 64; ++i) {
                const double a = 2 * M_PI * i / 64;
                v.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
            }
            TmpEditEntry e{};
            e.kind = host_kind_polygon, e.points = v.data(), e.count = 64;
            entries.push_back(e);
        }
    }
};

void BM_OneOffsetPerPolygon(benchmark::State& state) {
    const BoardcoreExportTable& bc = core();
    const polygons p(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (const TmpEditEntry& e : p.entries) {
            void* contour = e.points;
            int32_t kind = 1;
            benchmark::DoNotOptimize(bc._get_pol_zom(&contour, e.count, 0.002, &kind));
        }
}

void BM_AreaSearch(benchmark::State& state) {
    const BoardcoreExportTable& bc = core();
    const polygons p(static_cast<int>(state.range(0)));
    TmpEditObjSet set;
    set.Load(p.entries.data(), static_cast<int32_t>(p.entries.size()));
    for (auto _ : state) {
        ApplyShapeOperation(set, bc, {1, shape_op_resize, resize_area_percent, resize_all_directions, 50.0});
        benchmark::DoNotOptimize(set.results.size());
        state.PauseTiming();
        set.Clear();
        set.Load(p.entries.data(), static_cast<int32_t>(p.entries.size()));
        state.ResumeTiming();
    }
}

void BM_Grow(benchmark::State& state) {
    const BoardcoreExportTable& bc = core();
    const polygons p(static_cast<int>(state.range(0)));
    TmpEditObjSet set;
    set.Load(p.entries.data(), static_cast<int32_t>(p.entries.size()));
    for (auto _ : state) {
        ApplyShapeOperation(set, bc, {0, shape_op_grow, 0, 0, 0.002});
        benchmark::DoNotOptimize(set.results.size());
        // The arrays made are freed outside the measure, as the edit centre
        // frees them when it reloads.
        state.PauseTiming();
        set.Clear();
        set.Load(p.entries.data(), static_cast<int32_t>(p.entries.size()));
        state.ResumeTiming();
    }
}

BENCHMARK(BM_OneOffsetPerPolygon)->Arg(1000)->Arg(10000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreaSearch)->Arg(1000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grow)->Arg(1000)->Arg(10000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace
