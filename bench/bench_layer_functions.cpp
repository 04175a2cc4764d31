// The common area of two layers (layer processing type 103) on the largest
// fixture board's top copper and top solder mask, beside polycalc's overlap
// of the same two outlines alone. The whole type, with the outlines taken
// from the layers and the result made into a new layer, should take at most
// 1.5 times the overlap alone. Read the medians of 5:
//   build/bin/bench_layer_functions --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Each iteration's new layer is removed outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "document/bindings/polycalc_binding.h"
#include "document/work/pcb_work.h"
#include "largest_board_work.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"

using namespace dova::boardcore;

namespace {

constexpr int32_t funs_common = 103;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The largest board read once; copper and mask are the indexes of its top
// copper and top solder mask, -1 when the board has none.
struct board {
    board() : work(dova::bench::largest_board_work()) {
        for (size_t i = 0; i < work.layers.size(); ++i) {
            const std::string name = lower(work.layers[i]->name);
            if (name.ends_with(".gtl") || name.find("f_cu") != std::string::npos) copper = static_cast<int32_t>(i);
            if (name.ends_with(".gts") || name.find("f_mask") != std::string::npos) mask = static_cast<int32_t>(i);
        }
    }
    bool ready() const { return copper >= 0 && mask >= 0 && bind_polycalc() == 0; }

    pcb_work& work;
    int32_t copper = -1;
    int32_t mask = -1;
};

board& the_board() {
    static board b;
    return b;
}

void BM_CommonAreaType103(benchmark::State& state) {
    board& b = the_board();
    if (!b.ready()) return state.SkipWithError("no copper and mask layers, or no polycalc");
    const int32_t ints[] = {b.copper, b.mask};
    const char* const texts[] = {"common"};
    const int32_t layers_before = b.work.layer_count();
    int32_t items = 0;
    for (auto _ : state) {
        b.work.all_funs_type(funs_common, ints, nullptr, texts);
        state.PauseTiming();
        if (b.work.layer_count() != layers_before + 1) {
            state.SkipWithError("no result layer");
            break;
        }
        items = b.work.layers.back()->item_count();
        b.work.remove_layer(b.work.layer_count() - 1);
        state.ResumeTiming();
    }
    state.counters["items"] = items;
}
BENCHMARK(BM_CommonAreaType103)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same outlines loaded as type 103 loads them, outside the timing; the
// overlap alone is timed.
void BM_OverlapAlone(benchmark::State& state) {
    board& b = the_board();
    if (!b.ready()) return state.SkipWithError("no copper and mask layers, or no polycalc");
    const polycalc_table& pc = polycalc();
    const auto overlap = reinterpret_cast<polycalc_api::overlap_fn>(pc.overlap);
    const auto load = [&](int32_t index, polycalc_api::list list) {
        gbr_layer& l = *b.work.layers[static_cast<size_t>(index)];
        l.flatten_polarity();
        Tbase_shapeEx outline;
        l.get_outline(outline);
        int32_t capacity = 0;
        bool has_clear = false;
        calc_list_add_outline_numbered(outline, list, 0.0, capacity, has_clear);
    };
    for (auto _ : state) {
        state.PauseTiming();
        {
            calc_list_handle copper(pc), mask(pc), common(pc);
            load(b.copper, copper.get());
            load(b.mask, mask.get());
            state.ResumeTiming();
            benchmark::DoNotOptimize(overlap(copper.get(), mask.get(), common.get(), nullptr));
            state.PauseTiming();
        }  // the lists are freed outside the timing
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OverlapAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
