// Character reading against character finding, in one run: the built
// boardcore.so finds the shapes of a silkscreen of stroke-font characters
// (the capitals and digits in four heights and four designators), then the
// built glyphscan.so reads the picture of every shape it found.
//
// Run pinned, e.g.
//   taskset -c 4-7 build/bin/bench_glyphscan --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true
// (one line). Reading every shape should take no longer than finding them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "built_boardcore.h"
#include "common/outside_entries.h"
#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "fs/run_folder.h"
#include "silk_characters.h"

namespace {

using dova::test::built_library;

// One document holding the sheet, read once for the whole run.
struct silk_board {
    silk_board() {
        const dova::test::silk_sheet sheet = dova::test::write_silk_sheet();
        const std::filesystem::path file = folder.path() / "silk.gbr";
        dova::platform::save_file_atomically(file, sheet.gerber);
        if (!built_library().ok() || !doc.handle() || built_library().read_board_file(doc.handle(), file) == 0) return;
        layer = built_library().entry<boardcore_export::_getLayerNum>()(doc.handle()) - 1;
    }
    // The search; the number of shapes found.
    int32_t find() const {
        int32_t count = 0;
        built_library().entry<boardcore_export::_findChars>()(doc.handle(), layer, dova::test::silk_search_size, &count);
        return count;
    }
    dova::platform::temp_folder folder{};
    const dova::test::built_document doc{1000, 1000};
    int32_t layer = -1;
};

silk_board& board() {
    static silk_board b;
    return b;
}

void BM_FindCharacters(benchmark::State& state) {
    if (board().layer < 0) return state.SkipWithError("boardcore.so could not read the sheet");
    int32_t count = 0;
    for (auto _ : state) benchmark::DoNotOptimize(count = board().find());
    state.counters["shapes"] = count;
}
BENCHMARK(BM_FindCharacters)->Unit(benchmark::kMillisecond);

void BM_ReadEveryShape(benchmark::State& state) {
    if (board().layer < 0) return state.SkipWithError("boardcore.so could not read the sheet");
    dova::platform::dynamic_library glyphscan;
    if (!glyphscan.open_in_program_folder("glyphscan.so")) return state.SkipWithError("glyphscan.so not found");
    const auto read = reinterpret_cast<glyphscan_file_fn>(glyphscan.symbol("_glyphscanassfile"));
    const int32_t count = board().find();
    const std::filesystem::path folder =
        dova::platform::find_run_scratch_folder(dova::platform::user_files_folder() / "tmps");
    std::vector<std::string> paths;
    for (int32_t i = 1; i <= count; ++i)
        paths.push_back(dova::platform::gbk_from_path(folder / ("ac" + std::to_string(i) + ".bmp")));
    int named = 0;
    for (auto _ : state) {
        named = 0;
        for (const std::string& p : paths) named += read(p.c_str())[0] != 0;
    }
    state.counters["shapes"] = count;
    state.counters["named"] = named;
}
BENCHMARK(BM_ReadEveryShape)->Unit(benchmark::kMillisecond);

}  // namespace
