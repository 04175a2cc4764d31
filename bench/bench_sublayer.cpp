// Sub-layers: the memory one flash or round track costs in a sub-layer,
// reading a generated Gerber file into sub-layers through the forwarding
// host against the same read into the recording host, and batched drawing
// against boardpaint's batched entry on records prepared beforehand.
//
// Goals (figures, not tests): at most 200 bytes per flash and per round
// track; the forwarding read at most 1.5x the recording read; batched
// drawing at most 1.3x the bare boardpaint call; the draw after a removal
// and after a whole collection at most 1.3x a redraw (the ratios of one run
// by BM_DrawSublayerAfterEditRatio).
//
// The "bytes_per_item" counters are live bytes per item after adding n
// items to an empty sub-layer: the item with its make_shared control block
// and its own payload, plus the item list's entries at the capacity the
// list grew to.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_canvas.h"
#include "counting_allocator.h"
#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "fake_host.h"
#include "forwarding_host.h"
#include "gerber_reader.h"
#include "model/drawing_generation.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_sublayer.h"

using namespace dova::boardcore;
using bench_memory::live_bytes;

namespace {

constexpr int32_t bytes_items = 100000;
constexpr int32_t grid = 1000;  // grid x grid flashes and as many tracks

gbr_dcode* round_aperture(gbr_dcode_table& table, int32_t number, double diameter) {
    table.start(number, "C");
    table.add_circle(1, 0, 0, diameter);
    return table.apertures().find(table.commit());
}

template <class Add>
void report_bytes(benchmark::State& state, Add add) {
    int64_t per_item = 0, per_item_drawn = 0;
    size_t capacity = 0;
    static bench_canvas canvas;
    for (auto _ : state) {
        gbr_dcode_table table;
        round_aperture(table, 10, 0.01);
        const int64_t before = live_bytes.load();
        gbr_sublayer s("bench", &table);
        for (int32_t i = 0; i < bytes_items; ++i) add(s, i);
        per_item = (live_bytes.load() - before) / bytes_items;
        capacity = s.items.capacity();
        // A drawn sub-layer also keeps its batched draw records.
        if (canvas.o) s.draw(canvas.o, 0x00ffff, 0);
        per_item_drawn = (live_bytes.load() - before) / bytes_items;
        benchmark::DoNotOptimize(s.items.data());
    }
    state.counters["bytes_per_item"] = static_cast<double>(per_item);
    state.counters["bytes_per_item_drawn"] = static_cast<double>(per_item_drawn);
    state.counters["list_bytes_per_item"] =
        static_cast<double>(capacity * sizeof(item_ptr)) / static_cast<double>(bytes_items);
}

void BM_SublayerFlashBytes(benchmark::State& state) {
    report_bytes(state, [](gbr_sublayer& s, int32_t i) { s.add_flash(10, polarity_dark, i * 0.01, 0, 0); });
    state.counters["sizeof_item"] = static_cast<double>(sizeof(gbr_item_flash));
}
BENCHMARK(BM_SublayerFlashBytes)->Unit(benchmark::kMillisecond);

void BM_SublayerRoundTrackBytes(benchmark::State& state) {
    report_bytes(state, [](gbr_sublayer& s, int32_t i) {
        s.add_line(10, polarity_dark, {i * 0.01, 0}, {i * 0.01, 1});
    });
    state.counters["sizeof_item"] = static_cast<double>(sizeof(gbr_item_trace));
    state.counters["payload_bytes"] = static_cast<double>(sizeof(shape_track));
}
BENCHMARK(BM_SublayerRoundTrackBytes)->Unit(benchmark::kMillisecond);

// grid x grid flashes of a round aperture, then as many tracks of another,
// in 2.6 inch format: each flash and each track its own line or two.
const std::string& generated_gerber() {
    static const std::string text = [] {
        std::string t = "%FSLAX26Y26*%\n%MOIN*%\n%ADD10C,0.010*%\n%ADD11C,0.006*%\nD10*\n";
        t.reserve(static_cast<size_t>(grid) * grid * 60);
        for (int32_t y = 0; y < grid; ++y)
            for (int32_t x = 0; x < grid; ++x)
                t += "X" + std::to_string(x * 20000) + "Y" + std::to_string(y * 20000) + "D03*\n";
        t += "D11*\n";
        for (int32_t y = 0; y < grid; ++y)
            for (int32_t x = 0; x < grid; ++x) {
                const std::string sx = std::to_string(x * 20000), sy = std::to_string(y * 20000 + 10000);
                t += "X" + sx + "Y" + sy + "D02*\nX" + std::to_string(x * 20000 + 15000) + "Y" + sy + "D01*\n";
            }
        t += "M02*\n";
        return t;
    }();
    return text;
}

void BM_ReadGeneratedIntoSublayers(benchmark::State& state) {
    const std::string& text = generated_gerber();
    size_t items = 0;
    for (auto _ : state) {
        dova::test::forwarding_host host;
        const auto r = dova::gerber::read_gerber(text, "generated.gbr", host.callbacks(), host.work(), nullptr);
        if (!r.complete) state.SkipWithError(r.error.c_str());
        items = host.layers.empty() ? 0 : host.layers[0]->sublayers[0]->items.size();
        state.PauseTiming();  // freeing the items is not part of the read
        host.layers.clear();
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_ReadGeneratedIntoSublayers)->Unit(benchmark::kMillisecond);

void BM_ReadGeneratedIntoRecordingHost(benchmark::State& state) {
    const std::string& text = generated_gerber();
    size_t items = 0;
    for (auto _ : state) {
        dova::test::fake_host host;
        const auto r = dova::gerber::read_gerber(text, "generated.gbr", host.callbacks(), host.work(), nullptr);
        if (!r.complete) state.SkipWithError(r.error.c_str());
        items = host.items.size();
        state.PauseTiming();
        host.items.clear();
        host.items.shrink_to_fit();
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_ReadGeneratedIntoRecordingHost)->Unit(benchmark::kMillisecond);

// 1e6 dark items over a 10 inch board: half flashes, half round tracks.
struct draw_setup {
    gbr_dcode_table table;
    gbr_sublayer sub{"draw", &table};
    gbr_sublayer other{"other", &table};  // another sub-layer of the board, for edits elsewhere
    bench_canvas canvas;

    draw_setup() {
        round_aperture(table, 10, 0.01);
        round_aperture(table, 11, 0.006);
        for (int32_t y = 0; y < grid; ++y)
            for (int32_t x = 0; x < grid / 2; ++x) {
                sub.add_flash(10, polarity_dark, x * 0.02, y * 0.01, 0);
                sub.add_line(11, polarity_dark, {x * 0.02 + 0.01, y * 0.01}, {x * 0.02 + 0.015, y * 0.01});
            }
        other.add_flash(10, polarity_dark, 0, 0, 0);
        // boardpaint builds its own caches on the first draw: both
        // benchmarks start warm.
        if (canvas.o) sub.draw(canvas.o, 0x00ffff, 0);
    }
};

draw_setup& drawing() {
    static draw_setup s;
    return s;
}

void BM_DrawSublayerBatched(benchmark::State& state) {
    draw_setup& d = drawing();
    if (!d.canvas.o) {
        state.SkipWithError("boardpaint.so not bound");
        return;
    }
    batched_draw_enabled.store(true);
    for (auto _ : state) d.sub.draw(d.canvas.o, 0x00ffff, 0);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.sub.items.size()));
}
BENCHMARK(BM_DrawSublayerBatched)->Unit(benchmark::kMillisecond);

// Edits before a draw. 0 to 4 the kept records are mended from: 0 an item
// of another sub-layer moved; 1 a flash of this one moved; 2 an item's
// polarity flipped (back and forth); 3 a flash appended; 4 an item in the
// middle removed. 5: a change they cannot be mended from (as an aperture
// changed), so the records are collected whole. Afterwards the sub-layer
// holds its items again.
struct edit_loop {
    draw_setup& d;
    int64_t kind;
    size_t items = d.sub.items.size();
    item_list all = d.sub.items;
    uint64_t collections = d.sub.draw_record_collections();
    gbr_item& middle = *d.sub.items[items / 2 + 1];
    double step = 0.001;

