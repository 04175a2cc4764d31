// Placing a library template among the pads (_select_Named_Part 6) on a
// generated first layer: copies of a three-pad template, turned by quarter
// turns, among filler pads of another size. The search among 1e5 pads
// holding 1,000 placements should take at most 15 times as long as among
// 1e4 holding 100; with the pad cache filled (601) at most as long as
// without it, in the same run.
//
// Run pinned, medians of 5, e.g.
//   taskset -c 4-7 build/bench/bench_part_placement --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true
// (one line). Each iteration builds the board anew outside the timing
// (the search takes the matched pads off the layer), and fills the cache
// there too.
#include <benchmark/benchmark.h>

#include <memory>

#include "document/work/pcb_work.h"
#include "geometry/shape_list.h"
#include "model/gbr_layer.h"
#include "model/gbr_sublayer.h"

using namespace dova::boardcore;

namespace {

constexpr int32_t place = 6, cache_pads = 601;
constexpr double site_pitch = 0.5;  // [in] between placement or filler sites

const struct {
    geo_point c;
    double w, h;
} template_pads[] = {{{0, 0}, 0.06, 0.03}, {{0.2, 0}, 0.06, 0.03}, {{0.1, 0.12}, 0.04, 0.02}};

void add_rect(gbr_sublayer& s, geo_point c, double w, double h) {
    const geo_point p[] = {{c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y - h / 2}, {c.x + w / 2, c.y + h / 2},
                           {c.x - w / 2, c.y + h / 2}};
    s.add_polygon(polarity_dark, p, 4);
}

// pads pads on a square grid of sites: placements copies of the template
// (quarter turns in turn), the rest filler pads four to a site.
std::unique_ptr<pcb_work> make_board(int32_t pads, int32_t placements) {
    auto w = pcb_work::init_detached();
    for (const char* name : {"PADS", "ReadyPads"}) {
        auto l = std::make_shared<gbr_layer>(name, &w->shared_dcode_table);
        l->visible = 1;
        l->first_sublayer();
        w->layers.push_back(l);
    }
    part_template t;
    t.name = "U";
    t.outline_b = std::make_shared<Tbase_shapeEx>();
    for (int32_t k = 0; k < 3; ++k) {
        t.outline_b->set_current_tag(k + 1);
        const geo_point c = template_pads[k].c;
        const double pw = template_pads[k].w, ph = template_pads[k].h;
        const geo_point p[] = {{c.x - pw / 2, c.y - ph / 2}, {c.x + pw / 2, c.y - ph / 2}, {c.x + pw / 2, c.y + ph / 2},
                               {c.x - pw / 2, c.y + ph / 2}};
        t.outline_b->add_polygon(p, 4);
    }
    t.outline_a = std::make_shared<Tbase_shapeEx>();
    t.outline_a->set_current_tag(1);
    t.outline_a->add_rect({-0.05, -0.03}, {0.25, 0.15});
    w->part_templates.push_back(std::move(t));

    gbr_sublayer& s = w->layers[0]->first_sublayer();
    const int32_t filler_sites = (pads - 3 * placements + 3) / 4;
    const int32_t sites = placements + filler_sites;
    int32_t side = 1;
    while (side * side < sites) ++side;
    int32_t made = 0;
    for (int32_t i = 0; i < sites && made < pads; ++i) {
        const geo_point at{(i % side) * site_pitch, (i / side) * site_pitch};
        if (i < placements) {
            const bool turned = i % 2 == 1;
            for (const auto& p : template_pads) {
                const geo_point c = turned ? geo_point{-p.c.y, p.c.x} : p.c;
                add_rect(s, {at.x + c.x, at.y + c.y}, turned ? p.h : p.w, turned ? p.w : p.h);
            }
            made += 3;
        } else {
            for (int32_t k = 0; k < 4 && made < pads; ++k, ++made)
                add_rect(s, {at.x + (k % 2) * 0.1, at.y + (k / 2) * 0.1}, 0.025, 0.025);
        }
    }
    return w;
}

void search(benchmark::State& state, bool cached) {
    const auto pads = static_cast<int32_t>(state.range(0));
    const auto placements = static_cast<int32_t>(state.range(1));
    int64_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<pcb_work> w = make_board(pads, placements);
        if (cached) w->named_parts_command(cache_pads, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        double tolerance = 0;
        const char* name = nullptr;
        state.ResumeTiming();
        found = w->named_parts_command(place, 0, 0, 0, 0, 0, &tolerance, reinterpret_cast<const char*>(&name),
                                       nullptr, nullptr);
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    if (found != placements) state.SkipWithError("not every placement was found");
    state.counters["placements"] = static_cast<double>(found);
}

void BM_place_template(benchmark::State& state) { search(state, false); }
void BM_place_template_cached(benchmark::State& state) { search(state, true); }

}  // namespace

BENCHMARK(BM_place_template)->Args({10000, 100})->Args({100000, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_place_template_cached)->Args({10000, 100})->Args({100000, 1000})->Unit(benchmark::kMillisecond);
