// Reading speed of the Gerber reader: the largest fixture and a generated
// 50 MB file, into a host that only counts; gerbv's own export of the same
// files as an outside anchor. Then how fast the Gerber and drill readers
// refuse hostile files, and the memory they hold meanwhile.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/plugin_contract.h"
#include "drill_file.h"
#include "drill_reader.h"
#include "fs/fs.h"
#include "generated_inputs.h"
#include "gerber_file.h"
#include "gerber_reader.h"
#include "hostile_inputs.h"
#include "process/process.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;

// The one piece of state behind all the callbacks below. It is never reset and runs on from one
// benchmark to the next, so its value means nothing by itself; passing it to DoNotOptimize keeps
// the work observable. Its address also serves as the handle that the opening callbacks return.
long long counted = 0;

// The callbacks ignore their first argument, so any non-null pointer will do as the layer or
// aperture handle.
void* open_layer(void*, const char*, int32_t) { return &counted; }
void* begin_aperture(void*, int32_t, const char*) { return &counted; }
// The shapes inside an aperture answer 1 and are not counted; end_aperture counts the aperture
// once as a whole.
int32_t circle(void*, int32_t, double, double, double) { return 1; }
int32_t rect(void*, int32_t, double, double, double, double) { return 1; }
int32_t polygon(void*, int32_t, geo_point*, int32_t) { return 1; }
int32_t track(void*, int32_t, double, double, double, double, double) { return 1; }
// Yields 10 to 1009, since Gerber aperture numbers start at 10: a count of 1 gives 11, 999 gives
// 1009 and 1000 gives 10. Numbers therefore come round again in a file with many apertures.
int32_t end_aperture(void*) { return static_cast<int32_t>(++counted % 1000 + 10); }
int32_t flash(void*, int32_t, int32_t, int32_t, double, double, double) { return static_cast<int32_t>(++counted); }
int32_t trace(void*, int32_t, int32_t, int32_t, geo_point*, int32_t) { return static_cast<int32_t>(++counted); }
int32_t region(void*, int32_t, int32_t, geo_point*, int32_t) { return static_cast<int32_t>(++counted); }
int32_t arc(void*, int32_t, int32_t, int32_t, double, double, double, double, double) {
    return static_cast<int32_t>(++counted);
}
int32_t arc_region(void*, int32_t, int32_t, arc_vertex*, int32_t) { return static_cast<int32_t>(++counted); }

// One table serves the Gerber and the drill benchmarks alike. The functions keep no state but the
// counter, so each benchmark can make its own copy.
reader_callbacks counting_host() {
    reader_callbacks c;
    c.open_layer = open_layer;
    c.begin_aperture = begin_aperture;
    c.aperture_circle = circle;
    c.aperture_rect = rect;
    c.aperture_polygon = polygon;
    c.aperture_track = track;
    c.end_aperture = end_aperture;
    c.add_flash = flash;
    c.add_trace = trace;
    c.add_region = region;
    c.add_arc = arc;
    c.add_arc_region = arc_region;
    return c;
}

fs::path largest_fixture() {
    return fs::path(DOVA_FIXTURES_DIR) / "gerber/boards/8bit-mixtape/mixtape.gto";
}

// A board-like file of flashes, traces, arcs and regions, about `megabytes` long.
fs::path generated_file(std::size_t megabytes) {
    // One folder for all sizes, kept until the program ends. The size is part of the file name, so
    // the 10 MB and 50 MB files lie side by side, and each is generated only on the first call
    // that asks for it.
    static platform::temp_folder folder;
    const fs::path path = folder.path() / ("generated" + std::to_string(megabytes) + ".gbr");
    if (fs::exists(path)) return path;
    // The shift turns megabytes into bytes: 10 becomes 10,485,760.
    platform::save_file_atomically(path, test::board_like_gerber(megabytes << 20));
    return path;
}

// Loads the file once before the loop and parses the same bytes in each pass, so the disk has no
// part in the figure; read_from_disk_bench measures that as well.
void read_file_bench(benchmark::State& state, const fs::path& file) {
    const auto bytes = platform::read_file(file);
    if (!bytes) {
        state.SkipWithError("cannot read the file");
        return;
    }
    const reader_callbacks host = counting_host();
    for (auto _ : state) {
        const auto r = gerber::read_gerber(*bytes, "bench.gbr", host, nullptr, nullptr);
        // A result that is not complete makes the run an error, so a reader that stops early
        // cannot pass for a fast one.
        if (!r.complete) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(counted);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes->size()));
}

