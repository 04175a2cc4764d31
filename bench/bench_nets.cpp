// Net extraction on a generated two-layer board: 2e4 pads and traces and
// 1e4 vias (a pad on each side over a drill hole), and the same board at a
// tenth of that. The extraction should take at most 12 times as long on the
// full board as on the tenth, and at most 3 times as long as its core
// geometry alone: the copper layers' merged outlines plus one separation
// call per layer with the holes, as the Baseline rows time it.
//
// Run pinned, medians of 5, e.g.
//   taskset -c 4-7 build/bin/bench_nets --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true
// (one line). Each iteration builds the board anew outside the timing: the
// extraction rebuilds the copper layers it reads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "document/work/pcb_work.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_layer.h"
#include "model/gbr_sublayer.h"
#include "output/calc_list_handle.h"
#include "output/calc_shape_adders.h"

using namespace dova::boardcore;

namespace {

constexpr int32_t pad_aperture = 10;    // 0.05 in round pad
constexpr int32_t pen_aperture = 11;    // 0.008 in track
constexpr int32_t hole_aperture = 12;   // 0.02 in drill
constexpr double via_pitch = 0.1;       // [in] between via sites

void add_round(gbr_dcode_table& table, int32_t number, double diameter) {
    table.start(number, "C");
    table.add_circle(1, 0, 0, diameter);
    table.commit();
}

gbr_layer& add_layer(pcb_work& w, uint32_t kind) {
    auto l = std::make_shared<gbr_layer>("L", &w.shared_dcode_table);
    l->kind = kind;
    l->visible = 1;
    l->first_sublayer();
    w.layers.push_back(l);
    return *l;
}

// vias vias on a jittered grid; pads_and_traces pads and traces, half pads
// (near a via, on either side), half tracks from a via to a point nearby.
std::unique_ptr<pcb_work> make_board(int32_t vias, int32_t pads_and_traces) {
    auto w = pcb_work::init_detached();
    add_round(w->shared_dcode_table, pad_aperture, 0.05);
    add_round(w->shared_dcode_table, pen_aperture, 0.008);
    add_round(w->shared_dcode_table, hole_aperture, 0.02);
    gbr_sublayer& top = add_layer(*w, 11).first_sublayer();
    gbr_sublayer& bottom = add_layer(*w, 21).first_sublayer();
    gbr_sublayer& drill = add_layer(*w, 50).first_sublayer();
    const int32_t columns = static_cast<int32_t>(std::ceil(std::sqrt(vias)));
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> jitter(-0.01, 0.01), reach(-0.12, 0.12), unit(0, 1);
    std::vector<geo_point> sites;
    for (int32_t i = 0; i < vias; ++i) {
        const geo_point p{(i % columns) * via_pitch + jitter(rng), (i / columns) * via_pitch + jitter(rng)};
        sites.push_back(p);
        top.add_flash(pad_aperture, polarity_dark, p.x, p.y, 0);
        bottom.add_flash(pad_aperture, polarity_dark, p.x, p.y, 0);
        drill.add_flash(hole_aperture, polarity_dark, p.x, p.y, 0);
    }
    std::uniform_int_distribution<size_t> site(0, sites.size() - 1);
    for (int32_t i = 0; i < pads_and_traces; ++i) {
        gbr_sublayer& side = unit(rng) < 0.5 ? top : bottom;
        const geo_point from = sites[site(rng)];
        const geo_point to{from.x + reach(rng), from.y + reach(rng)};
        if (i % 2 == 0)
            side.add_flash(pad_aperture, polarity_dark, to.x + 0.03, to.y, 0);
        else
            side.add_line(pen_aperture, polarity_dark, from, to);
    }
    return w;
}

constexpr int32_t full_vias = 10000;
constexpr int32_t full_items = 20000;

void extraction(benchmark::State& state, int32_t divisor) {
    bind_polycalc();
    for (auto _ : state) {
        state.PauseTiming();
        auto w = make_board(full_vias / divisor, full_items / divisor);
        state.ResumeTiming();
        benchmark::DoNotOptimize(w->extract_nets());
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
void BM_ExtractFull(benchmark::State& state) { extraction(state, 1); }
void BM_ExtractTenth(benchmark::State& state) { extraction(state, 10); }

// The geometry alone: each copper layer's merged outline, and one
// separation of its contours with the drill layer's holes.
void baseline(benchmark::State& state, int32_t divisor) {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto separate = reinterpret_cast<polycalc_api::separate_fn>(pc.separate);
    for (auto _ : state) {
        state.PauseTiming();
        auto w = make_board(full_vias / divisor, full_items / divisor);
        state.ResumeTiming();
        Tbase_shapeEx holes;
        w->layer(2)->get_outline(holes);
        for (int32_t index : {0, 1}) {
            Tbase_shapeEx copper;
            w->layer(index)->get_merged_outline(copper);
            calc_list_handle list(pc);
            int32_t tag = 0;
            for (const Tbase_shapeEx* shapes : {&copper, &holes})
                for (int32_t i = 0; i < shapes->size(); ++i) {
                    pc.set_tag(list.get(), ++tag);
                    add_shape_to_calc(list.get(), shapes->at(i));
                }
            std::vector<uint32_t> groups(static_cast<size_t>(tag) + 100);
            benchmark::DoNotOptimize(separate(list.get(), groups.data(), 0));
        }
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}

void BM_BaselineFull(benchmark::State& state) { baseline(state, 1); }
// Not a figure of its own: how the geometry alone grows from a tenth.
void BM_BaselineTenth(benchmark::State& state) { baseline(state, 10); }

}  // namespace

BENCHMARK(BM_ExtractFull)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExtractTenth)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BaselineFull)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BaselineTenth)->Unit(benchmark::kMillisecond)->Iterations(1);
