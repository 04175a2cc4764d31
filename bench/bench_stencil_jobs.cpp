// The stencil job readers on large generated jobs, through their files.
//
// Goals (figures, not tests), medians of 5 in one run:
// - BM_ReadTcmJob at most 4 times BM_SplitTcmLines: the same 20 MB TCM job
//   read with platform::read_file and split into lines of eight integers;
// - BM_ReadLmdJob/20 at most 12 times BM_ReadLmdJob/2 (a 20 MB and a 2 MB
//   LMD job).
// Making and destroying the documents is not timed.

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/work/pcb_work.h"
#include "fs/fs.h"

using namespace dova::boardcore;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t megabyte = 1u << 20;

const fs::path& bench_folder() {
    static const dova::platform::temp_folder folder;
    return folder.path();
}

// Square pads of 0.4 mm on a 1 mm pitch, a contour each, on layer 16.
const fs::path& tcm_job() {
    static const fs::path path = [] {
        std::string text = "Version, 4.0, made by DOVA, 20261215...12:00:00\r\nLayer,16,READYPADS\r\nFoilThickness, 1000\r\n";
        char line[96];
        for (int pad = 0; text.size() < 20 * megabyte; ++pad) {
            const int x = (pad % 1000) * 10000, y = (pad / 1000) * 10000;
            const std::array<std::array<int, 3>, 6> steps{{{x, y, 2}, {x + 4000, y, 1}, {x + 4000, y + 4000, 1},
                                                           {x, y + 4000, 1}, {x, y, 1}, {x, y, 3}}};
            for (const auto& s : steps) {
                const int n = std::snprintf(line, sizeof line, "%d,%d,0,0,0,%d,0,16\r\n", -s[0], s[1], s[2]);
                text.append(line, static_cast<std::size_t>(n));
            }
        }
        const fs::path p = bench_folder() / "job.tcm";
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }();
    return path;
}

void put_point(std::string& out, char tag, float x, float y) {
    out.push_back(tag);
    out.append(reinterpret_cast<const char*>(&x), 4);
    out.append(reinterpret_cast<const char*>(&y), 4);
}

// An LMD job of the size [MB]: blocks of 1,000 square pads each.
fs::path lmd_job(int megabytes) {
    std::string bytes(128, '\0');
    for (int block = 0; bytes.size() < static_cast<std::size_t>(megabytes) * megabyte; ++block) {
        bytes.push_back(7);
        bytes += "pads " + std::to_string(block);
        bytes.push_back(0);
        for (int pad = 0; pad < 1000; ++pad) {
            const float x = static_cast<float>(pad % 100) * 1e-3f, y = static_cast<float>(pad / 100 + block * 10) * 1e-3f;
            put_point(bytes, 12, x, y);
            put_point(bytes, 13, x + 4e-4f, y);
            put_point(bytes, 13, x + 4e-4f, y + 4e-4f);
            put_point(bytes, 13, x, y + 4e-4f);
            put_point(bytes, 13, x, y);
        }
        bytes.push_back(0);
    }
    const fs::path p = bench_folder() / ("job" + std::to_string(megabytes) + ".lmd");
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

// Reads the job into a new document per iteration (its few trace lines go
// to standard output with the figures).
template <class Read> void read_jobs(benchmark::State& state, const fs::path& path, Read read) {
    const std::string p = path.string();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<pcb_work> w = pcb_work::init_detached();
        state.ResumeTiming();
        benchmark::DoNotOptimize(read(*w, p.c_str()));
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(path)));
}

void BM_ReadTcmJob(benchmark::State& state) {
    read_jobs(state, tcm_job(), [](pcb_work& w, const char* p) { return w.read_tcm_job(p); });
}
BENCHMARK(BM_ReadTcmJob)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The floor the TCM reader is held to: the file read and cut into lines of
// eight comma-separated integers, nothing made of them.
void BM_SplitTcmLines(benchmark::State& state) {
    const fs::path& path = tcm_job();
    for (auto _ : state) {
        const std::optional<std::string> bytes = dova::platform::read_file(path);
        if (!bytes) state.SkipWithError("job not read");
        std::string_view rest(*bytes);
        int64_t sum = 0;
        while (!rest.empty()) {
            const std::size_t end = rest.find_first_of("\r\n");
            std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            std::array<int32_t, 8> f{};
            const char* at = line.data();
            const char* const stop = line.data() + line.size();
            for (int32_t& v : f) {
                const auto r = std::from_chars(at, stop, v);
                if (r.ec != std::errc()) break;
                at = r.ptr < stop ? r.ptr + 1 : stop;
            }
            sum += f[0] + f[7];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(path)));
}
BENCHMARK(BM_SplitTcmLines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReadLmdJob(benchmark::State& state) {
    static const fs::path small = lmd_job(2), large = lmd_job(20);
    read_jobs(state, state.range(0) == 2 ? small : large, [](pcb_work& w, const char* p) { return w.read_lmd_job(p); });
}
BENCHMARK(BM_ReadLmdJob)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
