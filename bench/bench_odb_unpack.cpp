// The cost of unpacking an ODB++ archive safely (listing and its check, the
// run under a size watch, link removal, finding the job) against a bare
// `7z x` of the same archive into a private folder.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "fs/fs.h"
#include "odb_archive.h"
#include "process/process.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;

const fs::path archive = fs::path(DOVA_FIXTURES_DIR) / "odb/switch-board-altium26/Switch_Board_ODB.zip";

void BM_BareSevenZip(benchmark::State& state) {
    for (auto _ : state) {
        platform::temp_folder folder;
        const auto run = platform::run_program("7z", {"x", "-bd", "-y", "-o" + folder.path().string(), "--",
                                                      archive.string()});
        if (run.exit_code != 0) state.SkipWithError("7z failed");
    }
}
BENCHMARK(BM_BareSevenZip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnpackOdbArchive(benchmark::State& state) {
    for (auto _ : state) {
        odb::odb_module_state module;
        odb::odb_reader reader;
        const auto job = odb::unpack_odb_archive(module, reader, archive);
        if (!job.ok()) state.SkipWithError("unpack failed");
    }
}
BENCHMARK(BM_UnpackOdbArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
