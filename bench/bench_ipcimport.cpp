// Reading speed and peak memory of the IPC-2581 plug-in: the whole read of a
// fixture into the recording host (what _AB runs), beside TinyXML's
// LoadFile of the same file alone; the read should take at most twice as
// long and at most twice the memory. A generated 50 MB board gives the
// reading rate at scale. The reader prints a line per placed pad and pin:
// run with standard output sent elsewhere and the results written with
// --benchmark_out.
//
// Memory is counted at the allocator: every operator new of the process
// adds its usable size to the live total, every delete takes it off; the
// counter "peak_MB" is the highest live total above the start of one
// iteration (the recording host's lists included).

#include <benchmark/benchmark.h>

#include <tinyxml.h>

#include <algorithm>
#include <atomic>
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

// The assembly fixture with its Step repeated until the file reaches 50 MB:
// every copy adds its packages, parts, pads and lines again.
class generated_board {
public:
    generated_board() {
        std::ifstream in(dm0002(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        const std::size_t begin = s.find("<Step ");
        const std::size_t end = s.find("</Step>", begin) + std::string_view("</Step>").size();
        std::string out = s.substr(0, end);
        constexpr std::size_t target = 50u << 20;
        while (out.size() + (s.size() - end) < target) out.append("\n").append(s, begin, end - begin);
        out.append(s, end);
        path_ = folder_.path() / "generated-50mb.xml";
        platform::save_file_atomically(path_, out);
    }
    const fs::path& path() const { return path_; }

private:
    platform::temp_folder folder_;
    fs::path path_;
};

const generated_board& fifty_mb() {
    static const generated_board board;
    return board;
}

void BM_TinyXmlLoadFile_Generated50MB(benchmark::State& state) { load_with_tinyxml(state, fifty_mb().path()); }
void BM_IpcRead_Generated50MB(benchmark::State& state) { read_into_fake_host(state, fifty_mb().path()); }

BENCHMARK(BM_TinyXmlLoadFile_Generated50MB)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_IpcRead_Generated50MB)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
