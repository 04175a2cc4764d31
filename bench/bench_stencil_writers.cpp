// The stencil job writer on large ready-pads layers.
//
// Goals (figures, not tests), medians of 5 in one run:
// - BM_WriteLmdJob/10000 at most 12 times BM_WriteLmdJob/1000: LMD jobs of
//   1e4 and 1e3 rectangular pads of the same 100 distinct sizes, calc_path
//   off (the region outlines of the layer, the unique pads' cut paths and
//   the file);
// - BM_DistinctPolygonPads/<all processors> at least twice as fast as
//   BM_DistinctPolygonPads/1: the cut paths of 1,000 distinct polygon pads
//   on that many workers, on a machine of 4 or more processors.
// Making the boards is not timed.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "document/bindings/polycalc_binding.h"
#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "model/gbr_dcode.h"
#include "model/gbr_dcode_table.h"
#include "output/laser/stencil_formats.h"
#include "output/laser/stencil_layer_writers.h"
#include "output/polycalc_operations.h"
#include "output/worker_pool.h"

using namespace dova::boardcore;

namespace {

const int32_t processors = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));

// The pool starts once, with a slot for every processor.
void start_pool() {
    static const bool started = [] {
        bind_polycalc_operations();
        worker_thread_count = processors;
        start_worker_pool();
        return true;
    }();
    (void)started;
}

// n pads of 100 distinct rectangle sizes on the ready-pads layer, 1 mm apart.
std::unique_ptr<pcb_work> pad_board(int n) {
    auto w = pcb_work::init_detached();
    w->add_layer("top", 11);
    gbr_layer& ready = *w->layer(1);
    std::array<int32_t, 100> apertures{};
    for (int k = 0; k < 100; ++k)
        apertures[static_cast<size_t>(k)] =
            ready.dcode_table->find_or_make_rect(0.01 + 0.0002 * k, 0.008 + 0.0001 * (k % 10))->number();
    for (int i = 0; i < n; ++i)
        ready.first_sublayer().add_flash(apertures[static_cast<size_t>(i % 100)], 1, 0.04 * (i % 100),
                                         0.04 * (i / 100), 0.0);
    return w;
}

void BM_WriteLmdJob(benchmark::State& state) {
    start_pool();
    worker_thread_count = processors;
    const auto pads = static_cast<int>(state.range(0));
    std::array<std::string, 48> texts;
    texts[8] = "readypads";
    for (int n = 1; n < 8; ++n) texts[static_cast<size_t>(8 + n)] = "pads " + std::to_string(n);
    std::array<const char*, 48> config{};
    for (size_t i = 0; i < texts.size(); ++i) config[i] = texts[i].c_str();
    stencil_job_params p;
    p.layer_index = 1;
    p.laser_dia = 0.001;
    p.stick_len = 0.002;
    p.line_gap = 0.005;
    p.large_pad_area = 1.0;
    p.calc_path = 0;
    const dova::platform::temp_folder folder;
    const std::string path = (folder.path() / "bench.lmd").string();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<pcb_work> w = pad_board(pads);
        state.ResumeTiming();
        if (w->write_stencil_job(path.c_str(), p, config.data()) != 0) state.SkipWithError("job not written");
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WriteLmdJob)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// 1,000 distinct convex polygons of 12 corners, each a little larger.
Tbase_shapeEx distinct_polygons() {
    Tbase_shapeEx pads;
    for (int i = 0; i < 1000; ++i) {
        std::array<geo_point, 12> corners;
        const double r = 0.01 + 1e-5 * i;
        for (size_t k = 0; k < corners.size(); ++k) {
            const double a = 2 * M_PI * static_cast<double>(k) / 12.0;
            corners[k] = {0.05 * (i % 40) + r * std::cos(a), 0.05 * (i / 40) + r * 0.7 * std::sin(a)};
        }
        pads.add_polygon(corners.data(), 12);
    }
    return pads;
}

void BM_DistinctPolygonPads(benchmark::State& state) {
    start_pool();
    worker_thread_count = static_cast<int32_t>(state.range(0));
    const Tbase_shapeEx pads = distinct_polygons();
    for (auto _ : state) {
        stencil_job job(stencil_job_params{}, stencil_format_lmd);
        const pad_contour_build b = build_pad_contours(pads, 0.002, 0.001, job);
        benchmark::DoNotOptimize(b.contours.data());
    }
    worker_thread_count = processors;
}
BENCHMARK(BM_DistinctPolygonPads)->Arg(1)->Arg(processors)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
