// Reading speed of the ODB++ EDA data and components readers over generated
// 50 MB files in millimetres, with the record mix of a real job (packages
// with contour, rectangle and circle outlines and pins; nets and feature
// references read past; components with properties and toeprints).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "fs/fs.h"
#include "odb_components.h"
#include "odb_eda_data.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;

// A lower limit: blocks are appended whole, so a file ends up to one block past these 52,428,800
// bytes.
constexpr std::size_t file_bytes = std::size_t{50} << 20;

// One package and one net, tied by number: block 2 gives the package ending in -2, net GND_2, a
// toeprint on component 2 and features 6 and 7. The contour's closing arc ends at its OB point.
std::string eda_block(int i) {
    char buf[1024];
    std::snprintf(buf, sizeof buf,
                  "# PKG %d\nPKG CAP-CAPC1005X55N-%d 1.09999272 -0.75999594 -0.31000192 0.75999594 0.31000192\n"
                  "CT\nOB 0.50000154 -0.254 I\nOS -0.499999 -0.254\nOS -0.49999646 0.245999\n"
                  "OS 0.50000154 0.245999\nOC 0.50000154 -0.254 0.5 0 Y\nOE\nCE\n"
                  "PIN 1 S -0.54999636 0.00000254 0 U U\nCR -0.55 0 0.3\n"
                  "PIN 2 T 0.54999636 -0.00000254 0 U U\nRC -0.7583 -0.3098 0.4166 0.6197\n"
                  "NET GND_%d\nSNT TOP T %d 1\nFID C 9 %d\nFID C 10 %d\n",
                  i, i, i, i, i * 3, i * 3 + 1);
    return buf;
}

// Components stand in rows of 1000 and share seven package numbers. Block 1003 gets package 2, x
// 0.381, y 0.254 and rotation 270. A block takes over 180 bytes, so i stays below 300,000 and i *
// 90 fits an int.
std::string component_block(int i) {
    char buf[1024];
    std::snprintf(buf, sizeof buf,
                  "# CMP %d\nCMP %d %.6f %.8f %d N C%d 100nF ;0=1,1=1.6000,5=0\n"
                  "PRP Manufacturer 'N/A'\nPRP Value '100nF'\n"
                  "TOP 0 10.138283 17.76926342 0 N 0 2 0\nTOP 1 10.638283 17.76926342 0 N 0 6 0\n",
                  i, i % 7, (i % 1000) * 0.127, (i / 1000) * 0.254, (i * 90) % 360, i);
    return buf;
}

// A file of at least file_bytes made of numbered blocks, written once per run.
template <typename Block>
fs::path generated(const fs::path& folder, const char* name, Block block) {
    const fs::path path = folder / name;
    std::string bytes = "UNITS=MM\n";
    for (int i = 0; bytes.size() < file_bytes; ++i) bytes += block(i);
    if (!platform::save_file_atomically(path, bytes)) return {};
    return path;
}

// Made at the first call and kept until the program exits, since the static paths below point into
// it.
platform::temp_folder& scratch() {
    static platform::temp_folder folder;
    return folder;
}

void BM_EdaData(benchmark::State& state) {
    // Static because the library may enter this function several times, for trial runs and
    // repetitions; the file is generated at the first entry, ahead of the timed loop.
    static const fs::path path = generated(scratch().path(), "data", eda_block);
    // Declared outside the loop because the counter reads its size afterwards; later reads are
    // handed the table the previous one filled.
    std::vector<odb::odb_package> table;
    for (auto _ : state) {
        odb::odb_read_eda_data(path, table);
        benchmark::DoNotOptimize(table.data());
    }
    // Uses the real file size, which is slightly above file_bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(path)));
    state.counters["packages"] = static_cast<double>(table.size());
}

void BM_Components(benchmark::State& state) {
    static const fs::path path = generated(scratch().path(), "components", component_block);
    for (auto _ : state) {
        // Unlike the package table, the set is new in each iteration, so its freeing is timed and
        // its counter must be set inside the loop.
        odb::odb_component_set set;
        odb::odb_read_components(0, path, set);
        benchmark::DoNotOptimize(set.top.data());
        state.counters["components"] = static_cast<double>(set.top.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(path)));
}

}  // namespace

// Without UseRealTime the byte rate is taken over CPU time, so waiting for the disc does not lower
// it.
BENCHMARK(BM_EdaData)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Components)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
