// The pads-from-image Gerber output and the two-up panel.
//   ContourGerberGrid / ContourGerberPlain: 1e4 round and rectangle pads on
//     the first layer written through op 131's body, with a measured
//     100 x 100 control grid and without one (the figure: the first at most
//     twice the second, in the same run).
//   PanelLayout/10000, /100000: items spread over a top and a bottom layer,
//     the outline and a drill layer, laid out side by side on a fresh copy
//     of the board each time (the figure: 1e5 at most 12 times 1e4).
// Run: build/bin/bench_panel_contour --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "model/gbr_dcode.h"
#include "model/gbr_dcode_table.h"

using namespace dova::boardcore;

namespace {

constexpr double pitch = 0.05;
constexpr int grid_side = 100;

int32_t coords(char* out, int32_t int_digits, int32_t dec_digits, const double* p, double scale, int32_t m) {
    const auto n = [&](double v) { return static_cast<long long>(std::llround(v * scale * m)); };
    std::snprintf(out, gerber_coord_text_size, "X%0*lldY%0*lld", int_digits + dec_digits, n(p[0]),
                  int_digits + dec_digits, n(p[1]));
    return 1;
}

const dova::platform::temp_folder& out_folder() {
    static dova::platform::temp_folder folder;
    return folder;
}

// 1e4 pads at the centres of the cells of a grid measured 1 % too large
// and moved by up to a tenth of the pitch (fixed seed), and the grid.
struct image_pads {
    std::unique_ptr<pcb_work> work = pcb_work::init_detached();
    std::vector<geo_point> grid;
    image_pads() {
        work->add_layer("top", 11);
        gbr_layer& l = *work->layer(0);
        const int32_t round = l.dcode_table->find_or_make_round(0.02)->number();
        const int32_t rect = l.dcode_table->find_or_make_rect(0.03, 0.015)->number();
        std::mt19937 gen(5);
        std::uniform_real_distribution<double> d(-pitch / 10, pitch / 10);
        for (int r = 0; r < grid_side; ++r)
            for (int c = 0; c < grid_side; ++c) {
                grid.push_back({c * pitch * 1.01 + d(gen), r * pitch * 1.01 + d(gen)});
                l.first_sublayer().add_flash((r + c) % 2 ? round : rect, polarity_dark, (c + 0.5) * pitch * 1.01,
                                             (r + 0.5) * pitch * 1.01, 0);
            }
    }
};

image_pads& pads() {
    static image_pads p;
    return p;
}

void write_contour(benchmark::State& state, bool with_grid) {
    image_pads& p = pads();
    const std::string path = (out_folder().path() / (with_grid ? "grid.gbr" : "plain.gbr")).string();
    const gerber_out_params params{path.c_str(), path.c_str(), 1, 0, 0, 2, 6, 0};
    for (auto _ : state) {
        const int32_t r = p.work->write_contour_gerber(&params, p.grid.data(),
                                                       with_grid ? static_cast<int32_t>(p.grid.size()) : 0, pitch, 0,
                                                       coords, 0.0);
        if (r != contour_gerber_written) state.SkipWithError("not written");
    }
}

void ContourGerberGrid(benchmark::State& state) { write_contour(state, true); }
void ContourGerberPlain(benchmark::State& state) { write_contour(state, false); }
BENCHMARK(ContourGerberGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(ContourGerberPlain)->Unit(benchmark::kMillisecond);

std::unique_ptr<pcb_work> panel_board(int64_t items) {
    auto w = pcb_work::init_detached();
    for (const char* name : {"top", "bottom", "outline", "drill"}) w->add_layer(name, 11);
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> x(0, 4), y(0, 3);
    for (int64_t i = 0; i < items; ++i) {
        gbr_layer& l = *w->layer(2 + static_cast<int32_t>(i % 4));
        const int32_t pen = l.dcode_table->find_or_make_round(0.01)->number();
        if (i % 3 == 0)
            l.first_sublayer().add_line(pen, polarity_dark, {x(gen), y(gen)}, {x(gen), y(gen)});
        else
            l.first_sublayer().add_flash(l.dcode_table->find_or_make_rect(0.02, 0.01)->number(), polarity_dark, x(gen),
                                         y(gen), 0);
    }
    return w;
}

void PanelLayout(benchmark::State& state) {
    const std::array<const char*, 2> names{"GTL", "GBL"};
    for (auto _ : state) {
        state.PauseTiming();
        auto w = panel_board(state.range(0));
        std::array<int32_t, 116> pairs{};
        std::array<int32_t, 112> others{};
        pairs[0] = 2;
        pairs[1] = 3;
        others[0] = 4;
        others[1] = 5;
        state.ResumeTiming();
        if (w->layer_config_table(pairs.data(), 2, others.data(), 2, 0.2, 1, 1, 1, names.data()) != 1)
            state.SkipWithError("no panel");
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(PanelLayout)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
