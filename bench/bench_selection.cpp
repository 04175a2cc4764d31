// Sub-layer selection: a rectangle selecting 1 % of 1e6 flashes against a
// bare loop testing the same items' cached boxes, and growth through
// connected copper on 1e5 items against polycalc's connection search alone
// on a list of the same shapes built beforehand.
//
// Goals (figures, not tests): the rectangle at most 3x the bare loop;
// select-touching at most 1.5x the connection search.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "geometry/shape_list.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_sublayer.h"
#include "model/item_shapes.h"
#include "output/calc_outline.h"
#include "output/calc_switches.h"

using namespace dova::boardcore;

namespace {

gbr_dcode_table& table() {
    static gbr_dcode_table t;
    if (!t.apertures().find(10)) {
        t.start(10, "C");
        t.add_circle(1, 0, 0, 0.5);
        t.commit();
        t.start(11, "C");
        t.add_circle(1, 0, 0, 0.02);
        t.commit();
    }
    return t;
}

// 1000 x 1000 flashes at pitch 1; the rectangle holds 100 x 100 of them.
gbr_sublayer& grid_sublayer() {
    static gbr_sublayer s("grid", &table());
    if (s.items.empty())
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 1000; ++x) s.add_flash(10, polarity_dark, x, y, 0);
    return s;
}
constexpr geo_rect one_percent{99.5, 99.5, 199.5, 199.5};

void BM_SelectInRect(benchmark::State& state) {
    gbr_sublayer& s = grid_sublayer();
    for (auto _ : state) {
        s.selected.clear();
        int32_t flashes = 0, traces = 0;
        benchmark::DoNotOptimize(s.select_in_rect(nullptr, one_percent, 0x70000, flashes, traces));
    }
    state.counters["selected"] = static_cast<double>(s.selected.size());
}
BENCHMARK(BM_SelectInRect)->Unit(benchmark::kMillisecond);

void BM_BareBoxLoop(benchmark::State& state) {
    gbr_sublayer& s = grid_sublayer();
    std::vector<gbr_item*> hits;
    for (auto _ : state) {
        hits.clear();
        for (const auto& item : s.items) {
            const geo_rect& b = item->bounds;
            if (b.x1 >= one_percent.x1 && b.x2 <= one_percent.x2 && b.y1 >= one_percent.y1 && b.y2 <= one_percent.y2)
                hits.push_back(item.get());
        }
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["selected"] = static_cast<double>(hits.size());
}
BENCHMARK(BM_BareBoxLoop)->Unit(benchmark::kMillisecond);

// 1e5 random pads and short tracks over 300 x 300 in, item 0 the seed.
gbr_sublayer& random_sublayer() {
    static gbr_sublayer s("random", &table());
    if (s.items.empty()) {
        std::mt19937 random(35);
        std::uniform_real_distribution<double> pos(0.0, 300.0), step(-0.6, 0.6);
        for (int i = 0; i < 100000; ++i) {
            const geo_point p{pos(random), pos(random)};
            if (random() % 2)
                s.add_flash(10, polarity_dark, p.x, p.y, 0);
            else
                s.add_line(11, polarity_dark, p, {p.x + step(random), p.y + step(random)});
        }
    }
    return s;
}

void BM_SelectTouching(benchmark::State& state) {
    bind_polycalc();
    gbr_sublayer& s = random_sublayer();
    for (auto _ : state) {
        s.selected = {s.items.front().get()};
        s.select_touching_items(nullptr);
    }
    state.counters["selected"] = static_cast<double>(s.selected.size());
}
BENCHMARK(BM_SelectTouching)->Unit(benchmark::kMillisecond);

void BM_GetConnectsOnly(benchmark::State& state) {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto connects = reinterpret_cast<polycalc_api::connected_to_first_fn>(pc.connects);
    gbr_sublayer& s = random_sublayer();
    Tbase_shapeEx seed, others;
    item_to_shapes_tagged(1, *s.items.front(), seed);
    for (size_t i = 1; i < s.items.size(); ++i) item_to_shapes_tagged(static_cast<int32_t>(i) + 1, *s.items[i], others);
    const polycalc_api::list list = pc.create(0, std::max(1, worker_threads_for_polycalc()));
    {
        calc_switch_guard flat(calc_flatten_arcs, true);
        int32_t capacity = 0;
        bool has_clear = false;
        calc_list_add_outline(seed, list, capacity, has_clear);
        calc_list_add_outline(others, list, capacity, has_clear);
    }
    std::vector<uint32_t> flags(s.items.size() * 2 + 100, 0);
    for (auto _ : state) {
        connects(list, flags.data(), static_cast<int64_t>(flags.size()));
        benchmark::DoNotOptimize(flags.data());
    }
    pc.destroy(list);
}
BENCHMARK(BM_GetConnectsOnly)->Unit(benchmark::kMillisecond);

}  // namespace
