// Measuring the objects being edited as the edit centre opens on a large
// selection: 1e4 and 1e5 round pads. The 1e5 run should take under 12 times
// the 1e4 run (medians of five repetitions).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "dialogs/pads/edit_measure.h"

namespace {

std::vector<TmpEditEntry> rounds(int count) {
    std::mt19937 random(115);
    std::uniform_real_distribution<double> place(0.0, 20.0);
    const double sizes[] = {0.02, 0.03, 0.05, 0.06};
    std::vector<TmpEditEntry> out(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i].kind = host_kind_round;
        out[i].x1 = place(random);
        out[i].y1 = place(random);
        out[i].size = sizes[i % 4];
    }
    return out;
}

void BM_MeasureSelectedEditObjs(benchmark::State& state) {
    const std::vector<TmpEditEntry> pads = rounds(static_cast<int>(state.range(0)));
    TmpEditObjSet set;
    set.Load(pads.data(), static_cast<int32_t>(pads.size()));
    for (auto _ : state) {
        edit_measure m;
        benchmark::DoNotOptimize(MeasureSelectedEditObjs(set, m));
        benchmark::DoNotOptimize(m.long_side);
    }
}
BENCHMARK(BM_MeasureSelectedEditObjs)
    ->Arg(10000)
    ->Arg(100000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
