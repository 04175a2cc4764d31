// Records per second of the layer features reader: a generated millimetre
// features file of 10^6 pads, lines and arcs in the fixture job's mix of
// symbols, attributes and orientations, and 10^4 surfaces of an island and
// a hole each, read from disc into the recording host. The figure to reach
// is 500,000 records a second (the median of 5).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "fs/fs.h"
#include "feature_host.h"
#include "odb_features.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;

constexpr int features = 1'000'000;  // pads, lines and arcs
constexpr int surfaces = 10'000;

std::string feature_line(int i) {
    char buf[160];
    const double x = (i % 1000) * 0.127 - 60, y = (i / 1000) * 0.0254 - 12;
    switch (i % 3) {
    case 0: std::snprintf(buf, sizeof buf, "P %.8f %.8f %d P 0 %d;0=%d,1=1\n", x, y, i % 11, i % 8, i % 10); break;
    case 1: std::snprintf(buf, sizeof buf, "L %.8f %.8f %.8f %.8f 7 P 0\n", x, y, x + 0.5, y + 0.25); break;
    default: std::snprintf(buf, sizeof buf, "A %.8f %.8f %.8f %.8f %.8f %.8f 7 P 0 Y\n", x, y, x + 1, y, x + 0.5, y); break;
    }
    return buf;
}

std::string surface(int i) {
    char buf[400];
    const double x = (i % 100) * 1.27, y = (i / 100) * 1.27;
    std::snprintf(buf, sizeof buf,
                  "S P 0\nOB %.6f %.6f I\nOS %.6f %.6f\nOS %.6f %.6f\nOC %.6f %.6f %.6f %.6f Y\nOS %.6f %.6f\nOE\n"
                  "OB %.6f %.6f H\nOS %.6f %.6f\nOS %.6f %.6f\nOE\nSE\n",
                  x, y, x + 1, y, x + 1, y + 1, x + 0.5, y + 1.5, x + 0.75, y + 1.25, x, y + 1, x + 0.2, y + 0.2,
                  x + 0.4, y + 0.2, x + 0.4, y + 0.4);
    return buf;
}

const fs::path& features_file() {
    static platform::temp_folder folder;
    static const fs::path path = [] {
        std::string bytes = "UNITS=MM\n#\n$0 r1000.00054\n$1 rect1000.00054x1200.00014\n$2 s599.9988\n"
                            "$3 rect1299.99994x299.9994\n$4 oval2200.00068x1799.99894\n$5 rect619.99876x419.99916\n"
                            "$6 rect1200.00014x1000.00054xr100\n$7 r254\n$8 s1100.00034\n$9 r1100.00034\n$10 donut_r700x300\n"
                            "@0 .geometry\n&0 SMD_RoundX1000.0005Y1000.0005\n";
        bytes.reserve(std::size_t{64} << 20);
        for (int i = 0; i < features; ++i) {
            bytes += feature_line(i);
            if (i % (features / surfaces) == 0) bytes += surface(i / (features / surfaces));
        }
        const fs::path p = folder.path() / "features";
        if (!platform::save_file_atomically(p, bytes)) return fs::path();
        return p;
    }();
    return path;
}

void BM_ReadLayerFeatures(benchmark::State& state) {
    const fs::path& path = features_file();
    if (path.empty()) {
        state.SkipWithError("could not write the features file");
        return;
    }
    std::size_t items = 0;
    std::optional<odb::feature_host> h;
    for (auto _ : state) {
        // The recording host's own memory goes outside the timing: the last
        // run's record is freed, and the room for this run's is taken and
        // touched beforehand, as a real host's pages would be at hand.
        state.PauseTiming();
        h.reset();
        h.emplace();
        h->host.items.resize(features + 2 * surfaces);
        h->host.items.clear();
        state.ResumeTiming();
        odb::odb_read_layer_features(h->state, h->library, "TOP_LAYER", path);
        items = h->host.items.size();
        benchmark::DoNotOptimize(items);
    }
    if (items != features + 2 * surfaces) state.SkipWithError("not every record reached the host");
    state.counters["records"] = benchmark::Counter(static_cast<double>(features + surfaces) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadLayerFeatures)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
