// A whole ODB++ read of the fixture archive on the recording host (what
// _AB does), against a bare `7z x` of the same archive, and the readers
// alone on a job unpacked beforehand. Medians of five runs each.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "fake_host.h"
#include "fs/fs.h"
#include "odb_job.h"
#include "process/process.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;

const fs::path archive = fs::path(DOVA_FIXTURES_DIR) / "odb/switch-board-altium26/Switch_Board_ODB.zip";

// The state takes its context from host.work(), so the host has to outlive it. Both callers
// declare the host first, and locals are destroyed in reverse order.
odb::odb_module_state state_on(test::fake_host& host) {
    host.keep_numbers = true;
    const auto table = host.table();
    odb::odb_module_state state;
    state.host = odb::odb_callbacks_from_table(table.data());
    state.host_context = host.work();
    return state;
}

void BM_BareSevenZipOfFixture(benchmark::State& state) {
    for (auto _ : state) {
        // The folder is made and destroyed inside the loop, so both count towards the time.
        platform::temp_folder folder;
        // -y answers every prompt, so 7z cannot stall waiting for input, and -- ends the switches.
        // -o takes its folder without a space.
        const auto run = platform::run_program("7z", {"x", "-bd", "-y", "-o" + folder.path().string(), "--",
                                                      archive.string()});
        if (run.exit_code != 0) state.SkipWithError("7z failed");
    }
}
// 7z works in a child process, whose CPU time the benchmark's own clock misses; hence wall time.
BENCHMARK(BM_BareSevenZipOfFixture)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ReadOdbArchive(benchmark::State& state) {
    for (auto _ : state) {
        // A new host for each read, so no records pile up from one iteration to the next; making
        // and freeing it is timed too.
        test::fake_host host;
        odb::odb_module_state module = state_on(host);
        if (!odb::read_odb_archive(module, archive)) state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_ReadOdbArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReadOdbJobReadersAlone(benchmark::State& state) {
    platform::temp_folder folder;
    // Unpacked before the loop and so not timed; all iterations of this call read the same files.
    const auto run =
        platform::run_program("7z", {"x", "-bd", "-y", "-o" + folder.path().string(), "--", archive.string()});
    if (run.exit_code != 0) {
        state.SkipWithError("7z failed");
        return;
    }
    for (auto _ : state) {
        test::fake_host host;
        odb::odb_module_state module = state_on(host);
        // No unpacking step runs here, so the reader's two folders are filled in by hand; the job
        // lies in odb below the unpacked root.
        odb::odb_reader reader;
        reader.temp_folder = folder.path().string();
        reader.job_folder = (folder.path() / "odb").string();
        if (!odb::read_odb_job(module, reader)) state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_ReadOdbJobReadersAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
