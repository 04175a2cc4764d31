// Selection on the largest board fixture with every layer visible, beside
// one draw of the same board on a 2000 x 2000 canvas, all through the
// document's flat exports as the host calls them.
//
// Goals (figures, not tests): a point pick at most a tenth, and a
// rectangle selection of the whole board at most the time, of one _draw.
// Each pick starts with mode 0, so it clears the previous selection first,
// as a click of the host does; selected items are drawn as they are picked.
// With everything selected: a move (op 1001) at most 3 times one _draw;
// _getObjsInfo and _getObjsArea each at most the rectangle selection of the
// whole board; a move of 1e5 flashes at most 12 times one of 1e4. Read the
// medians of 9:
//   build/bin/bench_work_selection --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixture_boards.h"
#include "board_readers.h"
#include "document/work/pcb_work.h"
#include "document/exports/selection_exports.h"
#include "document/exports/selection_query_exports.h"
#include "document/exports/view_exports.h"
#include "forwarding_host.h"

using namespace dova::boardcore;
namespace fs = std::filesystem;

namespace {

constexpr int canvas_px = 2000;
// A rectangle drag over flashes and traces that selects what lies inside.
constexpr int32_t rect_inside = int32_t((1u << 16) | (1u << 17) | (1u << 18));

using dova::bench::largest_board_files;

// The board, read once for the program, every layer visible, the view at
// its extents.
struct board_document {
    board_document() : work(canvas_px, canvas_px) {
        if (!dova::test::board_plugins().ok()) return;
        for (const fs::path& file : largest_board_files()) {
            auto host = std::make_unique<dova::test::forwarding_host>();
            bool is_drill = false;
            if (dova::test::board_plugins().read(file, *host, is_drill) != 1) continue;
            for (const auto& read : host->layers) {
                auto layer = std::make_shared<gbr_layer>(read->name.c_str(), &read->table);
                layer->sublayers = std::move(read->sublayers);
                work.layers.push_back(std::move(layer));
            }
            hosts.push_back(std::move(host));
        }
        _drawHome(&work);
        // A point on copper: the middle flash of the layer with most items.
        const gbr_layer* busiest = nullptr;
        for (const layer_ptr& l : work.layers)
            if (!busiest || l->item_count() > busiest->item_count()) busiest = l.get();
        std::vector<gbr_item*> flashes;
        if (busiest) busiest->collect_flashes(flashes);
        if (!flashes.empty()) pick_point = flashes[flashes.size() / 2]->ref_point();
    }
    ~board_document() { work.layers.clear(); }  // before the hosts' aperture tables go
    bool ready() const { return work.draw_obj && !work.layers.empty(); }

