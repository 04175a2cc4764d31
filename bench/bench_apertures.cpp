// Committing apertures to a table, and batched flashes of cached rotated
// outlines against flashes at angle 0, drawn through the built boardpaint.
#include <benchmark/benchmark.h>

#include <vector>

#include "document/boardpaint_binding.h"
#include "document/settings.h"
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

// 1e5 flashes of 100 apertures, at one angle or spread over 1,000 angles.
void BM_DrawFlashes(benchmark::State& state) {
    const int32_t angles = static_cast<int32_t>(state.range(0));
    bind_boardpaint();
    const boardpaint_table& t = boardpaint_entries();
    boardpaint_api::draw_handle o = t.getDrawObj(200, 200);
    t.setLogicRec(o, 0, 0, 10, 10);
    t.setDrawMode(o, DRAW_FILLED);
    gbr_dcode_table table;
    for (int i = 0; i < 100; ++i) table.find_or_make_rect(0.02 + i * 1e-3, 0.04);
    std::vector<ints_item> items;
    items.reserve(100000);
    for (auto _ : state) {
        items.clear();
        for (int32_t k = 0; k < 100000; ++k) {
            gbr_dcode* d = table.apertures().at(k % 100);
            const double angle = angles == 1 ? 0.0 : 0.36 * ((k / 100) % angles) + 0.36;
            d->collect_draw_shapes(items, {0.1 * (k % 97), 0.1 * (k % 89)}, angle);
        }
        if (state.range(1)) t.drawObjINTS(o, items.data(), static_cast<uint32_t>(items.size()), 0);
    }
    size_t cached = 0;
    for (int i = 0; i < 100; ++i) cached += table.apertures().at(i)->rotated_cache_size();
    state.counters["cache_entries"] = static_cast<double>(cached);
    t.DestroyDrawObj(o);
}
// Second argument 0: the records only, without the painter.
BENCHMARK(BM_DrawFlashes)->Args({1, 1})->Args({1000, 1})->Args({1, 0})->Args({1000, 0})->Unit(benchmark::kMillisecond);

}  // namespace
