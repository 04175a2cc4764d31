// Committing apertures to a table, and batched flashes of cached rotated
// outlines against flashes at angle 0, drawn through the built boardpaint.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <memory>
#include <vector>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "model/gbr_dcode_table.h"

using namespace dova::boardcore;

namespace {

// Reader apertures with their own numbers, each a distinct rectangle.
void BM_CommitDistinct(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        gbr_dcode_table t;
        for (int32_t i = 0; i < n; ++i) {
            t.start(10 + i, "R");
            t.add_rect(1, 0, 0, 0.01 + i * 1e-4, 0.02);
            benchmark::DoNotOptimize(t.commit());
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CommitDistinct)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

std::unique_ptr<gbr_dcode_table> hundred_apertures() {
    auto table = std::make_unique<gbr_dcode_table>();
    for (int i = 0; i < 100; ++i) table->find_or_make_rect(0.02 + i * 1e-3, 0.04);
    return table;
}

// The records of 1e5 flashes of 100 apertures, at angle 0 or spread over
// 1,000 angles: one flash per aperture and angle.
void collect_flashes(gbr_dcode_table& table, int32_t angles, std::vector<ints_item>& items) {
    items.clear();
    for (int32_t k = 0; k < 100000; ++k) {
        gbr_dcode* d = table.apertures().at(k % 100);
        const double angle = angles == 1 ? 0.0 : 0.36 * ((k / 100) % angles) + 0.36;
        d->collect_draw_shapes(items, {0.1 * (k % 97), 0.1 * (k % 89)}, angle);
    }
}

// Arguments: angles (1: all at 0); 1 to draw the records through the built
// boardpaint, 0 for the records only; 1 for first drawings (every
// iteration starts from fresh apertures, so all rotated outlines are built
// inside every timed drawing), 0 for drawing after drawing of the same
// apertures (the first timed drawing builds the outlines, the others use
// them; the figure is the average over all).
// Both angle arms of a pair are set up alike. The painter's drawing workers
// share the array with this thread, so the CPU time is the process's.
void BM_DrawFlashes(benchmark::State& state) {
    const auto angles = static_cast<int32_t>(state.range(0));
    const bool paint = state.range(1) != 0;
    const bool first_drawing = state.range(2) != 0;
    // The memory of the apertures dropped between iterations stays with the
    // process, as it would in a program that has drawn before; otherwise
    // every iteration of a first drawing pays the system for fresh pages
    // (thousands of page faults, very dear on a virtual machine), which
    // measures the machine rather than the cache.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    bind_boardpaint();
    const boardpaint_table& t = boardpaint_entries();
    boardpaint_api::draw_handle o = t.getDrawObj(200, 200);
    t.setLogicRec(o, 0, 0, 10, 10);
    t.setDrawMode(o, DRAW_FILLED);
    std::unique_ptr<gbr_dcode_table> table = hundred_apertures();
    std::vector<ints_item> items;
    items.reserve(100000);
    double records_ms = 0, painting_ms = 0;
    for (auto _ : state) {
        if (first_drawing) {
            state.PauseTiming();
            table = hundred_apertures();
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        collect_flashes(*table, angles, items);
        const auto collected = std::chrono::steady_clock::now();
        if (paint) t.drawObjINTS(o, items.data(), static_cast<uint32_t>(items.size()), 0);
        const auto painted = std::chrono::steady_clock::now();
        records_ms += std::chrono::duration<double, std::milli>(collected - start).count();
        painting_ms += std::chrono::duration<double, std::milli>(painted - collected).count();
    }
    // Where the time goes, per drawing: the records (and any entries made
    // for them) and the painting. Elapsed time: the same as the process's
    // when the benchmark is bound to one processor.
    state.counters["records_ms"] = benchmark::Counter(records_ms, benchmark::Counter::kAvgIterations);
    state.counters["painting_ms"] = benchmark::Counter(painting_ms, benchmark::Counter::kAvgIterations);
    size_t cached = 0;
    for (int i = 0; i < 100; ++i) cached += table->apertures().at(i)->rotated_cache_size();
    state.counters["cache_entries"] = static_cast<double>(cached);
    t.DestroyDrawObj(o);
}
BENCHMARK(BM_DrawFlashes)
    ->ArgNames({"angles", "paint", "first"})
    ->ArgsProduct({{1, 1000}, {1, 0}, {1, 0}})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