    std::vector<std::unique_ptr<dova::test::forwarding_host>> hosts;
    pcb_work work;
    geo_point pick_point{};
};

board_document& board() {
    static board_document b;
    return b;
}

void BM_Draw_LargestBoard_2000(benchmark::State& state) {
    board_document& b = board();
    if (!b.ready()) return state.SkipWithError("no draw object or no board");
    _EDIT_sellectClear(&b.work);
    for (auto _ : state) _draw(&b.work, 0, nullptr);
    state.counters["layers"] = static_cast<double>(b.work.layers.size());
}
BENCHMARK(BM_Draw_LargestBoard_2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PointPick_LargestBoard(benchmark::State& state) {
    board_document& b = board();
    if (!b.ready()) return state.SkipWithError("no draw object or no board");
    std::array<int32_t, 7> counts{};
    int32_t code = 0;
    int32_t picked = 0;
    for (auto _ : state) picked += _EDIT_sellectObjectPoint(0, &b.work, 0, &b.pick_point, counts.data(), &code);
    state.counters["picked"] = benchmark::Counter(picked, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PointPick_LargestBoard)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RectSelectWholeBoard_LargestBoard(benchmark::State& state) {
    board_document& b = board();
    if (!b.ready()) return state.SkipWithError("no draw object or no board");
    const geo_rect e = b.work.compute_extents();
    const double box[] = {e.x1 - 1, e.y1 - 1, e.x2 + 1, e.y2 + 1};
    std::array<int32_t, 7> counts{};
    int32_t code = 0;
    int32_t selected = 0;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            // The usual drag: nothing selected before it.
            state.PauseTiming();
            _EDIT_sellectClear(&b.work);
            state.ResumeTiming();
        }
        selected = _EDIT_sellectObjectRect(0, &b.work, 0, box, rect_inside, counts.data(), &code);
    }
    state.counters["selected"] = selected;
}
// 0: from an empty selection; 1: the whole board selected again, so the
// mode-0 clearing first redraws every item in its layer's colours.
BENCHMARK(BM_RectSelectWholeBoard_LargestBoard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void select_whole_board(board_document& b) {
    const geo_rect e = b.work.compute_extents();
    const double box[] = {e.x1 - 1, e.y1 - 1, e.x2 + 1, e.y2 + 1};
    std::array<int32_t, 7> counts{};
    int32_t code = 0;
    _EDIT_sellectClear(&b.work);
    _EDIT_sellectObjectRect(0, &b.work, 0, box, rect_inside, counts.data(), &code);
}

int32_t selected_items(const pcb_work& w) {
    int32_t n = 0;
    for (const layer_ptr& l : w.layers)
        for (const auto& sub : l->sublayers) n += static_cast<int32_t>(sub->selected.size());
    return n;
}

// One move there and back per two iterations; the steps the moves record
// (each holds the items before the move) are dropped outside the timing.
void move_selection(benchmark::State& state, pcb_work& w) {
    double dx = 0.01;
    for (auto _ : state) {
        const double offset[] = {dx, 0.0};
        _EDIT_sellecDO(&w, 1001, offset, 0.0);
        dx = -dx;
        state.PauseTiming();
        w.history.reset();
        state.ResumeTiming();
    }
    state.counters["selected"] = selected_items(w);
}

void BM_MoveEverything_LargestBoard(benchmark::State& state) {
    board_document& b = board();
    if (!b.ready()) return state.SkipWithError("no draw object or no board");
    select_whole_board(b);
    move_selection(state, b.work);
}
BENCHMARK(BM_MoveEverything_LargestBoard)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ObjsInfo_LargestBoard(benchmark::State& state) {
    board_document& b = board();
    if (!b.ready()) return state.SkipWithError("no draw object or no board");
    select_whole_board(b);
    int32_t records = 0;
    for (auto _ : state) {
        geo_point* first = nullptr;
        records = _getObjsInfo(&b.work, &first);
        benchmark::DoNotOptimize(first);
    }
    state.counters["records"] = records;
}
BENCHMARK(BM_ObjsInfo_LargestBoard)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ObjsArea_LargestBoard(benchmark::State& state) {
    board_document& b = board();
    if (!b.ready()) return state.SkipWithError("no draw object or no board");
    select_whole_board(b);
    std::array<double, 100> per_layer{};
    double total = 0.0;
    for (auto _ : state) benchmark::DoNotOptimize(total = _getObjsArea(&b.work, per_layer.data()));
    state.counters["area"] = total;
}
BENCHMARK(BM_ObjsArea_LargestBoard)->Unit(benchmark::kMillisecond)->UseRealTime();

// A layer of n round flashes on a grid, every one selected.
void BM_MoveFlashes(benchmark::State& state) {
    pcb_work w(canvas_px, canvas_px);
    const int32_t index = w.add_layer("flashes", 0);
    gbr_layer& l = *w.layer(index);
    const int32_t number = l.dcode_table->find_or_make_round(0.006)->number();
    const auto n = static_cast<int32_t>(state.range(0));
    const int32_t columns = 317;
    for (int32_t i = 0; i < n; ++i)
        l.first_sublayer().add_flash(number, polarity_dark, 0.2 + 0.01 * (i % columns), 0.2 + 0.01 * (i / columns), 0.0);
    _EDIT_sellectLayObjectAll(&w, index);
    move_selection(state, w);
}
BENCHMARK(BM_MoveFlashes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
