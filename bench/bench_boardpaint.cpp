// Drawing a million flashes the way a board view does, on the calling thread
// alone and shared with the drawing workers.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "common/shape_records.h"
#include "draw_object.h"
#include "dynlib/dynlib.h"
#include "painters.h"
#include "raster_binding.h"
#include "workers.h"

using namespace dova::paint;

namespace {

constexpr int flash_count = 1000000;

// Pads of a dense board: round, rectangular and small polygon flashes on
// a grid over a 20 x 15 inch panel.
struct flash_board {
    shape_circle round{0, 0, 0.02};
    shape_center_rect rect{0, 0, 0.03, 0.015};
    std::vector<geo_point> octagon_points;
    shape_polygon octagon;
    shape_entry entries[3];
    std::vector<ints_item> items;

    flash_board() {
        for (int i = 0; i < 8; ++i) {
            const double a = (i * 45 + 22.5) * 3.14159265358979 / 180;
            octagon_points.push_back({0.012 * std::cos(a), 0.012 * std::sin(a)});
        }
        octagon = {8, 0, octagon_points.data()};
        entries[0] = {SHAPE_CIRCLE, 0, &round};
        entries[1] = {SHAPE_CENTER_RECT, 0, &rect};
        entries[2] = {SHAPE_POLYGON, 0, &octagon};
        items.reserve(flash_count);
        for (int i = 0; i < flash_count; ++i)
            items.push_back({&entries[i % 3], {(i % 1000) * 0.02, (i / 1000) * 0.015}, 1});
    }
};

void draw_flashes(benchmark::State& state, int32_t processors) {
    static raster_entry_table table;
    if (!table.complete() && load_raster_file(dova::platform::program_folder() / "rasterpaint.so", table) != 0) {
        state.SkipWithError("rasterpaint.so cannot be loaded");
        return;
    }
    static const flash_board board;
    draw_pool pool(processors);
    auto o = make_draw_object(table, 2000, 1500);
    set_logic_rect(*o, 0, 0, 20, 15);
    table._setC(o->canvas, 0x00ff00);
    for (auto _ : state) {
        table._eraseAll(o->canvas);
        pool.draw(*o, board.items.data(), flash_count, 0);
    }
    state.SetItemsProcessed(state.iterations() * flash_count);
    state.counters["threads"] = plan_split(processors, flash_count).split ? drawing_threads(processors) : 1;
    destroy_draw_object(std::move(o));
}

void BM_FlashesOneThread(benchmark::State& state) { draw_flashes(state, 1); }
void BM_FlashesAllWorkers(benchmark::State& state) {
    draw_flashes(state, static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency())));
}

}  // namespace

BENCHMARK(BM_FlashesOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlashesAllWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();
