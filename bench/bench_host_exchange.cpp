// Host records of a layer of 1e5 flashes and tracks: exporting every item
// as records against items_to_shapes of the same items, and adding the
// records back (gbr_layer::add_host_shapes) against adding the same shapes
// through the sub-layer adders.
//
// Run pinned, e.g.
//   taskset -c 6 build/bin/bench_host_exchange --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true
// (one line)
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <vector>

#include "document/history/edit_change.h"
#include "document/bindings/polycalc_binding.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_layer.h"
#include "model/host_primitives.h"
#include "model/item_shapes.h"

using namespace dova::boardcore;

namespace {

constexpr int32_t item_count = 100000;
constexpr int32_t pen_aperture = 10;
constexpr int32_t round_aperture = 11;
constexpr int32_t rect_aperture = 12;

uint32_t first_colour() { return 0; }

// Half flashes (round and rectangular pads), half short tracks, on a grid.
struct board {
    board() {
        // glibc hands the pages of a freed list of 1e5 shapes back to the
        // kernel after some benchmarks' iterations and not others', which
        // then measure page faults; keep freed memory in the heap for all.
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        table.start(pen_aperture, "C");
        table.add_circle(1, 0, 0, 0.01);
        table.commit();
        table.start(round_aperture, "R");
        table.add_circle(1, 0, 0, 0.05);
        table.commit();
        table.start(rect_aperture, "B");
        table.add_rect(1, 0, 0, 0.06, 0.04);
        table.commit();
        gbr_sublayer& s = layer.first_sublayer();
        for (int32_t i = 0; i < item_count; ++i) {
            const geo_point p{0.1 * (i % 300), 0.1 * (i / 300)};
            if (i % 2 == 0)
                s.add_flash(i % 4 == 0 ? round_aperture : rect_aperture, polarity_dark, p.x, p.y, 0.0);
            else
                s.add_line(pen_aperture, polarity_dark, p, {p.x + 0.05, p.y + 0.03});
        }
    }
    gbr_dcode_table table;
    gbr_layer layer{"L", &table, first_colour};
};

board& the_board() {
    static board b;
    return b;
}

// The exported records, copied with their arrays so that later exports
// cannot free them.
struct record_copy {
    std::vector<host_primitive> records;
    std::vector<std::vector<geo_point>> points;
    std::vector<std::vector<arc_vertex>> arcs;
};

const record_copy& exported_records() {
    static record_copy copy = [] {
        record_copy c;
        host_primitive* out = nullptr;
        const int32_t n = the_board().layer.export_all_primitives(out);
        c.records.assign(out, out + n);
        for (host_primitive& r : c.records) {
            if (r.points) {
                c.points.emplace_back(r.points, r.points + r.count);
                r.points = c.points.back().data();
            }
            if (r.arcs) {
                c.arcs.emplace_back(r.arcs, r.arcs + r.count);
                r.arcs = c.arcs.back().data();
            }
        }
        return c;
    }();
    return copy;
}

void ItemsToShapes(benchmark::State& state) {
    const item_list& items = the_board().layer.sublayers.front()->items;
    for (auto _ : state) {
        Tbase_shapeEx outline;
        items_to_shapes(std::span<const item_ptr>(items), outline);
        benchmark::DoNotOptimize(outline.size());
    }
    state.SetItemsProcessed(state.iterations() * item_count);
}
BENCHMARK(ItemsToShapes)->Unit(benchmark::kMillisecond);

void ExportAllPrimitives(benchmark::State& state) {
    bind_polycalc();
    for (auto _ : state) {
        host_primitive* out = nullptr;
        benchmark::DoNotOptimize(the_board().layer.export_all_primitives(out));
    }
    state.SetItemsProcessed(state.iterations() * item_count);
}
BENCHMARK(ExportAllPrimitives)->Unit(benchmark::kMillisecond);

void AddHostShapes(benchmark::State& state) {
    const record_copy& c = exported_records();
    gbr_dcode_table table;
    for (auto _ : state) {
        auto layer = std::make_shared<gbr_layer>("T", &table, first_colour);
        edit_step step;
        layer->add_host_shapes(nullptr, static_cast<int32_t>(c.records.size()), step, c.records.data());
        benchmark::DoNotOptimize(layer->item_count());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c.records.size()));
}
BENCHMARK(AddHostShapes)->Unit(benchmark::kMillisecond);

// The same shapes through the drawing tools' sub-layer adders: circles,
// rectangles, tracks, polygons and arc polygons as add_host_shapes makes
// them.
void AddThroughSublayerAdders(benchmark::State& state) {
    const record_copy& c = exported_records();
    gbr_dcode_table table;
    for (auto _ : state) {
        auto layer = std::make_shared<gbr_layer>("T", &table, first_colour);
        gbr_sublayer& s = layer->first_sublayer();
        item_list made;
        for (const host_primitive& r : c.records) {
            switch (r.kind) {
            case host_kind_round: {
                const geo_point p[2] = {{r.x1, r.y1}, {r.size / 2, 0}};
                s.add_drawn_shape(made, nullptr, 0, p, 2, 3, polarity_dark);
                break;
            }
            case host_kind_rect: {
                const geo_point p[2] = {{r.x1, r.y1}, {r.x2, r.y2}};
                s.add_drawn_shape(made, nullptr, 0, p, 2, 2, polarity_dark);
                break;
            }
            case host_kind_track: {
                const geo_point p[3] = {{r.x1, r.y1}, {r.x2, r.y2}, {r.size, 0}};
                s.add_drawn_shape(made, nullptr, 0, p, 3, 5, polarity_dark);
                break;
            }
            case host_kind_polygon:
                s.add_polygon(polarity_dark, r.points, r.count);
                break;
            case host_kind_curve:
                s.add_arc_polygon(polarity_dark, r.arcs, r.count);
                break;
            default:
                break;
            }
        }
        benchmark::DoNotOptimize(layer->item_count());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c.records.size()));
}
BENCHMARK(AddThroughSublayerAdders)->Unit(benchmark::kMillisecond);

}  // namespace
