// The component list refilled from boardcore's part records and searched
// by name: 10^4 against 10^5 scripted parts. Run with
// --benchmark_repetitions=5 and compare the medians: the larger list must
// take under 12 times the smaller one's time.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/boardcore_api.h"
#include "dialogs/parts/part_list_dialog.h"

namespace {

// Both benchmarks share this storage. script() must fill it before a list is refreshed, and a
// later script() call may move it, so pointers from an earlier part_list() call don't outlast
// that.
std::vector<part_list_record> records;

// Lends the records without copying them: the caller gets a pointer into the vector, and the
// length through count.
part_list_record* part_list(void*, int32_t* count) {
    *count = static_cast<int32_t>(records.size());
    return records.data();
}
void no_change(void*, int32_t, const double*, int32_t) {}

// Parts of 50 packages, named R1, C2, R3 ... in package runs.
void script(std::size_t n) {
    records.assign(n, part_list_record{});
    for (std::size_t i = 0; i < n; ++i) {
        part_list_record& r = records[i];
        // An even i gives R and an odd one C, with numbers from 1: i = 0 is R1, i = 1 is C2, i = 8
        // is R9.
        std::snprintf(r.name, sizeof r.name, "%c%zu", i % 2 ? 'C' : 'R', i + 1);
        // Integer division cuts the list into 50 equal runs: with n = 10000, i = 199 gives pkg0, i
        // = 200 gives pkg1 and i = 9999 gives pkg49.
        std::snprintf(r.package, sizeof r.package, "pkg%zu", i * 50 / n);
        r.group = static_cast<int32_t>(i * 50 / n);
        r.x = static_cast<double>(i % 300) * 0.05;
        r.y = static_cast<double>(i / 300) * 0.05;
        r.display_angle = static_cast<double>(i % 4) * 90.0;
    }
}

// The links keep the address of core, so the caller's table must outlive the dialog or edit built
// from them.
part_list_links links_of(BoardcoreExportTable& core) {
    core._getPtocs = part_list;
    core._givePsName_single = no_change;
    part_list_links l;
    l.core = &core;
    return l;
}

void RefillAndFindPartList(benchmark::State& state) {
    script(static_cast<std::size_t>(state.range(0)));
    BoardcoreExportTable core{};
    CDialog_get_pn_list dialog(links_of(core), {}, [](std::u16string_view, std::u16string_view, std::u16string_view d) {
        return std::u16string(d);
    });
    for (auto _ : state) {
        dialog.RefreshPartList(part_list_edit::mode_all);
        dialog.set_text(CDialog_get_pn_list::id_pattern, QStringLiteral("R9"));
        // click() runs directly connected slots before it returns, so their work falls inside the
        // timed loop.
        qobject_cast<QAbstractButton*>(dialog.item(CDialog_get_pn_list::id_find))->click();
        dialog.RefreshPartList(part_list_edit::mode_check);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The same without the window: the list's own copies, texts and search.
void RefillAndFindPartRows(benchmark::State& state) {
    script(static_cast<std::size_t>(state.range(0)));
    BoardcoreExportTable core{};
    part_list_edit edit(links_of(core));
    for (auto _ : state) {
        edit.RefreshPartList(part_list_edit::mode_all);
        // Building each name cell is part of the measured work; DoNotOptimize keeps the unused
        // result from being dropped.
        for (std::size_t r = 0; r < edit.row_count(); ++r) benchmark::DoNotOptimize(edit.cell(r, part_list_edit::col_name));
        edit.Find(u"R9");
        edit.Check();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RefillAndFindPartRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(RefillAndFindPartList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this must come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
