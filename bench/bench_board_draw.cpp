// The document's full view: _drawHome plus _draw of the largest board
// fixture with every layer visible on a 2000 x 2000 canvas, beside gerbv's
// PNG export of the same files at that size.
//
// Goal (a figure, not a test): the document's draw at most half gerbv's
// time. gerbv's figure includes reading the files and writing the PNG,
// which is what its export costs a user; ours is the draw alone (the files
// are read once with _readGerbData before the timing). The document is the
// built boardcore.so's, drawn through its exports and boardpaint.so.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture_boards.h"
#include "built_boardcore.h"
#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "process/process.h"

namespace fs = std::filesystem;
using dova::test::built_library;

namespace {

constexpr int canvas_px = 2000;

using dova::bench::largest_board_files;

void BM_DrawHomeAndDraw_LargestBoard_2000(benchmark::State& state) {
    if (!built_library().ok()) {
        state.SkipWithError("boardcore.so or the readers are missing");
        return;
    }
    const dova::test::built_document doc(canvas_px, canvas_px);
    void* work = doc.handle();
    for (const fs::path& file : largest_board_files())
        if (built_library().read_board_file(work, file) == 0) {
            state.SkipWithError("a read failed");
            return;
        }
    const auto& w = *static_cast<const dova::boardcore::pcb_work*>(work);
    if (!w.draw_obj || w.layers.empty()) {
        state.SkipWithError("no draw object or no layers");
        return;
    }
    const auto draw_home = built_library().entry<boardcore_export::_drawHome>();
    const auto draw = built_library().entry<boardcore_export::_draw>();
    for (auto _ : state) {
        draw_home(work);
        draw(work, 0, nullptr);
    }
    state.counters["layers"] = static_cast<double>(w.layers.size());
}
BENCHMARK(BM_DrawHomeAndDraw_LargestBoard_2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GerbvPng_LargestBoard_2000(benchmark::State& state) {
    dova::platform::temp_folder out;
    dova::platform::process_options options;
    options.capture_output = true;
    options.time_limit = std::chrono::minutes(10);
    std::vector<std::string> args{"-x", "png", "-w", std::to_string(canvas_px) + "x" + std::to_string(canvas_px),
                                  "-o", (out.path() / "board.png").string()};
    for (const fs::path& file : largest_board_files()) args.push_back(file.string());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto r = dova::platform::run_program("gerbv", args, options);
        const auto end = std::chrono::steady_clock::now();
        if (!r.started || r.exit_code != 0) state.SkipWithError("gerbv failed");
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_GerbvPng_LargestBoard_2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
