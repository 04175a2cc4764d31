// Joining selected strokes into paths and openings in large pads, each at
// two sizes, on documents made in memory.
//
// Goals (figures, not tests): joining 1e5 tracks at most 15 times joining
// 1e4; openings in 1e4 pads at most 12 times those in 1e3 of the same
// pattern. Read the medians of 5:
//   build/bin/bench_selection_edits --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "common/pad_opening_params.h"
#include "document/work/pcb_work.h"
#include "model/gbr_item_trace.h"

using namespace dova::boardcore;

namespace {

constexpr double mm = 1.0 / 25.4;
constexpr int chain_length = 10;  // tracks end to end in one chain
constexpr double pitch_in = 0.1;  // between chains and between pads

std::shared_ptr<gbr_item_trace> trace_of(shape_value shape) {
    auto t = std::make_shared<gbr_item_trace>(polarity_dark, nullptr, 0);
    t->shape = std::move(shape);
    t->update_bounds();
    return t;
}

void select_all(gbr_layer& l) {
    for (const auto& sub : l.sublayers) {
        sub->selected.clear();
        for (const item_ptr& item : sub->items) sub->selected.push_back(item.get());
    }
}

// One layer of n selected tracks of one width, in chains of ten whose
// pieces meet end to end, the chains in a square grid.
std::unique_ptr<pcb_work> track_board(int64_t n) {
    auto w = pcb_work::init_detached();
    gbr_layer& l = *w->layer(w->add_layer("tracks", 11));
    item_list items;
    const int64_t chains = n / chain_length;
    const auto side = static_cast<int64_t>(std::ceil(std::sqrt(static_cast<double>(chains))));
    for (int64_t c = 0; c < chains; ++c) {
        const double x0 = static_cast<double>(c % side) * pitch_in * chain_length;
        const double y = static_cast<double>(c / side) * pitch_in;
        for (int k = 0; k < chain_length; ++k) {
            shape_value s;
            s.set_track(0.005, 0.0, {x0 + k * 0.08, y}, {x0 + (k + 1) * 0.08, y}, 0);
            items.push_back(trace_of(std::move(s)));
        }
    }
    l.first_sublayer().add_items(items);
    select_all(l);
    return w;
}

// One layer of n selected 2 x 1 mm pads in a square grid.
std::unique_ptr<pcb_work> pad_board(int64_t n) {
    auto w = pcb_work::init_detached();
    gbr_layer& l = *w->layer(w->add_layer("pads", 11));
    item_list items;
    const auto side = static_cast<int64_t>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int64_t i = 0; i < n; ++i) {
        shape_value s;
        s.set_center_rect({static_cast<double>(i % side) * pitch_in, static_cast<double>(i / side) * pitch_in},
                          2 * mm, 1 * mm);
        items.push_back(trace_of(std::move(s)));
    }
    l.first_sublayer().add_items(items);
    select_all(l);
    return w;
}

void BM_JoinTracks(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto w = track_board(state.range(0));
        state.ResumeTiming();
        w->join_connected_lines(0.001);
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JoinTracks)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PadOpenings(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto w = pad_board(state.range(0));
        pad_opening_params p;
        p.opening_kind = 1;
        p.opening_size = 0.5 * mm;
        p.opening_gap = 0.2 * mm;
        state.ResumeTiming();
        w->make_pad_openings(p);
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PadOpenings)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