// Times the whole gerbv process from outside: its start, the reading and the writing of the
// export. The figure is thus an upper bound for gerbv's own reading, not a like-for-like parse
// time.
void gerbv_bench(benchmark::State& state, const fs::path& file) {
    platform::temp_folder out;
    platform::process_options options;
    options.capture_output = true;
    options.time_limit = std::chrono::minutes(10);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto r = platform::run_program(
            "gerbv", {"-x", "rs274x", "-o", (out.path() / "out.gbr").string(), file.string()}, options);
        const auto end = std::chrono::steady_clock::now();
        if (!r.started || r.exit_code != 0) state.SkipWithError("gerbv failed");
        // Only the span between the two clock readings counts, in seconds; checking the result
        // falls outside it.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
}

// The whole road of a read: the file from disk (the page cache after the
// first round), lexing, parsing and the host's callbacks; through the
// reader's own file entry, or through platform::read_file as the other
// readers of whole files take their bytes.
void read_from_disk_bench(benchmark::State& state, const fs::path& file, bool through_read_file) {
    const reader_callbacks host = counting_host();
    for (auto _ : state) {
        if (through_read_file) {
            const auto bytes = platform::read_file(file);
            // The order of the test matters: the bytes are dereferenced only once they are known
            // to be there.
            if (!bytes || !gerber::read_gerber(*bytes, "bench.gbr", host, nullptr, nullptr).complete)
                state.SkipWithError("read failed");
        } else if (gerber::read_gerber_file(file.u16string(), host, nullptr, nullptr) != 1) {
            // The file entry reports success as 1, and any other value is a failed read.
            state.SkipWithError("read failed");
        }
        benchmark::DoNotOptimize(counted);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
}

// platform::read_file alone, the first step of the above.
void BM_ReadFileOnly10MB(benchmark::State& state) {
    // Subtracting this time from that of BM_ReadFileThenParse10MB, which reads the same file,
    // leaves roughly the cost of parsing.
    const fs::path file = generated_file(10);
    for (auto _ : state) {
        const auto bytes = platform::read_file(file);
        if (!bytes) state.SkipWithError("cannot read the file");
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
}

void BM_ReadLargestFixture(benchmark::State& state) { read_file_bench(state, largest_fixture()); }
void BM_ReadGenerated50MB(benchmark::State& state) { read_file_bench(state, generated_file(50)); }
void BM_ReadGerberFile10MB(benchmark::State& state) { read_from_disk_bench(state, generated_file(10), false); }
void BM_ReadFileThenParse10MB(benchmark::State& state) { read_from_disk_bench(state, generated_file(10), true); }
void BM_GerbvLargestFixture(benchmark::State& state) { gerbv_bench(state, largest_fixture()); }
void BM_GerbvGenerated50MB(benchmark::State& state) { gerbv_bench(state, generated_file(50)); }

// Hostile inputs: each read must end (refused or within budget) in well
// under a second. Run one at a time to read the process's peak memory
// (max_rss_MiB) for that input alone.
double max_rss_mib() {
    // Zeroed first, so the figure is 0 if the call fails.
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    // Linux gives ru_maxrss in KiB, so 204,800 becomes 200 MiB. It is a high-water mark of the
    // process and never falls, which is why a later benchmark shows at least the peak of those
    // before it.
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void hostile_gerber_bench(benchmark::State& state, const std::string& text) {
    const reader_callbacks host = counting_host();
    // Declared outside the loop so that the counters below can take the result of the last pass.
    // They are set, not summed: each pass reads the same text.
    gerber::gerber_read_result r;
    for (auto _ : state) {
        r = gerber::read_gerber(text, "hostile.gbr", host, nullptr, nullptr);
        benchmark::DoNotOptimize(counted);
    }
    // 1 if the text was read to the end, 0 if it was refused. Neither is an error here; the time
    // and the work done are what to look at.
    state.counters["complete"] = r.complete;
    state.counters["work_done"] = static_cast<double>(r.work_done);
    state.counters["kept_MiB"] = static_cast<double>(r.kept_bytes_peak) / (1 << 20);
    state.counters["max_rss_MiB"] = max_rss_mib();
}

void hostile_drill_bench(benchmark::State& state, const std::string& text) {
    const reader_callbacks host = counting_host();
    drill::drill_read_result r;
    for (auto _ : state) {
        r = drill::read_drill(text, "hostile.drl", host, nullptr, nullptr);
        benchmark::DoNotOptimize(counted);
    }
    state.counters["complete"] = r.complete;
    state.counters["work_done"] = static_cast<double>(r.work_done);
    state.counters["max_rss_MiB"] = max_rss_mib();
}

// A sparse file of 3 GB of zeros, refused after its first bytes.
void hostile_large_file_bench(benchmark::State& state, bool drill) {
    platform::temp_folder folder;
    const fs::path file = folder.path() / "zeros.gbr";
    // resize_file needs an existing file, so one zero byte creates it. The temporary stream closes
    // at the end of this statement, before the size changes.
    std::ofstream(file, std::ios::binary).put('\0');
    // 3,221,225,472 bytes. The wide type is needed because 3 << 30 does not fit a 32-bit int. The
    // added part reads as zeros and takes next to no disk space where the file system supports
    // sparse files.
    fs::resize_file(file, std::uintmax_t{3} << 30);
    const reader_callbacks host = counting_host();
    for (auto _ : state) {
        const int32_t r = drill ? drill::read_drill_file(file.u16string(), host, nullptr, nullptr)
                                : gerber::read_gerber_file(file.u16string(), host, nullptr, nullptr);
        // The reverse of the other file benchmarks: 0, the refusal, is the expected answer, and
        // anything else makes the run an error.
        if (r != 0) state.SkipWithError("a file of zeros was read");
    }
    // A reader that took the whole file into memory would show up here as about 3,072.
    state.counters["max_rss_MiB"] = max_rss_mib();
}

// The text is built before the callee's timed loop, and the temporary lives until the call
// returns, as the reference parameter requires.
void BM_HostileEmptyStepRepeat(benchmark::State& s) { hostile_gerber_bench(s, test::hostile_empty_step_repeat(10)); }
void BM_HostileStepRepeatOverBudget(benchmark::State& s) {
    hostile_gerber_bench(s, test::hostile_step_repeat_over_budget());
}
void BM_HostileDoublingBlocks(benchmark::State& s) { hostile_gerber_bench(s, test::hostile_doubling_blocks(40)); }
void BM_HostileMacroApertures(benchmark::State& s) {
    hostile_gerber_bench(s, test::hostile_macro_apertures(100000, 100));  // 1.6 MB of macro apertures
}
void BM_HostileNestedScales(benchmark::State& s) { hostile_gerber_bench(s, test::hostile_nested_scales(8)); }
void BM_HostileDrillRepeats(benchmark::State& s) { hostile_drill_bench(s, test::hostile_drill_repeats(1000)); }
void BM_HostileLargeGerberFile(benchmark::State& s) { hostile_large_file_bench(s, false); }
void BM_HostileLargeDrillFile(benchmark::State& s) { hostile_large_file_bench(s, true); }

// Benchmarks run in the order of registration by default. With the hostile cases first, the 50 MB
// reads further down cannot raise their memory peak, though the hostile cases still add to one
// another's.
BENCHMARK(BM_HostileEmptyStepRepeat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileStepRepeatOverBudget)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileDoublingBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileMacroApertures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileNestedScales)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileDrillRepeats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileLargeGerberFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileLargeDrillFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLargestFixture)->Unit(benchmark::kMillisecond);
// A fixed number of passes keeps the run short on the large file; without it the library picks the
// count itself.
BENCHMARK(BM_ReadGenerated50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadGerberFile10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileThenParse10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileOnly10MB)->Unit(benchmark::kMillisecond);
// UseManualTime makes the library take the seconds from SetIterationTime; its own processor time
// would leave out the work of the child process.
BENCHMARK(BM_GerbvLargestFixture)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_GerbvGenerated50MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
