// The DXF and CAM text writers.
//   Solids/circle and Solids/comb at 1000 and 10000 vertices: a polygon cut
//     into DXF SOLIDs (the figure: 1e4 at most 20 times 1e3, each shape).
//   DxfMerged/10000, /100000 and Cam/10000, /100000: half round flashes,
//     half round-pen tracks on one layer (the figure: 1e5 at most 12 times
//     1e4, each writer).
// Run: build/bin/bench_dxf_cam --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>

#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "model/gbr_dcode.h"
#include "model/gbr_dcode_table.h"
#include "output/writers/dxf_solids.h"

namespace fs = std::filesystem;
using namespace dova::boardcore;

namespace {

constexpr int32_t grid = 100;  // the merged export's 1e-4 inch grid [1e-6 in]

grid_contour circle(int32_t n) {
    grid_contour c;
    const double r = 1e4 * n / 10.0;  // far enough apart for distinct grid points
    for (int32_t i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        c.push_back({static_cast<int32_t>(std::lround(r * std::cos(a) / grid)) * grid,
                     static_cast<int32_t>(std::lround(r * std::sin(a) / grid)) * grid});
    }
    return c;
}

// A base with n / 4 teeth of different heights.
grid_contour comb(int32_t n) {
    const int32_t teeth = n / 4, w = 20 * grid;
    grid_contour c{{0, 0}, {teeth * w, 0}};
    for (int32_t t = teeth - 1; t >= 0; --t) {
        const int32_t top = (50 + (t * 37) % 400) * grid;
        c.push_back({t * w + w, top});
        c.push_back({t * w + w / 2, top});
        c.push_back({t * w + w / 2, 10 * grid});
        c.push_back({t * w, 10 * grid});
    }
    return c;
}

void Solids(benchmark::State& state, grid_contour (*make)(int32_t)) {
    const grid_contour polygon = make(static_cast<int32_t>(state.range(0)));
    size_t solids = 0;
    for (auto _ : state) {
        const dxf_solid_cut cut = dxf_polygon_solids(polygon);
        solids = cut.solids.size();
        benchmark::DoNotOptimize(solids);
    }
    state.counters["solids"] = static_cast<double>(solids);
}
BENCHMARK_CAPTURE(Solids, circle, circle)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Solids, comb, comb)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

const dova::platform::temp_folder& out_folder() {
    static const dova::platform::temp_folder f;
    return f;
}

// count items on layer 2: round flashes of 0.006 in and tracks of 0.004 in,
// alternating, on a 0.01 in pitch.
std::unique_ptr<pcb_work> board_of(int32_t count) {
    auto w = pcb_work::init_detached();
    gbr_layer& l = *w->layer(w->add_layer("top", 11));
    const int32_t flash = l.dcode_table->find_or_make_round(0.006)->number();
    const int32_t pen = l.dcode_table->find_or_make_round(0.004)->number();
    const int32_t side = static_cast<int32_t>(std::ceil(std::sqrt(count)));
    constexpr double pitch = 0.01;
    for (int32_t i = 0; i < count; ++i) {
        const double x = (i % side) * pitch, y = (i / side) * pitch;
        if (i % 2)
            l.first_sublayer().add_line(pen, polarity_dark, {x, y}, {x + 0.006, y + 0.003});
        else
            l.first_sublayer().add_flash(flash, polarity_dark, x, y, 0.0);
    }
    return w;
}

void DxfMerged(benchmark::State& state) {
    const auto w = board_of(static_cast<int32_t>(state.range(0)));
    const fs::path file = out_folder().path() / "board.dxf";
    for (auto _ : state)
        if (w->write_dxf(25.4, file.c_str()) != 1) state.SkipWithError("not written");
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(DxfMerged)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The template comes from the program folder, where the build puts it.
void Cam(benchmark::State& state) {
    const auto w = board_of(static_cast<int32_t>(state.range(0)));
    const fs::path file = out_folder().path() / "board.cam";
    for (auto _ : state)
        if (w->write_cam(file.c_str()) != 1) state.SkipWithError("not written");
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(Cam)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
