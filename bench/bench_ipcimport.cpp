// Reading speed and peak memory of the IPC-2581 plug-in: the whole read of a
// fixture into the recording host (what _AB runs), beside TinyXML's
// LoadFile of the same file alone; the read should take at most twice as
// long and at most twice the memory. A generated 50 MB board gives the
// reading rate at scale, and a generated 10 MB board of full circles the
// memory curves cost; the same board grown to 200 MB the memory at scale
// (at most 4 bytes per byte of file). The reader prints a line per placed pad and pin:
// run with standard output sent elsewhere and the results written with
// --benchmark_out.
//
// Memory is counted at the allocator: every operator new of the process
// adds its usable size to the live total, every delete takes it off; the
// counter "peak_MB" is the highest live total above the start of one
// iteration (the recording host's lists included), "peak_per_byte" the
// same per byte of the file.

#include <benchmark/benchmark.h>

#include <tinyxml.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "counting_allocator.h"
#include "fake_host.h"
#include "fs/fs.h"
#include "ipc_document.h"

using bench_memory::live_bytes;
using bench_memory::peak_bytes;

namespace {

namespace fs = std::filesystem;
using namespace dova;

constexpr double bytes_per_mb = 1024.0 * 1024.0;

fs::path fixture(const char* sub) { return fs::path(DOVA_FIXTURES_DIR) / sub; }
fs::path testcase11() {
    return fixture("ipc2581/allegro-testcase11-rigidflex/testcase11-rdgflx-revc-fabrication.xml");
}
fs::path dm0002() { return fixture("ipc2581/kicad9-dm0002/DM0002-IPC-2518.xml"); }

// Peak memory of one run of f above what was live before it [MB].
template <class F>
double peak_mb_of(F&& f) {
    const int64_t base = live_bytes.load();
    peak_bytes = base;
    f();
    return static_cast<double>(peak_bytes.load() - base) / bytes_per_mb;
}

void load_with_tinyxml(benchmark::State& state, const fs::path& file) {
    const std::string path = file.string();
    double peak = 0;
    for (auto _ : state) {
        peak = std::max(peak, peak_mb_of([&] {
                            TiXmlDocument doc;
                            benchmark::DoNotOptimize(doc.LoadFile(path.c_str()));
                        }));
    }
    state.counters["peak_MB"] = peak;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(file)));
}

void read_into_fake_host(benchmark::State& state, const fs::path& file) {
    const std::string path = platform::gbk_from_path(file);
    double peak = 0;
    for (auto _ : state) {
        peak = std::max(peak, peak_mb_of([&] {
                            test::fake_host host;
                            benchmark::DoNotOptimize(ipc::ipc_read_file(path, host.callbacks(), host.work()));
                        }));
    }
    state.counters["peak_MB"] = peak;
    state.counters["peak_per_byte"] = peak * bytes_per_mb / static_cast<double>(fs::file_size(file));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(file)));
}

void BM_TinyXmlLoadFile_Testcase11(benchmark::State& state) { load_with_tinyxml(state, testcase11()); }
void BM_IpcRead_Testcase11(benchmark::State& state) { read_into_fake_host(state, testcase11()); }
void BM_TinyXmlLoadFile_DM0002(benchmark::State& state) { load_with_tinyxml(state, dm0002()); }
void BM_IpcRead_DM0002(benchmark::State& state) { read_into_fake_host(state, dm0002()); }

