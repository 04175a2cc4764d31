// The unions of a layer's outline regions: random pads and traces at one
// density (1e4 and 1e5 items, no region near 800 shapes) on one worker and
// on four, the largest copper layer of the fixtures, and one region of 1e5
// shapes (a mesh of traces: one net, many holes).
//
// Run pinned to four cores, e.g.
//   taskset -c 4-7 build/bin/bench_layer_regions --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true --benchmark_filter='Random|Fixture'
// (one line), and the single large region on its own, once, under `timeout 600`:
//   taskset -c 4-7 timeout 600 build/bin/bench_layer_regions --benchmark_filter=OneNet
// Each iteration empties the unions and merges them again; the regions are
// split once, outside the timing. The Random rows so free the last unions'
// payloads just before each merge, and at 1e5 regions the merge's own
// allocations come from free lists spread over a heap far larger than the
// cache; the RandomFirst rows split the layer again before each merge.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "board_readers.h"
#include "document/bindings/polycalc_binding.h"
#include "forwarding_host.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_layer.h"
#include "model/layer_regions.h"

namespace fs = std::filesystem;
using namespace dova::boardcore;

namespace {

constexpr int32_t pen_aperture = 10;
constexpr int32_t pad_aperture = 11;
// Items per square inch: small regions of a few shapes each.
constexpr double items_per_square_inch = 4.0;

void fill_table(gbr_dcode_table& table) {
    table.start(pen_aperture, "C");
    table.add_circle(1, 0, 0, 0.01);
    table.commit();
    table.start(pad_aperture, "R");
    table.add_rect(1, 0, 0, 0.06, 0.04);
    table.commit();
}

// Pads flashed and short traces at random, 10 % of them clear.
void fill_random(gbr_layer& layer, int32_t count) {
    const double side = std::sqrt(count / items_per_square_inch);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0.0, side), step(-0.15, 0.15), unit(0.0, 1.0);
    gbr_sublayer& s = layer.first_sublayer();
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t polarity = unit(rng) < 0.1 ? polarity_clear : polarity_dark;
        const geo_point p{pos(rng), pos(rng)};
        if (unit(rng) < 0.5)
            s.add_flash(pad_aperture, polarity, p.x, p.y, 0.0);
        else
            s.add_line(pen_aperture, polarity, p, {p.x + step(rng), p.y + step(rng)});
    }
}

// A square grid of traces, each grid line cut into equal segments, count
// segments in all: one connected region with a hole in every cell.
void fill_mesh(gbr_layer& layer, int32_t count) {
    constexpr int32_t segments_per_line = 200;
    constexpr double pitch = 0.05;
    const int32_t lines = std::max(2, count / (2 * segments_per_line));
    const double length = (lines - 1) * pitch;
    const double piece = length / segments_per_line;
    gbr_sublayer& s = layer.first_sublayer();
    for (int32_t k = 0; k < lines; ++k) {
        const double at = k * pitch;
        for (int32_t j = 0; j < segments_per_line; ++j) {
            const double a = j * piece, b = (j + 1) * piece;
            s.add_line(pen_aperture, polarity_dark, {a, at}, {b, at});
            s.add_line(pen_aperture, polarity_dark, {at, a}, {at, b});
        }
    }
}

// How an iteration starts: the unions emptied in place (their payloads freed
// just before the merge, the arrays kept), or the regions dropped and the
// layer split again, so that the merge is the first after a split, as in a
// layer's region build.
enum class restart { clear, split };

void merge_regions(benchmark::State& state, gbr_layer& layer, int32_t workers, restart how = restart::clear) {
    if (bind_polycalc() != 0) {
        state.SkipWithError("polycalc not bound");
        return;
    }
    std::vector<outline_region*> got;
    if (!layer.get_regions(got)) {
        state.SkipWithError("regions failed");
        return;
    }
    int64_t shapes = 0, largest = 0;
    for (const outline_region* r : got) {
        shapes += r->contours.size();
        largest = std::max<int64_t>(largest, r->contours.size());
    }
    worker_thread_count = workers;
    worker_pool pool(workers, workers);
    for (auto _ : state) {
        state.PauseTiming();
        if (how == restart::split) {
            layer.forget_regions();
            got.clear();
            if (!layer.get_regions(got)) state.SkipWithError("regions failed");
        }
        for (const auto& r : layer.regions) r->union_outline.clear();
        state.ResumeTiming();
        if (!regions_merge_outlines(layer.regions, [&]() -> worker_pool& { return pool; }))
            state.SkipWithError("union failed");
    }
    state.counters["regions"] = static_cast<double>(got.size());
    state.counters["shapes"] = static_cast<double>(shapes);
    state.counters["largest"] = static_cast<double>(largest);
    int64_t contours = 0, holes = 0;
    for (const auto& r : layer.regions)
        for (int32_t i = 0; i < r->union_outline.size(); ++i)
            ++(r->union_outline.tags()[static_cast<size_t>(i)] < 0 ? holes : contours);
    state.counters["outer"] = static_cast<double>(contours);
    state.counters["holes"] = static_cast<double>(holes);
}

void BM_RegionsMergeRandom(benchmark::State& state) {
    gbr_dcode_table table;
    fill_table(table);
    gbr_layer layer("random", &table);
    fill_random(layer, static_cast<int32_t>(state.range(0)));
    merge_regions(state, layer, static_cast<int32_t>(state.range(1)));
}
BENCHMARK(BM_RegionsMergeRandom)
    ->ArgsProduct({{10000, 100000}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same layers, each merge the first after a fresh split (the split is
// not timed).
void BM_RegionsMergeRandomFirst(benchmark::State& state) {
    gbr_dcode_table table;
    fill_table(table);
    gbr_layer layer("random", &table);
    fill_random(layer, static_cast<int32_t>(state.range(0)));
    merge_regions(state, layer, static_cast<int32_t>(state.range(1)), restart::split);
}
BENCHMARK(BM_RegionsMergeRandomFirst)
    ->ArgsProduct({{10000, 100000}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The largest copper layer among the fixtures.
void BM_RegionsMergeFixture(benchmark::State& state) {
    const auto& readers = dova::test::board_plugins();
    dova::test::forwarding_host host;
    bool is_drill = false;
    const fs::path file = fs::path(DOVA_FIXTURES_DIR) / "gerber-extra/pads-marsrover2011/Top.pho";
    if (!readers.ok() || readers.read(file, host, is_drill) != 1 || host.layers.empty()) {
        state.SkipWithError("fixture not read");
        return;
    }
    dova::test::forwarded_layer& read = *host.layers.front();
    gbr_layer layer("Top", &read.table);
    for (auto& s : read.sublayers) layer.sublayers.push_back(std::move(s));
    merge_regions(state, layer, static_cast<int32_t>(state.range(0)));
}
BENCHMARK(BM_RegionsMergeFixture)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// One region of 1e5 shapes: beyond the pool's slices, polycalc's own union.
void BM_RegionsMergeOneNet(benchmark::State& state) {
    gbr_dcode_table table;
    fill_table(table);
    gbr_layer layer("mesh", &table);
    fill_mesh(layer, static_cast<int32_t>(state.range(0)));
    merge_regions(state, layer, 4);
}
BENCHMARK(BM_RegionsMergeOneNet)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
