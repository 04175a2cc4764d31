// An ODB++ panel's step-and-repeat on the largest fixture board: its layers
// closed as the step "unit", an empty step "panel" with layers of the same
// names, and one entry placing the unit 6 x 6 times beside one placing it
// once. The 6 x 6 panel should take at most 40 times the single copy. Read
// the medians of 5:
//   build/bin/bench_step_repeat --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Each iteration's copies are cleared outside the timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/plugin_contract.h"
#include "document/exports/read_exports.h"
#include "document/work/pcb_work.h"
#include "fixture_boards.h"

using namespace dova::boardcore;

namespace {

constexpr int32_t gerber_file_type = 1;

// The board as step "unit" and the empty "panel" beside it.
struct panel_document {
    std::unique_ptr<pcb_work> work = std::make_unique<pcb_work>(64, 64);
    panel_document() {
        for (const std::filesystem::path& f : dova::bench::largest_board_files()) {
            if (f.extension() == ".drl") continue;  // drill files need the drill reader's options
            const std::u16string path = f.u16string();
            _readGerbData(work.get(), path.c_str(), nullptr, gerber_file_type, nullptr);
        }
        std::vector<std::pair<std::string, uint32_t>> names;
        for (const layer_ptr& l : work->layers) names.emplace_back(l->name, l->kind);
        work->close_step({"unit", 0, 0, 0, 0});
        // Same names and kinds (the pad layers' kinds bring no second pair).
        for (const auto& [name, kind] : names) work->add_layer(name.c_str(), static_cast<int32_t>(kind));
        work->close_step({"panel", 0, 0, 0, 0});
    }
    void clear_panel() {
        for (const layer_ptr& l : work->steps[1].layers) l->clear();
    }
};

panel_document& document() {
    static panel_document d;
    return d;
}

void repeat(benchmark::State& state, int32_t n) {
    panel_document& d = document();
    reader_repeat_record record{"panel", "unit", 0.5, 0.25, 4, 4, n, n, 0, 0};
    record.pitch_x = 4.2;
    record.pitch_y = 3.7;
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.work->repeat_step(record));
        state.PauseTiming();
        d.clear_panel();
        state.ResumeTiming();
    }
}

void BM_StepRepeatOneCopy(benchmark::State& state) { repeat(state, 1); }
void BM_StepRepeatSixBySix(benchmark::State& state) { repeat(state, 6); }

BENCHMARK(BM_StepRepeatOneCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepRepeatSixBySix)->Unit(benchmark::kMillisecond);

}  // namespace
