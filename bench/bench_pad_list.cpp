// The pad information list filled from boardcore's records and sorted by a
// heading click: 10^4 against 10^5 scripted records. Run with
// --benchmark_repetitions=5 and compare the medians: the larger list must
// take under 12 times the smaller one's time.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdint>
#include <vector>

#include "common/boardcore_api.h"
#include "common/selection_records.h"
#include "dialogs/checks/pad_info_list.h"

namespace {

std::vector<pad_info_record> records;

int32_t pads_info(void*, pad_info_record** first, int32_t) {
    if (first == nullptr) return 0;
    *first = records.data();
    return static_cast<int32_t>(records.size());
}

// Pads scattered on a board, every seventh a flash without a perimeter.
void script(std::size_t n) {
    records.assign(n, pad_info_record{});
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (std::size_t i = 0; i < n; ++i) {
        pad_info_record& r = records[i];
        r.index = static_cast<int32_t>(i);
        r.x = 10.0 * next();
        r.y = 8.0 * next();
        r.width = 0.01 + 0.05 * next();
        r.height = 0.01 + 0.05 * next();
        r.shape_class = i % 7 == 0 ? 1 : (i % 2 ? 11 : 12);
        r.value = i % 7 == 0 ? 0.0 : 2 * (r.width + r.height);
        r.area = r.width * r.height;
    }
}

void FillAndSortPadList(benchmark::State& state) {
    script(static_cast<std::size_t>(state.range(0)));
    BoardcoreExportTable core{};
    core._getPadsInfo = pads_info;
    double thickness = 0.12;
    pad_info_links l;
    l.core = &core;
    l.thickness_mm = &thickness;
    CDialog_pads_info_readylay dialog(std::move(l), [](std::u16string_view, std::u16string_view, std::u16string_view d) {
        return std::u16string(d);
    });
    for (auto _ : state) {
        dialog.FillPadList();
        dialog.OnColumnClick(6);  // the area ratio: flashes last
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The same without the window: the list's own copies, texts and sort.
void FillAndSortPadRows(benchmark::State& state) {
    script(static_cast<std::size_t>(state.range(0)));
    BoardcoreExportTable core{};
    core._getPadsInfo = pads_info;
    double thickness = 0.12;
    pad_info_links l;
    l.core = &core;
    l.thickness_mm = &thickness;
    pad_info_edit edit(std::move(l));
    for (auto _ : state) {
        edit.FillPadList();
        edit.OnColumnClick(6);
        for (std::size_t r = 0; r < edit.rows().size(); ++r) benchmark::DoNotOptimize(edit.row_cells(r));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FillAndSortPadRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

BENCHMARK(FillAndSortPadList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
