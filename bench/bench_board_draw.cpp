// The document's full view: _drawHome plus _draw of the largest board
// fixture with every layer visible on a 2000 x 2000 canvas, beside gerbv's
// PNG export of the same files at that size.
//
// Goal (a figure, not a test): the document's draw at most half gerbv's
// time. gerbv's figure includes reading the files and writing the PNG,
// which is what its export costs a user; ours is the draw alone (the files
// are read once, through the tests' reader route, before the timing).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board_readers.h"
#include "document/pcb_work.h"
#include "document/view_exports.h"
#include "forwarding_host.h"
#include "fs/fs.h"
#include "process/process.h"

using namespace dova::boardcore;
namespace fs = std::filesystem;

namespace {

constexpr int canvas_px = 2000;

// The board folder whose files are largest together, and its files.
std::vector<fs::path> largest_board() {
    std::vector<fs::path> best;
    uintmax_t best_bytes = 0;
    for (const auto& board : fs::directory_iterator(fs::path(DOVA_FIXTURES_DIR) / "gerber" / "boards")) {
        std::vector<fs::path> files;
        uintmax_t bytes = 0;
        for (const auto& f : fs::directory_iterator(board.path())) {
            const std::string ext = f.path().extension().string();
            if (f.path().filename() == "LICENSE" || ext == ".json" || ext == ".md") continue;
            files.push_back(f.path());
            bytes += f.file_size();
        }
        if (bytes > best_bytes) {
            best_bytes = bytes;
            best = files;
        }
    }
    return best;
}

void BM_DrawHomeAndDraw_LargestBoard_2000(benchmark::State& state) {
    if (!dova::test::board_plugins().ok()) {
        state.SkipWithError("the readers are missing");
        return;
    }
    pcb_work work(canvas_px, canvas_px);
    std::vector<std::unique_ptr<dova::test::forwarding_host>> hosts;
    for (const fs::path& file : largest_board()) {
        auto host = std::make_unique<dova::test::forwarding_host>();
        bool is_drill = false;
        if (dova::test::board_plugins().read(file, *host, is_drill) != 1) continue;
        for (const auto& read : host->layers) {
            auto layer = std::make_shared<gbr_layer>(read->name.c_str(), &read->table);
            layer->sublayers = std::move(read->sublayers);
            work.layers.push_back(std::move(layer));
        }
        hosts.push_back(std::move(host));
    }
    if (!work.draw_obj || work.layers.empty()) {
        state.SkipWithError("no draw object or no layers");
        return;
    }
    for (auto _ : state) {
        _drawHome(&work);
        _draw(&work, 0, nullptr);
    }
    state.counters["layers"] = static_cast<double>(work.layers.size());
    work.layers.clear();  // before the hosts' aperture tables go
}
BENCHMARK(BM_DrawHomeAndDraw_LargestBoard_2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GerbvPng_LargestBoard_2000(benchmark::State& state) {
    dova::platform::temp_folder out;
    dova::platform::process_options options;
    options.capture_output = true;
    options.time_limit = std::chrono::minutes(10);
    std::vector<std::string> args{"-x", "png", "-w", std::to_string(canvas_px) + "x" + std::to_string(canvas_px),
                                  "-o", (out.path() / "board.png").string()};
    for (const fs::path& file : largest_board()) args.push_back(file.string());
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
