// Reading speed of our DXF reader: the largest drawing fixture against
// ezdxf's readfile of it in the same run, and a generated 50 MB drawing.
// Each is repeated 5 times; compare the medians.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "dxf_document.h"
#include "dxf_reader.h"
#include "fs/fs.h"
#include "process/process.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;

// Each registration at the end of the file passes this to Repetitions, so the medians being
// compared rest on the same number of runs.
constexpr int repetitions = 5;

fs::path largest_fixture() { return fs::path(DOVA_FIXTURES_DIR) / "dxf/minnowmax-a1/MinnowMax_RevA1_FAB.dxf"; }

// An outline drawing of lines, circles, arcs, bulged light-weight polylines
// and texts on a few layers, written as a board tool writes them, about
// 50 MB long.
const fs::path& generated_file() {
    // Both statics live until the program ends, so the returned reference stays valid and the read
    // and store benchmarks share one file.
    static platform::temp_folder folder;
    static fs::path path;
    // A path already set means an earlier call wrote the file. The library calls a benchmark
    // function once per repetition or more, and without this test each call would build the 50 MB
    // again.
    if (!path.empty()) return path;
    path = folder.path() / "generated.dxf";
    // DXF is a run of line pairs, a group code and then its value. $INSUNITS 4 declares
    // millimetres, so the coordinates below are in mm.
    std::string s = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  9\r\n$INSUNITS\r\n 70\r\n4\r\n"
                    "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    // 52,428,800 bytes. The size is tested before a record is added, so the text passes the target
    // by less than one record, plus the closing lines.
    constexpr std::size_t target = 50u << 20;
    char rec[2048];
    for (long i = 0; s.size() < target; ++i) {
        // Strides modulo the sheet size scatter the records over 300 x 200 mm without a random
        // generator, so the file is the same in each run. Record 1 lies at (7.919, 104.729);
        // record 2 at (15.838, 9.458), as 209458 wraps at 200000.
        const double x = static_cast<double>((i * 7919) % 300000) / 1000.0;
        const double y = static_cast<double>((i * 104729) % 200000) / 1000.0;
        // The arguments must follow the format's order: the LINE's hexadecimal handle (100 for
        // record 0) and two ends, the circle's centre, the arc's centre, four polyline vertices,
        // the text's place and its number. Group 42 belongs to the vertex before it; a bulge of -1
        // makes the segment from there a clockwise half circle, here 0.8 mm across.
        std::snprintf(rec, sizeof rec,
                      "  0\r\nLINE\r\n  5\r\n%lX\r\n  8\r\nBOARD_OUTLINE\r\n 10\r\n%.6f\r\n 20\r\n%.6f\r\n 30\r\n0.0\r\n"
                      " 11\r\n%.6f\r\n 21\r\n%.6f\r\n 31\r\n0.0\r\n"
                      "  0\r\nCIRCLE\r\n  8\r\nDRILL_0.30\r\n 10\r\n%.6f\r\n 20\r\n%.6f\r\n 30\r\n0.0\r\n 40\r\n0.15\r\n"
                      "  0\r\nARC\r\n  8\r\nSILK_TOP\r\n 10\r\n%.6f\r\n 20\r\n%.6f\r\n 40\r\n1.25\r\n 50\r\n15.0\r\n"
                      " 51\r\n195.5\r\n"
                      "  0\r\nLWPOLYLINE\r\n  8\r\nPASTE_TOP\r\n 90\r\n4\r\n 70\r\n1\r\n 43\r\n0.0\r\n"
                      " 10\r\n%.6f\r\n 20\r\n%.6f\r\n 10\r\n%.6f\r\n 20\r\n%.6f\r\n 42\r\n-1.0\r\n"
                      " 10\r\n%.6f\r\n 20\r\n%.6f\r\n 10\r\n%.6f\r\n 20\r\n%.6f\r\n 42\r\n-1.0\r\n"
                      "  0\r\nTEXT\r\n  8\r\nASSEMBLY_TOP\r\n 10\r\n%.6f\r\n 20\r\n%.6f\r\n 40\r\n1.0\r\n  1\r\nU%ld\r\n"
                      " 50\r\n90.0\r\n",
                      static_cast<unsigned long>(i + 0x100), x, y, x + 2.5, y + 1.0, x, y, x + 3, y + 3, x, y,
                      x + 1.6, y, x + 1.6, y + 0.8, x, y + 0.8, x + 5, y + 5, i);
        s += rec;
    }
    s += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    platform::save_file_atomically(path, s);
    return path;
}

