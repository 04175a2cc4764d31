// Components from placement data. The pad pattern search of a 20-pad
// template (two rows of ten) among 1e5 candidate pads should take at most
// 12 times as long as among 1e4; the placement-guided extraction over 1,000
// same-type placements at most 12 times as long as over 100, in the same
// run. Candidates are copies of the template (every quarter turn) and as
// many single pads of the template's shape scattered between them.
//
// Run pinned, medians of 5, e.g.
//   taskset -c 4-7 build/bin/bench_xy_components --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true
// (one line). Boards are built outside the timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "document/work/pcb_work.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_layer.h"
#include "model/gbr_sublayer.h"
#include "model/trace_signature.h"
#include "output/cad/pad_pattern_search.h"
#include "output/polycalc_operations.h"
#include "pad_layouts.h"

using namespace dova::boardcore;
using dova::test::pad_def;
using dova::test::pad_form;

namespace {

constexpr double site_pitch_mm = 20.0;

std::vector<pad_def> row_pair_template() {
    std::vector<pad_def> pads;
    for (int i = 0; i < 10; ++i) {
        pads.push_back({pad_form::rect, -4.7, -5.715 + 1.27 * i, 1.8, 0.6});
        pads.push_back({pad_form::rect, 4.7, -5.715 + 1.27 * i, 1.8, 0.6});
    }
    return pads;
}

void search(benchmark::State& state, int32_t candidates) {
    bind_polycalc_operations();
    set_pattern_tolerances(0.01 / 25.4);
    const std::vector<pad_def> templ = row_pair_template();
    item_list t, c;
    dova::test::place(templ, 0, 0, 0, t);
    // Half the candidates in copies, half single pads between the sites.
    const int32_t copies = candidates / 2 / static_cast<int32_t>(templ.size());
    int32_t side = 1;
    while (side * side < copies) ++side;
    std::mt19937 random(5);
    for (int32_t i = 0; i < copies; ++i)
        dova::test::place(templ, 90.0 * (i % 4), (i % side) * site_pitch_mm, (i / side) * site_pitch_mm, c);
    while (static_cast<int32_t>(c.size()) < candidates) {
        const double x = std::uniform_real_distribution<double>(0, side * site_pitch_mm)(random);
        const double y = std::uniform_real_distribution<double>(0, side * site_pitch_mm)(random);
        c.push_back(dova::test::pad_trace({pad_form::rect, 0, 0, 1.8, 0.6}, 90.0 * (c.size() % 2), x, y));
    }
    int32_t found = 0;
    for (auto _ : state) {
        pad_pattern_matcher m;
        m.template_items = dova::test::plain_items(t);
        m.candidate_items = dova::test::plain_items(c);
        m.run();
        found = m.placement_count();
    }
    state.counters["copies"] = copies;
    state.counters["found"] = found;
}

// A board of placements of one type, each with its four paste pads, every
// other one turned a quarter (found by the search, the rest as copies).
constexpr int32_t rect_aperture = 20;
std::unique_ptr<pcb_work> placement_board(int32_t placements) {
    auto w = pcb_work::init_detached();
    w->shared_dcode_table.start(rect_aperture, "R");
    w->shared_dcode_table.add_rect(1, 0, 0, 1.0 / 25.4, 0.6 / 25.4);
    w->shared_dcode_table.commit();
    const auto add = [&](uint32_t kind) -> gbr_sublayer& {
        auto l = std::make_shared<gbr_layer>("L", &w->shared_dcode_table);
        l->kind = kind;
        l->visible = 1;
        w->layers.push_back(l);
        return l->first_sublayer();
    };
    gbr_sublayer& xy = add(5);
    gbr_sublayer& paste = add(14);
    const geo_point offsets[] = {{-1.0, 0.5}, {1.0, 0.5}, {-1.0, 2.5}, {1.0, 2.5}};
    int32_t side = 1;
    while (side * side < placements) ++side;
    for (int32_t i = 0; i < placements; ++i) {
        const double x = (i % side) * 10.0, y = (i / side) * 10.0;
        const std::string name = "R" + std::to_string(i + 1);
        xy.add_xy_record(x / 25.4, y / 25.4, 0.0, name.c_str(), "R0603", 0, 0);
        if (i == 0) xy.select_item(xy.items.back().get());
        const bool quarter = i % 2 == 1;
        for (const geo_point& p : offsets) {
            const geo_point at = quarter ? geo_point{-p.y, p.x} : p;
            paste.add_flash(rect_aperture, polarity_dark, (x + at.x) / 25.4, (y + at.y) / 25.4, quarter ? 90.0 : 0.0);
            if (i == 0) paste.select_item(paste.items.back().get());
        }
    }
    return w;
}

void extract(benchmark::State& state, int32_t placements) {
    bind_polycalc_operations();
    size_t parts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<pcb_work> w = placement_board(placements);
        state.ResumeTiming();
        w->extract_components_xy(22001, nullptr);
        state.PauseTiming();
        parts = w->parts.size();
        w.reset();
        state.ResumeTiming();
    }
    state.counters["parts"] = static_cast<double>(parts);
}

void BM_Search1e5(benchmark::State& state) { search(state, 100000); }
void BM_Search1e4(benchmark::State& state) { search(state, 10000); }
void BM_Extract1000(benchmark::State& state) { extract(state, 1000); }
void BM_Extract100(benchmark::State& state) { extract(state, 100); }

}  // namespace

BENCHMARK(BM_Search1e5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Search1e4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Extract1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Extract100)->Unit(benchmark::kMillisecond)->Iterations(1);
