#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "geometry/shape_list.h"
#include "output/calc_shape_adders.h"
#include "output/outline_pad_record.h"

// Records of custom pads against the polycalc union of the same outlines
// alone (loading the shapes as areas and uniting them): what the record
// adds is reading the union back, choosing the piece, fitting and thinning.
// 1,000 apertures of 2 to 20 primitives each, clustered around a pad centre
// as symbols and pads drawn from strokes are; the built polycalc.so of the
// program folder is bound, as boardcore binds it.

namespace {

using namespace dova::boardcore;

constexpr int aperture_count = 1000;

std::vector<Tbase_shapeEx> apertures() {
    std::mt19937 rng(30);
    std::uniform_int_distribution<int> primitives(2, 20);
    std::uniform_real_distribution<double> off(-0.02, 0.02), size(0.005, 0.03), turn(0, 360);
    std::vector<Tbase_shapeEx> out(aperture_count);
    for (auto& a : out) {
        const int n = primitives(rng);
        for (int i = 0; i < n; ++i) {
            const geo_point c{off(rng), off(rng)};
            const double s = size(rng);
            switch (i % 4) {
            case 0: a.add_rect({c.x - s, c.y - s / 2}, {c.x + s, c.y + s / 2}); break;
            case 1: a.add_circle(c, s); break;
            case 2: a.add_track(s / 3, c, {c.x + s, c.y - s / 2}, 0); break;
            default: {
                // A turned, irregular pentagon.
                std::vector<geo_point> p;
                const double t0 = turn(rng) * std::numbers::pi / 180.0;
                for (int k = 0; k < 5; ++k) {
                    const double t = t0 + k * 2.0 * std::numbers::pi / 5.0;
                    const double r = s * (k % 2 ? 1.0 : 0.6);
                    p.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
                }
                a.add_polygon(p.data(), static_cast<int32_t>(p.size()));
            }
            }
        }
    }
    return out;
}

const std::vector<Tbase_shapeEx>& outlines() {
    static const std::vector<Tbase_shapeEx> all = apertures();
    return all;
}

void BM_PadRecords(benchmark::State& state) {
    if (bind_polycalc() != 0) {
        state.SkipWithError("polycalc not bound");
        return;
    }
    for (auto _ : state) {
        for (const auto& a : outlines()) {
            outline_pad_record r;
            benchmark::DoNotOptimize(outline_to_pad_record(a, r));
        }
    }
    state.SetItemsProcessed(state.iterations() * aperture_count);
}

void BM_UnionAlone(benchmark::State& state) {
    if (bind_polycalc() != 0) {
        state.SkipWithError("polycalc not bound");
        return;
    }
    const polycalc_table& pc = polycalc();
    const auto unite = reinterpret_cast<polycalc_api::side_polygons_fn>(pc.side_polygons);
    for (auto _ : state) {
        for (const auto& a : outlines()) {
            polycalc_api::list shapes = pc.create(0, worker_threads_for_polycalc());
            polycalc_api::list united = pc.create(0, worker_threads_for_polycalc());
            pc.set_tag(shapes, 1);
            for (int32_t i = 0; i < a.size(); ++i) add_shape_to_calc_as_areas(shapes, a.at(i));
            benchmark::DoNotOptimize(unite(shapes, united, 0));
            pc.destroy(shapes);
            pc.destroy(united);
        }
    }
    state.SetItemsProcessed(state.iterations() * aperture_count);
}

BENCHMARK(BM_UnionAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PadRecords)->Unit(benchmark::kMillisecond);

}  // namespace
