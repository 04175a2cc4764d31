// Layers: drawing a layer of 1e6 items with 1 % clear items (through
// boardpaint's temporary layer) against the same layer all dark; the
// layer outline against items_to_shapes of the same items; the memory
// every board fixture layer holds after reading.
//
// Goals (figures, not tests): the 1 % clear draw at most 2x the all-dark
// draw; the first drawing of 1,000 flashes at 1,000 angles at most 2x the
// same at angle 0 (both reported as ratios of one run by the *Ratio
// benchmarks); get_outline at most 1.1x items_to_shapes; 200 bytes per item for
// flash and track layers (reported).
//
// "bytes_per_item" of a fixture layer: live bytes after the file was read
// into sub-layers and aperture tables and they were handed to layers,
// divided by the items; the reader's own buffers are gone by then.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench_canvas.h"
#include "counting_allocator.h"
#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "drill_reader.h"
#include "forwarding_host.h"
#include "gerber_file.h"
#include "gerber_reader.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "model/item_shapes.h"

using namespace dova::boardcore;
using bench_memory::live_bytes;
namespace fs = std::filesystem;

namespace {

constexpr int32_t grid = 1000;  // grid x grid / 2 flashes and as many tracks
constexpr int32_t clear_every = 100;

void round_aperture(gbr_dcode_table& table, int32_t number, double diameter) {
    table.start(number, "C");
    table.add_circle(1, 0, 0, diameter);
    table.commit();
}

// Where the 1 % clear items stand: none, every 100th item, or all after
// the dark ones (as a file's clear pass at its end).
enum class clear_items { none, spread, last };

// 1e6 items over a 10 inch board, half flashes, half round tracks.
struct board_layer {
    gbr_dcode_table table;
    gbr_layer layer{"bench", &table};

    explicit board_layer(clear_items clear) {
        round_aperture(table, 10, 0.01);
        round_aperture(table, 11, 0.006);
        gbr_sublayer& sub = layer.first_sublayer();
        int32_t n = 0;
        const int32_t total = grid * grid;
        const auto polarity = [&] {
            ++n;
            const bool is_clear = clear == clear_items::spread ? n % clear_every == 0
                                  : clear == clear_items::last ? n > total - total / clear_every
                                                                : false;
            return is_clear ? polarity_clear : polarity_dark;
        };
        for (int32_t y = 0; y < grid; ++y)
            for (int32_t x = 0; x < grid / 2; ++x) {
                sub.add_flash(10, polarity(), x * 0.02, y * 0.01, 0);
                sub.add_line(11, polarity(), {x * 0.02 + 0.01, y * 0.01}, {x * 0.02 + 0.015, y * 0.01});
            }
    }
};

void draw_layer(benchmark::State& state, clear_items clear) {
    static bench_canvas c;
    if (!c.o) {
        state.SkipWithError("boardpaint.so not bound");
        return;
    }
    board_layer b(clear);
    b.layer.draw(c.o);  // boardpaint builds its caches on the first draw
    for (auto _ : state) b.layer.draw(c.o);
    state.counters["has_clear_items"] = b.layer.has_clear_items;
    state.SetItemsProcessed(state.iterations() * b.layer.item_count());
}

void BM_LayerDrawAllDark(benchmark::State& state) { draw_layer(state, clear_items::none); }
BENCHMARK(BM_LayerDrawAllDark)->Unit(benchmark::kMillisecond);

// Every 100th item clear: 20 000 polarity runs.
void BM_LayerDrawOnePercentClear(benchmark::State& state) { draw_layer(state, clear_items::spread); }
BENCHMARK(BM_LayerDrawOnePercentClear)->Unit(benchmark::kMillisecond);

// The first drawing of a layer of 1,000 rectangular flashes, at angle 0 or
// each at its own angle (0.36 degrees apart). Every timed iteration draws a
// fresh layer with fresh apertures, made with the timer paused, so every
// turned outline is built inside the timed drawing. Goal: the turned layer
// within 2x of the upright one.
constexpr int32_t first_drawing_flashes = 1000;

struct flash_layer {
    gbr_dcode_table table;
    gbr_layer layer{"bench", &table};

