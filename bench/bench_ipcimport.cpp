// Reading speed of the IPC-2581 plug-in: the whole read of the largest
// fixture into the recording host, beside TinyXML's LoadFile of the same
// file alone (the read should take at most twice as long). The reader
// prints a line per placed pad: run with standard output sent elsewhere
// and the results written with --benchmark_out.

#include <benchmark/benchmark.h>

#include <tinyxml.h>

#include <filesystem>
#include <string>

#include "fake_host.h"
#include "fs/fs.h"
#include "ipc_document.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;

fs::path testcase11() {
    return fs::path(DOVA_FIXTURES_DIR) / "ipc2581/allegro-testcase11-rigidflex/testcase11-rdgflx-revc-fabrication.xml";
}

void BM_TinyXmlLoadFile(benchmark::State& state) {
    const std::string path = testcase11().string();
    for (auto _ : state) {
        TiXmlDocument doc;
        benchmark::DoNotOptimize(doc.LoadFile(path.c_str()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(testcase11())));
}
BENCHMARK(BM_TinyXmlLoadFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_IpcReadIntoFakeHost(benchmark::State& state) {
    const std::string path = platform::gbk_from_path(testcase11());
    for (auto _ : state) {
        test::fake_host host;
        benchmark::DoNotOptimize(ipc::ipc_read_file(path, host.callbacks(), host.work()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(testcase11())));
}
BENCHMARK(BM_IpcReadIntoFakeHost)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
