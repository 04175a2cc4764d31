// The chamfer page's corner preview: every corner of 1e3 and 1e4
// rectangles numbered in the shipped stroke font and half of them cut
// straight, drawn into a line sink (the 1e4 run under 12 times the 1e3
// run). Medians of five repetitions.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "dialogs/pads/chamfer_corners.h"
#include "dynlib/dynlib.h"
#include "tools/stroke_text_writer.h"

namespace {

std::vector<TmpEditEntry> rectangles(int n) {
    std::mt19937 random(146);
    std::uniform_real_distribution<double> place(0.0, 20.0), size(0.02, 0.08);
    std::vector<TmpEditEntry> out;
    for (int i = 0; i < n; ++i) {
        TmpEditEntry e{};
        e.kind = host_kind_rect, e.x1 = place(random), e.y1 = place(random);
        e.x2 = e.x1 + size(random), e.y2 = e.y1 + size(random);
        out.push_back(e);
    }
    return out;
}

void BM_CornerPreview(benchmark::State& state) {
    const std::vector<TmpEditEntry> sources = rectangles(static_cast<int>(state.range(0)));
    dova::tools::StrokeTextWriter font(dova::platform::program_folder() / "strokefont.so");
    long lines = 0;
    corner_walk walk;
    walk.checked = [](int32_t row) { return row % 2 == 0; };
    walk.straight = true;
    walk.font = &font;
    walk.line = [&lines](geo_point, geo_point) { ++lines; };
    for (auto _ : state) {
        int32_t counter = 0;
        for (const TmpEditEntry& e : sources) ChamferEditObjCorners(e, counter, 0.01, walk);
        benchmark::DoNotOptimize(counter);
    }
    benchmark::DoNotOptimize(lines);
    state.counters["lines"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_CornerPreview)->Arg(1000)->Arg(10000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