    explicit flash_layer(bool turned) {
        const int32_t number = table.find_or_make_rect(0.02, 0.04)->number();
        gbr_sublayer& sub = layer.first_sublayer();
        for (int32_t k = 0; k < first_drawing_flashes; ++k)
            sub.add_flash(number, polarity_dark, 0.3 * (k % 32) + 0.1, 0.3 * (k / 32) + 0.1, turned ? 0.36 * (k + 1) : 0.0);
    }
};

void BM_LayerFirstDrawingOfFlashes(benchmark::State& state) {
    static bench_canvas c;
    if (!c.o) {
        state.SkipWithError("boardpaint.so not bound");
        return;
    }
    const bool turned = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<flash_layer>(turned);
        state.ResumeTiming();
        fresh->layer.draw(c.o);
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * first_drawing_flashes);
}
BENCHMARK(BM_LayerFirstDrawingOfFlashes)->ArgName("turned")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The goals' ratios, each measured within one run: every iteration times
// both arms in turn, so that the load of the machine weighs on both alike.
// "ratio" is the second arm's time over the first's, summed over the
// iterations.
struct arm_clock {
    double first_ms = 0, second_ms = 0;
    template <class Draw> static double time_ms(Draw&& draw) {
        const auto start = std::chrono::steady_clock::now();
        draw();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    void report(benchmark::State& state, const char* first, const char* second) const {
        const double n = static_cast<double>(state.iterations());
        state.counters[first] = first_ms / n;
        state.counters[second] = second_ms / n;
        state.counters["ratio"] = first_ms > 0 ? second_ms / first_ms : 0.0;
    }
};

// The first drawing of 1,000 flashes at 1,000 angles over the same at angle
// 0: fresh layers, made with the timer paused, drawn in turn.
void BM_LayerFirstDrawingTurnedRatio(benchmark::State& state) {
    static bench_canvas c;
    if (!c.o) {
        state.SkipWithError("boardpaint.so not bound");
        return;
    }
    arm_clock clock;
    for (auto _ : state) {
        state.PauseTiming();
        auto upright = std::make_unique<flash_layer>(false);
        auto turned = std::make_unique<flash_layer>(true);
        state.ResumeTiming();
        clock.first_ms += arm_clock::time_ms([&] { upright->layer.draw(c.o); });
        clock.second_ms += arm_clock::time_ms([&] { turned->layer.draw(c.o); });
        state.PauseTiming();
        upright.reset();
        turned.reset();
        state.ResumeTiming();
    }
    clock.report(state, "upright_ms", "turned_ms");
}
BENCHMARK(BM_LayerFirstDrawingTurnedRatio)->Unit(benchmark::kMicrosecond);

// A redraw of the layer with every 100th item clear over the same layer all
// dark, both drawn once before.
void BM_LayerDrawOnePercentClearRatio(benchmark::State& state) {
    static bench_canvas c;
    if (!c.o) {
        state.SkipWithError("boardpaint.so not bound");
        return;
    }
    // Made and drawn once for every run of this benchmark.
    static board_layer dark(clear_items::none), spread(clear_items::spread);
    static const bool drawn = [] {
        dark.layer.draw(c.o);
        spread.layer.draw(c.o);
        return true;
    }();
    static_cast<void>(drawn);
    arm_clock clock;
    for (auto _ : state) {
        clock.first_ms += arm_clock::time_ms([&] { dark.layer.draw(c.o); });
        clock.second_ms += arm_clock::time_ms([&] { spread.layer.draw(c.o); });
    }
    clock.report(state, "all_dark_ms", "one_percent_clear_ms");
}
BENCHMARK(BM_LayerDrawOnePercentClearRatio)->Unit(benchmark::kMillisecond);

// The clear items after the dark ones: two runs.
void BM_LayerDrawOnePercentClearLast(benchmark::State& state) { draw_layer(state, clear_items::last); }
BENCHMARK(BM_LayerDrawOnePercentClearLast)->Unit(benchmark::kMillisecond);

// Built once; one conversion beforehand grows the heap, so neither
// benchmark pays for that in its first run.
board_layer& outline_board() {
    static board_layer b(clear_items::spread);
    static const bool warm = [] {
        Tbase_shapeEx out;
        b.layer.get_outline(out);
        return true;
    }();
    static_cast<void>(warm);
    return b;
}

void BM_LayerGetOutline(benchmark::State& state) {
    board_layer& b = outline_board();
    for (auto _ : state) {
        Tbase_shapeEx out;
        b.layer.get_outline(out);
        benchmark::DoNotOptimize(out.size());
        state.PauseTiming();  // freeing the shapes is not part of the outline
        out.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * b.layer.item_count());
}
BENCHMARK(BM_LayerGetOutline)->Unit(benchmark::kMillisecond);

void BM_ItemsToShapes(benchmark::State& state) {
    board_layer& b = outline_board();
    const item_list& items = b.layer.sublayers[0]->items;
    for (auto _ : state) {
        Tbase_shapeEx out;
        items_to_shapes(std::span<const item_ptr>(items), out);
        benchmark::DoNotOptimize(out.size());
        state.PauseTiming();
        out.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * b.layer.item_count());
}
BENCHMARK(BM_ItemsToShapes)->Unit(benchmark::kMillisecond);

// Reads the fixture file into layers and reports what they hold.
void fixture_layer_bytes(benchmark::State& state, const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    char notation = 'A', units = 'E', zeros = 'L';
    int32_t idig = 2, ddig = 4;
    const bool drill = dova::gerber::detect_gerber_file(file.u16string(), notation, units, zeros, idig, ddig) ==
                       file_kind_drill;
    int64_t items = 0, flashes = 0, strokes = 0, held = 0;
    for (auto _ : state) {
        const int64_t before = live_bytes.load();
        auto host = std::make_unique<dova::test::forwarding_host>();
        bool ok = false;
        if (drill) {
            DrillReadOptions opt;
            ok = dova::drill::read_drill(bytes, "f", host->callbacks(), host->work(), &opt).complete;
        } else {
            ok = dova::gerber::read_gerber(bytes, "f", host->callbacks(), host->work(), nullptr).complete;
        }
        if (!ok) {
            state.SkipWithError("the file was not read");
            return;
        }
        std::vector<layer_ptr> layers;
        for (const auto& read : host->layers) {
            auto layer = std::make_shared<gbr_layer>(read->name.c_str(), &read->table);
            layer->sublayers = std::move(read->sublayers);
            layers.push_back(std::move(layer));
        }
        held = live_bytes.load() - before;
        items = flashes = strokes = 0;
        for (const layer_ptr& layer : layers)
            for (const auto& sub : layer->sublayers)
                for (const item_ptr& item : sub->items) {
                    ++items;
                    if (item->kind() == item_kind_flash) ++flashes;
                    // Stroked with an aperture's pen: tracks, arcs, polylines.
                    if (item->kind() == item_kind_trace && item->dcode) ++strokes;
                }
        state.PauseTiming();
        layers.clear();
        host.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["bytes_per_item"] = items ? static_cast<double>(held) / static_cast<double>(items) : 0.0;
    // 1 for a layer of flashes and stroked tracks only (the 200-byte goal).
    state.counters["flash_track_share"] =
        items ? static_cast<double>(flashes + strokes) / static_cast<double>(items) : 0.0;
}

// One benchmark per board fixture file.
const int registered = [] {
    const fs::path root = fs::path(DOVA_FIXTURES_DIR) / "gerber" / "boards";
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && ext != ".json" && e.path().filename() != "LICENSE") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        const std::string name = "BM_FixtureLayerBytes/" + f.parent_path().filename().string() + "/" +
                                 f.filename().string();
        benchmark::RegisterBenchmark(name.c_str(), fixture_layer_bytes, f)->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

}  // namespace
