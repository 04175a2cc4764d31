// Drawing a million flashes the way a board view does, on the calling thread
// alone and shared with the drawing workers, on a view-sized and on a large
// canvas; then a real board's copper at 1000 dpi. Run each benchmark in a
// process of its own (--benchmark_filter) to read its peak memory
// (max_rss_MiB). Pin the processors with taskset: the pool is sized by the
// processors the process may use.

#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "common/shape_records.h"
#include "draw_object.h"
#include "fixture_board.h"
#include "test_support.h"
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

// The processors this process may run on, as taskset leaves them.
int32_t usable_processors() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return static_cast<int32_t>(std::thread::hardware_concurrency());
    return std::max(1, CPU_COUNT(&set));
}

double max_rss_mib() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Processor time of the whole process, every thread [ms].
double process_cpu_ms() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

raster_entry_table* raster_table(benchmark::State& state) {
    static raster_entry_table table;
    if (!table.complete() && load_raster_file(dova::platform::program_folder() / "rasterpaint.so", table) != 0) {
        state.SkipWithError("rasterpaint.so cannot be loaded");
        return nullptr;
    }
    return &table;
}

// cpu_start: process_cpu_ms() before the timed loop.
void report(benchmark::State& state, int32_t processors, uint32_t items, double cpu_start) {
    state.counters["all_threads_cpu_ms"] = (process_cpu_ms() - cpu_start) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["threads"] = plan_split(processors, items).split ? drawing_threads(processors) : 1;
    state.counters["max_rss_MiB"] = max_rss_mib();
}

// Arguments: canvas width and height [pixels]; the panel fills the canvas.
void draw_flashes(benchmark::State& state, int32_t processors) {
    raster_entry_table* table = raster_table(state);
    if (!table) return;
    static const flash_board board;
    draw_pool pool(processors);
    auto o = make_draw_object(*table, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    set_logic_rect(*o, 0, 0, 20, 15);
    table->_setC(o->canvas, 0x00ff00);
    const double cpu_start = process_cpu_ms();
    for (auto _ : state) {
        table->_eraseAll(o->canvas);
        pool.draw(*o, board.items.data(), flash_count, 0);
    }
    report(state, processors, flash_count, cpu_start);
    destroy_draw_object(std::move(o));
}

void BM_FlashesOneThread(benchmark::State& state) { draw_flashes(state, 1); }
void BM_FlashesAllWorkers(benchmark::State& state) { draw_flashes(state, usable_processors()); }

// A real board's copper layer at 1000 dpi: pads, tracks and pours, the
// clear items drawn over the dark ones as a second array.
void draw_board(benchmark::State& state, int32_t processors) {
    raster_entry_table* table = raster_table(state);
    if (!table) return;
    static const dova::test::fixture_board board(
        dova::test::fixture("gerber/boards/clockblock/clockblock-F_Cu.gbr"));
    if (!board.ok()) {
        state.SkipWithError("the board cannot be read");
        return;
    }
    const geo_rect b = board.bounds();
    constexpr double dpi = 1000, margin_in = 0.1;
    const double w_in = b.x2 - b.x1 + 2 * margin_in, h_in = b.y2 - b.y1 + 2 * margin_in;
    draw_pool pool(processors);
    auto o = make_draw_object(*table, static_cast<int32_t>(w_in * dpi), static_cast<int32_t>(h_in * dpi));
    set_logic_rect(*o, b.x1 - margin_in, b.y1 - margin_in, w_in, h_in);
    const auto dark = static_cast<uint32_t>(board.dark().size());
    const auto clear = static_cast<uint32_t>(board.clear().size());
    const double cpu_start = process_cpu_ms();
    for (auto _ : state) {
        table->_eraseAll(o->canvas);
        table->_setC(o->canvas, 0x0000c0);
        pool.draw(*o, board.dark().data(), dark, 0);
        table->_setC(o->canvas, 0x404040);
        pool.draw(*o, board.clear().data(), clear, 0);
    }
    report(state, processors, dark + clear, cpu_start);
    state.counters["canvas_MiB"] = static_cast<double>(o->canvas->stride) * o->canvas->height / (1 << 20);
    destroy_draw_object(std::move(o));
}

void BM_BoardOneThread(benchmark::State& state) { draw_board(state, 1); }
void BM_BoardAllWorkers(benchmark::State& state) { draw_board(state, usable_processors()); }

}  // namespace

BENCHMARK(BM_FlashesOneThread)->Args({2000, 1500})->Args({8000, 6000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlashesAllWorkers)->Args({2000, 1500})->Args({8000, 6000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoardOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoardAllWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();
