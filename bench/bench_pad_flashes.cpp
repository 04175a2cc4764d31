// Pads for parts and stencils: the template copy search (a 20-pad template
// among 1e4 and 1e5 pads), pad outlines to flashes (1e3 and 1e4 drawn pads
// of 100 shapes), and the largest paste layer of the board fixtures
// converted.
//
// Run pinned to one core, e.g.
//   taskset -c 5 build/bin/bench_pad_flashes --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true
// (one line). Each iteration works on a fresh layer or puts the copies it
// took back; that setup is outside the timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "board_readers.h"
#include "document/bindings/polycalc_binding.h"
#include "forwarding_host.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_layer.h"
#include "output/polycalc_operations.h"

namespace fs = std::filesystem;
using namespace dova::boardcore;

namespace {

constexpr int32_t template_pads = 20;
constexpr int32_t template_copies = 50;
constexpr int32_t aperture_kinds = 5;

// Pads of five round and rectangular apertures at random over a board of
// constant density; the template's pads among them at 50 offsets.
void BM_TemplateSearch(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    gbr_dcode_table table;
    std::vector<int32_t> numbers;
    for (int32_t k = 0; k < aperture_kinds; ++k)
        numbers.push_back(k % 2 ? table.find_or_make_round(0.02 + 0.01 * k)->number()
                                : table.find_or_make_rect(0.03 + 0.01 * k, 0.02)->number());
    const double side = std::sqrt(count / 100.0);
    std::mt19937 rng(52);
    std::uniform_real_distribution<double> pos(0.0, side), local(0.0, 0.5);
    std::uniform_int_distribution<int32_t> kind(0, aperture_kinds - 1);

    gbr_sublayer aside("template", &table);
    std::vector<std::pair<int32_t, geo_point>> pads;
    for (int32_t i = 0; i < template_pads; ++i) {
        pads.push_back({numbers[static_cast<size_t>(kind(rng))], {local(rng), local(rng)}});
        aside.add_flash(pads.back().first, polarity_dark, pads.back().second.x, pads.back().second.y, 0.0);
    }
    gbr_layer layer("pads", &table);
    gbr_sublayer& sub = layer.first_sublayer();
    for (int32_t c = 0; c < template_copies; ++c) {
        const geo_point at{pos(rng), pos(rng)};
        for (const auto& [number, p] : pads) sub.add_flash(number, polarity_dark, at.x + p.x, at.y + p.y, 0.0);
    }
    while (sub.count() < count)
        sub.add_flash(numbers[static_cast<size_t>(kind(rng))], polarity_dark, pos(rng), pos(rng), 0.0);

    item_list matched;
    std::vector<geo_point> offsets;
    for (auto _ : state) {
        const int32_t found = layer.find_template_copies(aside.items, matched, offsets);
        benchmark::DoNotOptimize(found);
        state.PauseTiming();
        if (found < template_copies) state.SkipWithError("copies missed");
        sub.add_items(matched);
        matched.clear();
        offsets.clear();
        state.ResumeTiming();
    }
    state.counters["pads"] = count;
}
BENCHMARK(BM_TemplateSearch)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Pads drawn as regions, each one of 100 shapes (rectangles of 50 sizes
// and their quarter turns, a tenth of them as two touching rectangles),
// on a grid.
void fill_drawn_pads(gbr_layer& layer, int32_t count) {
    std::mt19937 rng(52);
    std::uniform_int_distribution<int32_t> shape(0, 99);
    gbr_sublayer& sub = layer.first_sublayer();
    const auto side = static_cast<int32_t>(std::ceil(std::sqrt(count)));
    const auto rect = [&](geo_point c, double w, double h) {
        const geo_point p[] = {{c.x - w / 2, c.y - h / 2},
                               {c.x + w / 2, c.y - h / 2},
                               {c.x + w / 2, c.y + h / 2},
                               {c.x - w / 2, c.y + h / 2}};
        sub.add_polygon(polarity_dark, p, 4);
    };
    for (int32_t i = 0; i < count; ++i) {
        const int32_t s = shape(rng);
        const geo_point c{0.1 * (i % side), 0.1 * (i / side)};
        double w = 0.01 + 0.001 * (s % 50), h = 0.012;
        if (s >= 50) std::swap(w, h);
        rect(c, w, h);
        if (s % 10 == 0) rect({c.x + w / 2, c.y}, 0.005, 0.03);
    }
}

void BM_PadOutlinesToFlashes(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    if (bind_polycalc_operations() != 0) {
        state.SkipWithError("polycalc not bound");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<gbr_dcode_table>();
        auto layer = std::make_unique<gbr_layer>("pads", table.get());
        fill_drawn_pads(*layer, count);
        state.ResumeTiming();
        if (!layer->convert_pad_outlines_to_flashes(nullptr)) state.SkipWithError("conversion failed");
        state.PauseTiming();
        if (layer->item_count() != count) state.SkipWithError("pads lost");
        layer.reset();
        table.reset();
        state.ResumeTiming();
    }
    state.counters["pads"] = count;
}
BENCHMARK(BM_PadOutlinesToFlashes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The largest paste layer of the board fixtures, read anew each time.
void BM_PadOutlinesToFlashesFixture(benchmark::State& state) {
    const auto& readers = dova::test::board_plugins();
    const fs::path file = fs::path(DOVA_FIXTURES_DIR) / "gerber/boards/8bit-mixtape/mixtape.gtp";
    if (!readers.ok() || bind_polycalc_operations() != 0) {
        state.SkipWithError("readers or polycalc not bound");
        return;
    }
    int32_t pads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dova::test::forwarding_host host;
        bool is_drill = false;
        if (readers.read(file, host, is_drill) != 1 || host.layers.empty()) {
            state.SkipWithError("fixture not read");
            break;
        }
        dova::test::forwarded_layer& read = *host.layers.front();
        auto layer = std::make_unique<gbr_layer>("paste", &read.table);
        layer->sublayers = std::move(read.sublayers);
        state.ResumeTiming();
        if (!layer->convert_pad_outlines_to_flashes(nullptr)) state.SkipWithError("conversion failed");
        state.PauseTiming();
        pads = layer->item_count();
        layer.reset();
        state.ResumeTiming();
    }
    state.counters["pads"] = pads;
}
BENCHMARK(BM_PadOutlinesToFlashesFixture)->Unit(benchmark::kMillisecond);

}  // namespace
