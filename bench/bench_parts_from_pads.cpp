// Parts from recognised pads (the Gerber-to-CAD recognition step) on a
// generated pads layer of repeated groups: two kinds of group, two facing
// rows of four pads and a pair, each placed many times, spaced so that the
// recognition finds exactly these groups and turns every pad into a pin
// (the counters show the parts made and the pads left, which must be 0).
// The step should take at most 12 times as long on 1e4 pads as on 1e3, in
// the same run.
//
// Run pinned, medians of 5, e.g.
//   taskset -c 4-7 build/bin/bench_parts_from_pads --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true
// (one line). Each iteration builds the layer anew outside the timing: the
// step takes every pad out of it.
#include <benchmark/benchmark.h>

#include <memory>

#include "document/bindings/polycalc_binding.h"
#include "document/work/pcb_work.h"
#include "document/work/settings.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_layer.h"
#include "model/gbr_sublayer.h"

using namespace dova::boardcore;

namespace {

constexpr int32_t pad_aperture = 10;  // 0.04 in round pad
constexpr double pad_pitch = 0.05;    // [in] along a row of four
constexpr double row_gap = 0.25;      // [in] between the two rows
// The pair: a column of two beside the rows [in].
constexpr double pair_x = 0.35, pair_y = 0.075, pair_pitch = 0.1;
// [in] between group sites: more than the recognition's run break (0.2 in)
// from any pad of the next site in the same line, so no line runs on from
// one site into the next.
constexpr double site_pitch = 0.6;
constexpr int32_t pads_per_site = 10;
constexpr int32_t recognise_pads = 20;

// pads pads in sites of ten (two facing rows of four and a pair), on a
// square grid of sites.
std::unique_ptr<pcb_work> make_board(int32_t pads) {
    auto w = pcb_work::init_detached();
    w->shared_dcode_table.start(pad_aperture, "C");
    w->shared_dcode_table.add_circle(1, 0, 0, 0.04);
    w->shared_dcode_table.commit();
    auto l = std::make_shared<gbr_layer>("PADS", &w->shared_dcode_table);
    l->kind = 3;
    l->visible = 1;
    gbr_sublayer& s = l->first_sublayer();
    w->layers.push_back(l);
    const int32_t sites = pads / pads_per_site;
    int32_t side = 1;
    while (side * side < sites) ++side;
    for (int32_t i = 0; i < sites; ++i) {
        const double x = (i % side) * site_pitch, y = (i / side) * site_pitch;
        for (const double row : {0.0, row_gap})
            for (int32_t k = 0; k < 4; ++k) s.add_flash(pad_aperture, polarity_dark, x + k * pad_pitch, y + row, 0);
        for (int32_t k = 0; k < 2; ++k)
            s.add_flash(pad_aperture, polarity_dark, x + pair_x, y + pair_y + k * pair_pitch, 0);
    }
    return w;
}

void recognise(benchmark::State& state, int32_t pads) {
    bind_polycalc();
    app_mode = app_mode_main;
    size_t parts = 0;
    int32_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<pcb_work> w = make_board(pads);
        state.ResumeTiming();
        w->gerber_to_cad_step(recognise_pads, nullptr);
        state.PauseTiming();
        parts = w->parts.size();
        left = w->layers.front()->item_count();
        w.reset();
        state.ResumeTiming();
    }
    state.counters["parts"] = static_cast<double>(parts);
    state.counters["pads_left"] = left;
}

void BM_Recognise1e4(benchmark::State& state) { recognise(state, 10000); }
void BM_Recognise1e3(benchmark::State& state) { recognise(state, 1000); }

}  // namespace

BENCHMARK(BM_Recognise1e4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Recognise1e3)->Unit(benchmark::kMillisecond)->Iterations(1);