    void edit() {
        switch (kind) {
            case 0: d.other.items[0]->move({step, 0}); break;
            case 1: middle.move({step, 0}); break;
            case 2:
                middle.polarity = middle.polarity == polarity_dark ? polarity_clear : polarity_dark;
                middle.update_bounds();
                break;
            case 3: d.sub.add_flash(10, polarity_dark, 0.5, 0.5, 0); break;
            case 4: d.sub.remove_items(nullptr, std::span(d.sub.items).subspan(d.sub.items.size() / 3, 1)); break;
            default: note_drawing_change(); break;
        }
        step = -step;
    }
    void finish(benchmark::State& state) {
        state.counters["collections_per_draw"] =
            static_cast<double>(d.sub.draw_record_collections() - collections) / static_cast<double>(state.iterations());
        middle.polarity = polarity_dark;
        middle.update_bounds();
        d.sub.items = all;
        d.sub.bounds = geo_rect_empty;
        state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items));
    }
};

// Draws after the edit of `kind` at every iteration.
void draw_after_edits(benchmark::State& state, draw_setup& d) {
    batched_draw_enabled.store(true);
    d.sub.draw(d.canvas.o, 0x00ffff, 0);
    edit_loop loop{d, state.range(0)};
    for (auto _ : state) {
        state.PauseTiming();  // the edit's own work is not the draw's
        loop.edit();
        state.ResumeTiming();
        d.sub.draw(d.canvas.o, 0x00ffff, 0);
    }
    loop.finish(state);
}

