// The checks against what they are built on:
// - the one-layer clearance check of the largest fixture copper layer at
//   0.15 mm, against building its regions plus polycalc's gap search over
//   them alone (ClearanceFixture vs ClearanceFixtureBase);
// - the clearance check of 1e4 and 1e5 random round pads (ClearancePads);
// - the stencil opening check of 1e3 and 1e4 openings (StencilOpenings);
// - host drawing of the largest fixture board, against building its layers'
//   merged outlines alone (HostDrawing vs MergedOutlines).
// Run, e.g.
//   build/bin/bench_checks --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "document/reading/host_progress.h"
#include "document/work/pcb_work.h"
#include "fixture_boards.h"
#include "output/calc_list_handle.h"
#include "selection/clearance_check.h"

namespace fs = std::filesystem;
using namespace dova::boardcore;

namespace {

constexpr int32_t gerber_type = 1;
constexpr double gap_in = 0.15 / 25.4;
constexpr int32_t pad_aperture = 10;
constexpr int32_t opening_aperture = 11;

std::unique_ptr<pcb_work> read_board(const std::vector<fs::path>& files) {
    auto w = pcb_work::init_detached();
    for (const fs::path& f : files) {
        const std::u16string path = f.u16string();
        w->read_file(path.c_str(), nullptr, gerber_type, nullptr);
    }
    return w;
}

// The largest fixture copper layer: the layer of most items of the
// largest fixture board.
int32_t largest_layer(const pcb_work& w) {
    int32_t best = -1;
    int32_t most = 0;
    for (int32_t i = 0; i < w.layer_count(); ++i)
        if (w.layer(i)->item_count() > most) {
            most = w.layer(i)->item_count();
            best = i;
        }
    return best;
}

void drop_layers_after(pcb_work& w, int32_t count) {
    while (w.layer_count() > count) w.layers.pop_back();
}

pcb_work& fixture_board() {
    static std::unique_ptr<pcb_work> w = read_board(dova::bench::largest_board_files());
    return *w;
}

void BM_ClearanceFixture(benchmark::State& state) {
    pcb_work& w = fixture_board();
    const int32_t index = largest_layer(w);
    if (index < 0) return state.SkipWithError("no fixture layer");
    const int32_t layers = w.layer_count();
    int64_t findings = 0;
    for (auto _ : state) {
        if (w.check_clearance(index, nullptr, gap_in) != 1) state.SkipWithError("check failed");
        state.PauseTiming();
        findings = w.layers.back()->name == "safecut" ? w.layers[w.layers.size() - 2]->item_count()
                                                      : w.layers.back()->item_count();
        drop_layers_after(w, layers);
        state.ResumeTiming();
    }
    state.counters["items"] = w.layer(index)->item_count();
    state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_ClearanceFixture)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the check stands on: the regions built anew and the gap search.
void BM_ClearanceFixtureBase(benchmark::State& state) {
    pcb_work& w = fixture_board();
    const int32_t index = largest_layer(w);
    if (index < 0 || bind_polycalc() != 0) return state.SkipWithError("no fixture layer or polycalc");
    const polycalc_table& pc = polycalc();
    for (auto _ : state) {
        calc_list_handle list(pc), a(pc), b(pc);
        clearance_objects objects;
        if (!add_region_objects(*w.layer(index), list.get(), objects)) state.SkipWithError("regions failed");
        const auto pairs = search_clearance_pairs(a.get(), b.get(), list.get(), gap_in, index, false, ignore_progress);
        if (!pairs) state.SkipWithError("search failed");
        benchmark::DoNotOptimize(pairs->size());
    }
}
BENCHMARK(BM_ClearanceFixtureBase)->Unit(benchmark::kMillisecond)->UseRealTime();

// Round pads of 0.02 in on a jittered 0.05 in grid: some pairs close.
std::unique_ptr<pcb_work> pad_board(int32_t count) {
    auto w = pcb_work::init_detached();
    const int32_t index = w->add_layer("pads", 11);
    gbr_layer& l = *w->layer(index);
    l.dcode_table->start(pad_aperture, "C");
    l.dcode_table->add_circle(1, 0, 0, 0.02);
    l.dcode_table->commit();
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> jitter(-0.012, 0.012);
    const auto side = static_cast<int32_t>(std::sqrt(static_cast<double>(count)));
    gbr_sublayer& s = l.first_sublayer();
    for (int32_t i = 0; i < count; ++i)
        s.add_flash(pad_aperture, polarity_dark, (i % side) * 0.05 + jitter(rng), (i / side) * 0.05 + jitter(rng), 0);
    return w;
}

void BM_ClearancePads(benchmark::State& state) {
    auto w = pad_board(static_cast<int32_t>(state.range(0)));
    const int32_t index = w->layer_count() - 1;
    const int32_t layers = w->layer_count();
    for (auto _ : state) {
        if (w->check_clearance(index, nullptr, gap_in) != 1) state.SkipWithError("check failed");
        state.PauseTiming();
        drop_layers_after(*w, layers);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClearancePads)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Openings on their pads, every tenth shifted off or missing.
void BM_StencilOpenings(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    auto w = pad_board(count);
    const int32_t pads = w->layer_count() - 1;
    const int32_t openings = w->add_layer("paste", 0);
    gbr_sublayer& s = w->layer(openings)->first_sublayer();
    w->layer(openings)->dcode_table->start(opening_aperture, "C");
    w->layer(openings)->dcode_table->add_circle(1, 0, 0, 0.018);
    w->layer(openings)->dcode_table->commit();
    std::vector<gbr_item*> items;
    w->layer(pads)->collect_items(items);
    for (size_t i = 0; i < items.size(); ++i) {
        if (i % 10 == 5) continue;
        const geo_rect b = items[i]->get_bounds();
        const double shift = i % 10 == 7 ? 0.04 : 0.0;
        s.add_flash(opening_aperture, polarity_dark, (b.x1 + b.x2) / 2 + shift, (b.y1 + b.y2) / 2, 0);
    }
    const int32_t layers = w->layer_count();
    const int32_t all_on[6] = {1, 1, 1, 1, 1, 1};
    for (auto _ : state) {
        if (w->check_stencil_openings(openings, pads, 0.002, 50, 200, 1, 2, all_on) != 1)
            state.SkipWithError("check failed");
        state.PauseTiming();
        drop_layers_after(*w, layers);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StencilOpenings)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

int64_t primitives = 0;
void count_circle(double, double, double) { ++primitives; }
void count_line(double, double, double, double, double) { ++primitives; }
void count_polygon(const geo_point*, int32_t) { ++primitives; }

void BM_HostDrawing(benchmark::State& state) {
    pcb_work& w = fixture_board();
    pcb_work::host_draw_callbacks cb;
    cb.circle = count_circle;
    cb.line = count_line;
    cb.polygon = count_polygon;
    for (auto _ : state) {
        primitives = 0;
        benchmark::DoNotOptimize(w.draw_via_host(cb));
    }
    state.counters["primitives"] = static_cast<double>(primitives);
}
BENCHMARK(BM_HostDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

// What host drawing stands on: every visible layer's merged outline.
void BM_MergedOutlines(benchmark::State& state) {
    pcb_work& w = fixture_board();
    for (auto _ : state)
        for (const layer_ptr& l : w.layers)
            if (l->visible) benchmark::DoNotOptimize(l->build_merged_outline());
}
BENCHMARK(BM_MergedOutlines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