BENCHMARK(BM_TinyXmlLoadFile_Testcase11)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_IpcRead_Testcase11)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TinyXmlLoadFile_DM0002)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_IpcRead_DM0002)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The assembly fixture with its Step repeated until the file reaches the
// given size: every copy adds its packages, parts, pads and lines again.
class generated_board {
public:
    explicit generated_board(std::size_t target) {
        std::ifstream in(dm0002(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        const std::size_t begin = s.find("<Step ");
        const std::size_t end = s.find("</Step>", begin) + std::string_view("</Step>").size();
        std::string out = s.substr(0, end);
        while (out.size() + (s.size() - end) < target) out.append("\n").append(s, begin, end - begin);
        out.append(s, end);
        path_ = folder_.path() / ("generated-" + std::to_string(target >> 20) + "mb.xml");
        platform::save_file_atomically(path_, out);
    }
    const fs::path& path() const { return path_; }

private:
    platform::temp_folder folder_;
    fs::path path_;
};

const generated_board& fifty_mb() {
    static const generated_board board(50u << 20);
    return board;
}

void BM_TinyXmlLoadFile_Generated50MB(benchmark::State& state) { load_with_tinyxml(state, fifty_mb().path()); }
void BM_IpcRead_Generated50MB(benchmark::State& state) { read_into_fake_host(state, fifty_mb().path()); }

BENCHMARK(BM_TinyXmlLoadFile_Generated50MB)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_IpcRead_Generated50MB)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Made when first run; its folder goes when the run ends.
void BM_IpcRead_Generated200MB(benchmark::State& state) {
    static const generated_board board(200u << 20);
    read_into_fake_host(state, board.path());
}

BENCHMARK(BM_IpcRead_Generated200MB)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

// A generated 10 MB board of nothing but full circles, in millimetres, of
// radii from 0.1 to 5 mm as vias, rings and mounting holes have them: half
// stroked arcs that end where they start, half round contours (a begin
// point and one curved step back to it). Its peak memory is the figure:
// at most 86 MB.
class circles_board {
public:
    circles_board() {
        constexpr std::size_t target = 10u << 20;
        std::string out =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IPC-2581 revision=\"C\"><Content>"
            "<DictionaryLineDesc units=\"MILLIMETER\"><EntryLineDesc id=\"W\"><LineDesc lineWidth=\"0.15\"/>"
            "</EntryLineDesc></DictionaryLineDesc></Content><Ecad name=\"circles\"><CadHeader units=\"MILLIMETER\"/>"
            "<CadData><Layer name=\"TOP\"/><Step name=\"s\"><LayerFeature layerRef=\"TOP\"><Set><Features>\n";
        const std::string tail = "</Features></Set></LayerFeature></Step></CadData></Ecad></IPC-2581>\n";
        char line[320];
        for (int k = 0; out.size() + tail.size() < target; ++k) {
            const double r = 0.1 + 4.9 * ((k * 7919) % 1000) / 999.0;  // [mm]
            const double x = (k % 500) * 10.0, y = (k / 500) * 10.0;
            const int n = k % 2 == 0
                ? std::snprintf(line, sizeof line,
                                "<Arc startX=\"%.3f\" startY=\"%.3f\" endX=\"%.3f\" endY=\"%.3f\" centerX=\"%.3f\" "
                                "centerY=\"%.3f\" clockwise=\"false\"><LineDescRef id=\"W\"/></Arc>\n",
                                x + r, y, x + r, y, x, y)
                : std::snprintf(line, sizeof line,
                                "<Contour><Polygon><PolyBegin x=\"%.3f\" y=\"%.3f\"/><PolyStepCurve x=\"%.3f\" y=\"%.3f\" "
                                "centerX=\"%.3f\" centerY=\"%.3f\" clockwise=\"true\"/></Polygon></Contour>\n",
                                x + r, y, x + r, y, x, y);
            out.append(line, static_cast<std::size_t>(n));
            ++circles_;
        }
        out += tail;
        path_ = folder_.path() / "generated-10mb-circles.xml";
        platform::save_file_atomically(path_, out);
    }
    const fs::path& path() const { return path_; }
    int circles() const { return circles_; }

private:
    platform::temp_folder folder_;
    fs::path path_;
    int circles_ = 0;
};

const circles_board& ten_mb_of_circles() {
    static const circles_board board;
    return board;
}

void BM_TinyXmlLoadFile_Circles10MB(benchmark::State& state) { load_with_tinyxml(state, ten_mb_of_circles().path()); }
void BM_IpcRead_Circles10MB(benchmark::State& state) {
    read_into_fake_host(state, ten_mb_of_circles().path());
    state.counters["circles"] = ten_mb_of_circles().circles();
}

BENCHMARK(BM_TinyXmlLoadFile_Circles10MB)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_IpcRead_Circles10MB)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
