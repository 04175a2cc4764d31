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
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board_readers.h"
#include "document/bindings/polycalc_binding.h"
#include "document/work/pcb_work.h"
#include "fixture_boards.h"
#include "forwarding_host.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"

using namespace dova::boardcore;
namespace fs = std::filesystem;

namespace {

constexpr int32_t funs_common = 103;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The largest board's layers, read once; copper and mask are the indexes
// of its top copper and top solder mask, -1 when the board has none.
struct board {
    board() : work(pcb_work::init_detached()) {
        if (!dova::test::board_plugins().ok()) return;
        for (const fs::path& file : dova::bench::largest_board_files()) {
            const std::string name = lower(file.filename().string());
            const bool is_copper = name.ends_with(".gtl") || name.find("f_cu") != std::string::npos;
            const bool is_mask = name.ends_with(".gts") || name.find("f_mask") != std::string::npos;
            if (!is_copper && !is_mask) continue;
            auto host = std::make_unique<dova::test::forwarding_host>();
            bool is_drill = false;
            if (dova::test::board_plugins().read(file, *host, is_drill) != 1 || host->layers.empty()) continue;
            auto& read = host->layers.front();
            auto layer = std::make_shared<gbr_layer>(read->name.c_str(), &read->table);
            layer->sublayers = std::move(read->sublayers);
            (is_copper ? copper : mask) = static_cast<int32_t>(work->layers.size());
            work->layers.push_back(std::move(layer));
            hosts.push_back(std::move(host));
        }
    }
    bool ready() const { return copper >= 0 && mask >= 0 && bind_polycalc() == 0; }

    std::unique_ptr<pcb_work> work;
    std::vector<std::unique_ptr<dova::test::forwarding_host>> hosts;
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
    const int32_t layers_before = b.work->layer_count();
    int32_t items = 0;
    for (auto _ : state) {
        b.work->all_funs_type(funs_common, ints, nullptr, texts);
        state.PauseTiming();
        if (b.work->layer_count() != layers_before + 1) {
            state.SkipWithError("no result layer");
            break;
        }
        items = b.work->layers.back()->item_count();
        b.work->remove_layer(b.work->layer_count() - 1);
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
        gbr_layer& l = *b.work->layers[static_cast<size_t>(index)];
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