// The first draw after an edit (the edit itself not timed).
void BM_DrawSublayerAfterEdit(benchmark::State& state) {
    draw_setup& d = drawing();
    if (!d.canvas.o) {
        state.SkipWithError("boardpaint.so not bound");
        return;
    }
    draw_after_edits(state, d);
}
BENCHMARK(BM_DrawSublayerAfterEdit)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The goal's ratios within one run: each iteration times a redraw, makes
// the edit of `kind` (4 a removal, 5 a change that has the records
// collected whole) untimed, and times the draw after it. "ratio" is the
// draws after the edits over the redraws, summed over the iterations, so
// that the machine's load weighs on both alike.
void BM_DrawSublayerAfterEditRatio(benchmark::State& state) {
    draw_setup& d = drawing();
    if (!d.canvas.o) {
        state.SkipWithError("boardpaint.so not bound");
        return;
    }
    batched_draw_enabled.store(true);
    d.sub.draw(d.canvas.o, 0x00ffff, 0);
    edit_loop loop{d, state.range(0)};
    const auto time_ms = [&d] {
        const auto start = std::chrono::steady_clock::now();
        d.sub.draw(d.canvas.o, 0x00ffff, 0);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    double redraw_ms = 0, after_edit_ms = 0;
    for (auto _ : state) {
        redraw_ms += time_ms();
        state.PauseTiming();
        loop.edit();
        state.ResumeTiming();
        after_edit_ms += time_ms();
    }
    loop.finish(state);
    const double n = static_cast<double>(state.iterations());
    state.counters["redraw_ms"] = redraw_ms / n;
    state.counters["after_edit_ms"] = after_edit_ms / n;
    state.counters["ratio"] = redraw_ms > 0 ? after_edit_ms / redraw_ms : 0.0;
}
BENCHMARK(BM_DrawSublayerAfterEditRatio)->ArgName("edit")->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

// The same behind a painter that draws nothing: what bringing the records
// up to date adds to the redraw (goal: at most 0.3x the direct draw).
void BM_DrawSublayerRecordsOnly(benchmark::State& state) {
    draw_setup& d = drawing();
    boardpaint_table nothing{};
    nothing.setC = [](boardpaint_api::draw_handle, uint32_t) noexcept {};
    nothing.drawObjINTS = [](boardpaint_api::draw_handle, const ints_item* records, uint32_t, int32_t) noexcept {
        benchmark::DoNotOptimize(records);
    };
    const boardpaint_table earlier = install_boardpaint_entries(nothing);
    draw_after_edits(state, d);
    install_boardpaint_entries(earlier);
}
BENCHMARK(BM_DrawSublayerRecordsOnly)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_DrawRecordsDirect(benchmark::State& state) {
    draw_setup& d = drawing();
    if (!d.canvas.o) {
        state.SkipWithError("boardpaint.so not bound");
        return;
    }
    std::vector<ints_item> records;
    for (const item_ptr& item : d.sub.items) item->collect_draw_shapes(records);
    const boardpaint_table& t = boardpaint_entries();
    for (auto _ : state) {
        t.setC(d.canvas.o, 0x00ffff);
        t.drawObjINTS(d.canvas.o, records.data(), static_cast<uint32_t>(records.size()), DRAW_FILLED);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.sub.items.size()));
}
BENCHMARK(BM_DrawRecordsDirect)->Unit(benchmark::kMillisecond);

}  // namespace
