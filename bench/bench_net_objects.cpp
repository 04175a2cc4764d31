// The edit centre's work on large selections, each against its figure:
// - the merged outline of 1e4 selected traces (selection conversion -20)
//   at most 2x the region merge of the same items alone (the layer's own
//   collect_region_outlines on a layer holding just them);
// - op 1 (the selection taken onto the work layer) on 1e4 items at most 12x
//   on 1e3;
// - the similar-group search among 1e5 pads at most 15x among 1e4.
//
// Run pinned, medians of 5, e.g.
//   taskset -c 4-7 build/bin/bench_net_objects --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true
// Each iteration builds its board outside the timing (manual time).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "common/host_primitive.h"
#include "document/work/pcb_work.h"
#include "document/work/settings.h"
#include "model/gbr_item_trace.h"
#include "model/trace_signature.h"

using namespace dova::boardcore;

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// A document with the pad layers and a plain layer (index 2).
std::unique_ptr<pcb_work> board() {
    app_mode = app_mode_main;
    auto w = pcb_work::init_detached();
    w->add_layer("plain", 0);
    return w;
}

// n short round-pen tracks in rows, neighbours overlapping in pairs.
void add_traces(gbr_layer& l, int n) {
    const int32_t number = l.dcode_table->find_or_make_round(0.01)->number();
    const int columns = static_cast<int>(std::sqrt(n)) + 1;
    for (int i = 0; i < n; ++i) {
        const double x = (i % columns) * 0.03, y = (i / columns) * 0.05;
        l.first_sublayer().add_line(number, polarity_dark, {x, y}, {x + 0.035, y + 0.01});
    }
}

void add_polygon(gbr_layer& l, geo_point c, double w, double h, double angle) {
    const double r = angle * std::numbers::pi / 180.0, cs = std::cos(r), sn = std::sin(r);
    std::vector<geo_point> p;
    for (const auto& [x, y] : {std::pair{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}})
        p.push_back({c.x + x * cs - y * sn, c.y + x * sn + y * cs});
    l.first_sublayer().add_polygon(polarity_dark, p.data(), 4);
}

void BM_OutlineOfSelection(benchmark::State& state) {
    for (auto _ : state) {
        auto w = board();
        gbr_layer& l = *w->layers[2];
        add_traces(l, static_cast<int>(state.range(0)));
        l.select_all();
        const auto start = clock_type::now();
        w->convert_selection(-20);
        state.SetIterationTime(seconds_since(start));
    }
}

void BM_RegionMergeOfTheSameItems(benchmark::State& state) {
    for (auto _ : state) {
        auto w = board();
        gbr_layer& l = *w->layers[2];
        add_traces(l, static_cast<int>(state.range(0)));
        Tbase_shapeEx out;
        const auto start = clock_type::now();
        l.collect_region_outlines(out);
        state.SetIterationTime(seconds_since(start));
    }
}

void BM_TakeOntoWorkLayer(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto w = board();
        gbr_layer& pads = *w->layers[0];
        for (int i = 0; i < n; ++i) add_polygon(pads, {(i % 100) * 0.2, (i / 100) * 0.2}, 0.1, 0.05, 0);
        pads.select_all();
        host_primitive* records = nullptr;
        const auto start = clock_type::now();
        benchmark::DoNotOptimize(w->make_net_layer(0, records));
        state.SetIterationTime(seconds_since(start));
    }
}

// A group of three pads, copies of it at random angles (one per 100 pads)
// and single pads of its shapes elsewhere.
void BM_SimilarGroupSearch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    set_pattern_tolerances(0.0005);
    for (auto _ : state) {
        std::mt19937 random(5);
        std::uniform_real_distribution<double> angle(0.0, 360.0);
        auto w = board();
        gbr_layer& pads = *w->layers[0];
        const double sizes[3][2] = {{0.1, 0.05}, {0.06, 0.03}, {0.08, 0.02}};
        const geo_point at[3] = {{0, 0}, {0.2, 0}, {0.1, 0.15}};
        for (int k = 0; k < 3; ++k) add_polygon(pads, at[k], sizes[k][0], sizes[k][1], 0);
        pads.select_all();
        host_primitive* records = nullptr;
        w->make_net_layer(0, records);
        const int sites = n / 3;
        for (int s = 0; s < sites; ++s) {
            const geo_point c{(s % 300) * 0.6 + 1, (s / 300) * 0.6 + 1};
            const double a = angle(random);
            const double r = a * std::numbers::pi / 180.0;
            if (s % 33 == 0) {
                for (int k = 0; k < 3; ++k) {
                    const geo_point p{c.x + at[k].x * std::cos(r) - at[k].y * std::sin(r),
                                      c.y + at[k].x * std::sin(r) + at[k].y * std::cos(r)};
                    add_polygon(pads, p, sizes[k][0], sizes[k][1], a);
                }
            } else {
                for (int k = 0; k < 3; ++k)
                    add_polygon(pads, {c.x + 0.2 * k, c.y + 0.25 * (k % 2)}, sizes[k][0], sizes[k][1], a + 40 * k);
            }
        }
        const auto start = clock_type::now();
        benchmark::DoNotOptimize(w->find_similar_groups(false, false));
        state.SetIterationTime(seconds_since(start));
    }
}

}  // namespace

BENCHMARK(BM_OutlineOfSelection)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionMergeOfTheSameItems)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TakeOntoWorkLayer)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimilarGroupSearch)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