// Counts what the reader delivers: the reader's own cost, without a store.
class counting_sink : public dxf::dxf_interface {
public:
    void add_line(const dxf::dxf_line&) override { ++count; }
    void add_circle(const dxf::dxf_circle&) override { ++count; }
    void add_arc(const dxf::dxf_arc&) override { ++count; }
    // Polylines count by vertex and texts by length, so the tally depends on the contents of the
    // records and not just on their number.
    void add_lwpolyline(const dxf::dxf_lwpolyline& e) override { count += e.vertices.size(); }
    void add_polyline(const dxf::dxf_polyline& e) override { count += e.vertices.size(); }
    void add_text(const dxf::dxf_text& e) override { count += e.text.size(); }
    void add_insert(const dxf::dxf_insert&) override { ++count; }
    std::size_t count = 0;
};

void read_bench(benchmark::State& state, const fs::path& file) {
    for (auto _ : state) {
        // A new sink for each pass, so every count starts from zero.
        counting_sink sink;
        const auto r = dxf::read_dxf_file(file, sink);
        if (!r.ok) state.SkipWithError(r.message.c_str());
        benchmark::DoNotOptimize(sink.count);
    }
    // Bytes over all passes; the library divides them by the measured time and prints a rate,
    // which lets files of different size be compared.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
}

// The same into a dxf_document, every record copied as a store would.
void store_bench(benchmark::State& state, const fs::path& file) {
    for (auto _ : state) {
        // The document is declared before the builder that refers to it, so it is destroyed after
        // it. Both live inside the loop, so building up and freeing the document are part of the
        // measured time.
        dxf::dxf_document doc;
        dxf::dxf_document_builder builder(doc);
        const auto r = dxf::read_dxf_file(file, builder);
        if (!r.ok) state.SkipWithError(r.message.c_str());
        benchmark::DoNotOptimize(doc.entities.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
}

// ezdxf's readfile alone: the script times it after Python and ezdxf are
// loaded, so their start-up is not counted against it.
void ezdxf_bench(benchmark::State& state, const fs::path& file) {
    platform::process_options options;
    options.capture_output = true;
    for (auto _ : state) {
        const auto r = platform::run_program("/usr/bin/python3", {DXF_CHECK_SCRIPT, "readtime", file.string()}, options);
        if (!r.started || r.exit_code != 0) {
            state.SkipWithError("ezdxf failed");
            // Leaves before the output is parsed, since std::stod throws on text that holds no
            // number.
            return;
        }
        // The script's printed seconds become the time of this pass. They count only because the
        // registration asks for UseManualTime.
        state.SetIterationTime(std::stod(r.output));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
}

void BM_DxfReadMinnowMax(benchmark::State& state) { read_bench(state, largest_fixture()); }
void BM_EzdxfReadMinnowMax(benchmark::State& state) { ezdxf_bench(state, largest_fixture()); }
// The argument is evaluated before read_bench enters its timed loop, so writing the file is not
// measured.
void BM_DxfReadGenerated50MB(benchmark::State& state) { read_bench(state, generated_file()); }
void BM_DxfStoreMinnowMax(benchmark::State& state) { store_bench(state, largest_fixture()); }
void BM_DxfStoreGenerated50MB(benchmark::State& state) { store_bench(state, generated_file()); }

BENCHMARK(BM_DxfReadMinnowMax)->Unit(benchmark::kMillisecond)->Repetitions(repetitions)->ReportAggregatesOnly(true);
// One pass per repetition, as each pass starts a Python process; the median is then taken over
// five single reads.
BENCHMARK(BM_EzdxfReadMinnowMax)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(repetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DxfReadGenerated50MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(repetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DxfStoreMinnowMax)->Unit(benchmark::kMillisecond)->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_DxfStoreGenerated50MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(repetitions)
    ->ReportAggregatesOnly(true);

}  // namespace
