// A whole board opened as the program opens it: every file of the largest
// fixture board read into one document through the built boardcore.so
// (_readGerbData, which loads gerberread.so or drillread.so per file),
// against the same readers alone on the recording fake host, and gerbv's
// own export of the same files as an outside anchor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "document/work/pcb_work.h"
#include "drill_file.h"
#include "dynlib/dynlib.h"
#include "fake_host.h"
#include "fs/fs.h"
#include "gerber_file.h"
#include "process/process.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;

struct board_file {
    fs::path path;
    bool drill = false;
};

// The board's files in its manifest's order with their formats ("name"
// then "format" in each layer entry).
std::vector<board_file> largest_board() {
    const fs::path board = fs::path(DOVA_FIXTURES_DIR) / "gerber/boards/8bit-mixtape";
    std::ifstream in(board / "manifest.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto value_after = [&](const std::string& key, size_t& at) {
        at = text.find("\"" + key + "\"", at);
        if (at == std::string::npos) return std::string();
        const size_t open = text.find('"', text.find(':', at) + 1), close = text.find('"', open + 1);
        at = close + 1;
        return text.substr(open + 1, close - open - 1);
    };
    std::vector<board_file> out;
    for (size_t at = 0;;) {
        const std::string name = value_after("name", at);
        if (name.empty()) break;
        out.push_back({board / name, value_after("format", at) == "drill"});
    }
    return out;
}

int64_t total_bytes(const std::vector<board_file>& files) {
    int64_t n = 0;
    for (const board_file& f : files) n += static_cast<int64_t>(fs::file_size(f.path));
    return n;
}

std::u16string wide(const fs::path& p) {
    const std::string s = p.string();
    return std::u16string(s.begin(), s.end());
}

// The records the open dialog fills: the file decides the Gerber format,
// drillread's detection the drill one.
struct read_records {
    GerberReadOptions gerber;
    DrillReadOptions drill;
};

read_records records_for(const board_file& f, drill_detect_fn detect) {
    read_records r;
    r.gerber.layer_kind = 11;
    r.gerber.draw_flag = 1;
    if (!f.drill || !detect) return r;
    DrillFormatInfo format;
    detect(wide(f.path).c_str(), &format);
    r.drill = {format.mode, format.units, format.zero_suppression, format.integer_digits, format.decimal_digits,
               0, 50, 0, 1};
    return r;
}

// The files read into one new document per iteration; the document's making
// and destruction are outside the timing, as they are no part of a read.
// With held:1 the caller keeps gerberread.so and drillread.so loaded, as the
// program does from start-up (it binds both before boardcore for their
// format detection): each read's load and unload of its plug-in is then
// only a reference count. With held:0 nothing else holds them, so every
// read maps the library afresh and unmaps it afterwards.
void BM_BoardThroughBoardcore(benchmark::State& state) {
    const bool held = state.range(0) != 0;
    platform::dynamic_library core, drill, gerber;
    if (!core.open_in_program_folder("boardcore.so") || !drill.open_in_program_folder("drillread.so") ||
        (held && !gerber.open_in_program_folder("gerberread.so"))) {
        state.SkipWithError("boardcore.so, drillread.so or gerberread.so missing");
        return;
    }
    const auto make = reinterpret_cast<boardcore_export_fn<boardcore_export::_ssgetWorkO2>>(core.symbol("_ssgetWorkO2"));
    const auto read = reinterpret_cast<boardcore_export_fn<boardcore_export::_readGerbData>>(core.symbol("_readGerbData"));
    const auto destroy = reinterpret_cast<boardcore_export_fn<boardcore_export::_destroyObj>>(core.symbol("_destroyObj"));
    const std::vector<board_file> files = largest_board();
    std::vector<read_records> records;
    for (const board_file& f : files)
        records.push_back(records_for(f, reinterpret_cast<drill_detect_fn>(drill.symbol("_ZA2"))));
    if (!held) drill.close();
    int64_t items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        int32_t out = 0;
        void* work = make(64, 64, &out, nullptr, 1);
        state.ResumeTiming();
        for (size_t i = 0; i < files.size(); ++i) {
            read_records r = records[i];
            const std::u16string path = wide(files[i].path);
            const bool is_drill = files[i].drill;
            if (read(work, path.c_str(), nullptr, is_drill ? 10 : 1,
                     is_drill ? static_cast<void*>(&r.drill) : static_cast<void*>(&r.gerber)) == 0)
                state.SkipWithError("a read failed");
        }
        state.PauseTiming();
        items = 0;
        for (const auto& l : static_cast<boardcore::pcb_work*>(work)->layers)
            for (const auto& sub : l->sublayers) items += static_cast<int64_t>(sub->items.size());
        destroy(work);
        state.ResumeTiming();
    }
    const int64_t bytes = total_bytes(files);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["items"] = static_cast<double>(items);
    state.counters["bytes_per_item"] = items ? static_cast<double>(bytes) / static_cast<double>(items) : 0.0;
}

// The same files through the readers' own code on the recording host, a
// fresh host for each file.
void BM_BoardOnRecordingHost(benchmark::State& state) {
    platform::dynamic_library drill;
    const drill_detect_fn detect =
        drill.open_in_program_folder("drillread.so") ? reinterpret_cast<drill_detect_fn>(drill.symbol("_ZA2")) : nullptr;
    const std::vector<board_file> files = largest_board();
    std::vector<read_records> records;
    for (const board_file& f : files) records.push_back(records_for(f, detect));
    for (auto _ : state) {
        for (size_t i = 0; i < files.size(); ++i) {
            test::fake_host host;
            const read_records r = records[i];
            const std::u16string path = wide(files[i].path);
            const int32_t ok = files[i].drill ? drill::read_drill_file(path, host.callbacks(), host.work(), &r.drill)
                                              : gerber::read_gerber_file(path, host.callbacks(), host.work(), &r.gerber);
            if (ok != 1) state.SkipWithError("a read failed");
            benchmark::DoNotOptimize(host.items.size());
        }
    }
    state.SetBytesProcessed(state.iterations() * total_bytes(files));
}

void BM_GerbvBoard(benchmark::State& state) {
    const std::vector<board_file> files = largest_board();
    platform::temp_folder out;
    platform::process_options options;
    options.capture_output = true;
    options.time_limit = std::chrono::minutes(10);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const board_file& f : files) {
            const auto r = platform::run_program(
                "gerbv", {"-x", "rs274x", "-o", (out.path() / "out.gbr").string(), f.path.string()}, options);
            if (!r.started || r.exit_code != 0) state.SkipWithError("gerbv failed");
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(state.iterations() * total_bytes(files));
}

}  // namespace

BENCHMARK(BM_BoardThroughBoardcore)->ArgName("held")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardOnRecordingHost)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GerbvBoard)->Unit(benchmark::kMillisecond)->UseManualTime();
