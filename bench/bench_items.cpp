// Graphic items: their memory, and the cost they add to drawing, to the
// conversion into polygon-operation shapes and to hit tests.
//
// Memory is counted at the allocator: every operator new of the process
// adds its usable size to the live total and every delete takes it off.
// The "bytes_per_item" counters are the live bytes one item costs in its
// owning list: the item with its shared-pointer control block (one
// allocation, make_shared), the list entry, and whatever the item
// allocates itself.
//
// Texts are drawn through the built boardpaint.so without a host outliner
// (boardpaint's stroke font), once through the items and once with the
// same records handed to _draw_drawObjText directly.
//
// Flashes (of 50 apertures, a quarter each at 0, 30, 60 and 90 degrees)
// and round tracks: items_to_shapes against cloning the shapes it gives
// into a shape list, and contains_point of every item against the kernel's
// contains_point on the item's shapes.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "counting_allocator.h"
#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_text.h"
#include "model/gbr_item_trace.h"
#include "model/item_shapes.h"

using namespace dova::boardcore;

using bench_memory::live_bytes;

namespace {

constexpr int32_t text_count = 100000;

// Eight characters, spread over a 10 x 10 inch board.
std::vector<std::string> eight_character_texts() {
    std::vector<std::string> out;
    out.reserve(text_count);
    for (int32_t i = 0; i < text_count; ++i) {
        std::string s = "R" + std::to_string(1000000 + i);
        out.push_back(s.substr(0, 8));
    }
    return out;
}

text_record text_at(int32_t i, const std::string& s) {
    text_record r;
    r.height = 0.05;
    r.char_width = 0.04;
    r.gap = 0.01;
    r.x = 0.1 * (i % 97);
    r.y = 0.1 * ((i / 97) % 89);
    r.angle = (i % 4) * 90.0;
    r.text = s.c_str();
    return r;
}

item_list make_texts(const std::vector<std::string>& texts) {
    item_list items;
    items.reserve(texts.size());
    for (int32_t i = 0; i < static_cast<int32_t>(texts.size()); ++i) {
        auto t = std::make_shared<gbr_item_text>(text_at(i, texts[static_cast<size_t>(i)]));
        t->update_bounds();
        items.push_back(std::move(t));
    }
    return items;
}

// Live bytes per item of a list of n items made by make (the list itself,
// its entries, the items with their control blocks and their own memory).
template <class Make>
void report_bytes(benchmark::State& state, Make make) {
    constexpr int32_t n = 100000;
    int64_t per_item = 0;
    for (auto _ : state) {
        const int64_t before = live_bytes.load();
        item_list items = make(n);
        per_item = (live_bytes.load() - before) / n;
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["bytes_per_item"] = static_cast<double>(per_item);
}

void BM_TextItemBytes(benchmark::State& state) {
    const std::vector<std::string> texts = eight_character_texts();
    report_bytes(state, [&](int32_t n) {
        return make_texts(std::vector<std::string>(texts.begin(), texts.begin() + n));
    });
    state.counters["sizeof_item"] = static_cast<double>(sizeof(gbr_item_text));
}
BENCHMARK(BM_TextItemBytes)->Unit(benchmark::kMillisecond);

// A draw object over the board, or null when boardpaint cannot be bound.
boardpaint_api::draw_handle board_view() {
    if (bind_boardpaint() != 0) return nullptr;
    const boardpaint_table& t = boardpaint_entries();
    boardpaint_api::draw_handle o = t.getDrawObj(1000, 1000);
    if (!o) return nullptr;
    t.setLogicRec(o, 0, 0, 10, 10);
    t.setDrawMode(o, DRAW_FILLED);
    return o;
}

void BM_DrawTextsThroughItems(benchmark::State& state) {
    text_outline_callback.store(nullptr);
    boardpaint_api::draw_handle o = board_view();
    if (!o) {
        state.SkipWithError("boardpaint.so not bound");
        return;
    }
    const std::vector<std::string> texts = eight_character_texts();
    item_list items = make_texts(texts);
    for (auto _ : state)
        for (const item_ptr& item : items) item->draw(o, 0x00ffff, 0);
    state.SetItemsProcessed(state.iterations() * text_count);
    boardpaint_entries().DestroyDrawObj(o);
}
BENCHMARK(BM_DrawTextsThroughItems)->Unit(benchmark::kMillisecond);

void BM_DrawTextsDirect(benchmark::State& state) {
    boardpaint_api::draw_handle o = board_view();
    if (!o) {
        state.SkipWithError("boardpaint.so not bound");
        return;
    }
    const boardpaint_table& t = boardpaint_entries();
    const std::vector<std::string> texts = eight_character_texts();
    std::vector<text_record> records;
    for (int32_t i = 0; i < text_count; ++i) records.push_back(text_at(i, texts[static_cast<size_t>(i)]));
    t.setC(o, 0x00ffff);
    for (auto _ : state)
        for (const text_record& r : records) t.drawObjText(o, &r);
    state.SetItemsProcessed(state.iterations() * text_count);
    t.DestroyDrawObj(o);
}
BENCHMARK(BM_DrawTextsDirect)->Unit(benchmark::kMillisecond);

constexpr int32_t board_items = 1000000;

// 50 apertures: rounds, rectangles and oblongs of distinct sizes.
void make_apertures(gbr_dcode_table& table) {
    for (int i = 0; i < 50; ++i) {
        const double s = 0.01 + 0.001 * i;
        if (i % 3 == 0)
            table.find_or_make_round(s);
        else if (i % 3 == 1)
            table.find_or_make_rect(s, s * 0.6);
        else
            table.find_or_make_oblong(s * 2, s);
    }
}

geo_point spread(int32_t i) { return {0.01 * (i % 997), 0.01 * ((i / 997) % 1000)}; }

item_list make_flashes(gbr_dcode_table& table, int32_t n) {
    item_list items;
    items.reserve(static_cast<size_t>(n));
    const auto count = static_cast<int32_t>(table.apertures().size());
    for (int32_t i = 0; i < n; ++i) {
        gbr_dcode* d = table.apertures().at(i % count);
        auto f = std::make_shared<gbr_item_flash>(1, d, d->number(), spread(i), 30.0 * (i % 4));
        f->update_bounds();
        items.push_back(std::move(f));
    }
    return items;
}

item_list make_tracks(int32_t n) {
    item_list items;
    items.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const geo_point a = spread(i);
        auto t = std::make_shared<gbr_item_trace>(1, nullptr, 0);
        t->shape.set_track(0.008, 0.008, a, {a.x + 0.05, a.y + 0.02 * (i % 3)}, 0);
        t->update_bounds();
        items.push_back(std::move(t));
    }
    return items;
}

void BM_FlashItemBytes(benchmark::State& state) {
    gbr_dcode_table table;
    make_apertures(table);
    report_bytes(state, [&](int32_t n) { return make_flashes(table, n); });
    state.counters["sizeof_item"] = static_cast<double>(sizeof(gbr_item_flash));
}
BENCHMARK(BM_FlashItemBytes)->Unit(benchmark::kMillisecond);

void BM_TrackItemBytes(benchmark::State& state) {
    report_bytes(state, make_tracks);
    state.counters["sizeof_item"] = static_cast<double>(sizeof(gbr_item_trace));
}
BENCHMARK(BM_TrackItemBytes)->Unit(benchmark::kMillisecond);

// 1e6 flashes and 1e6 round tracks, made once for the conversion and hit
// test benchmarks.
struct board_items_fixture {
    gbr_dcode_table table;
    item_list items;
    Tbase_shapeEx shapes;  // what items_to_shapes gives for items
    std::vector<int32_t> first_shape;  // per item, its first shape in shapes
    std::vector<geo_point> probes;     // per item, a point of its box
    board_items_fixture() {
        make_apertures(table);
        items = make_flashes(table, board_items);
        item_list tracks = make_tracks(board_items);
        items.insert(items.end(), tracks.begin(), tracks.end());
        items_to_shapes(items, shapes);
        first_shape.assign(items.size() + 1, 0);
        for (int32_t k = shapes.size() - 1; k >= 0; --k)
            first_shape[static_cast<size_t>(std::abs(shapes.tags()[static_cast<size_t>(k)]) - 1)] = k;
        first_shape.back() = shapes.size();
        for (const item_ptr& item : items) {
            const geo_rect& r = item->bounds;
            probes.push_back({r.x1 + 0.3 * (r.x2 - r.x1), r.y1 + 0.45 * (r.y2 - r.y1)});
        }
    }
};

board_items_fixture& board() {
    static board_items_fixture b;
    return b;
}

void BM_ItemsToShapes(benchmark::State& state) {
    board_items_fixture& b = board();
    for (auto _ : state) {
        for (int32_t i = 0; i < b.table.apertures().size(); ++i) b.table.apertures().at(i)->convert_mark = 0;
        Tbase_shapeEx out;
        items_to_shapes(b.items, out);
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.items.size()));
}
BENCHMARK(BM_ItemsToShapes)->Unit(benchmark::kMillisecond);

void BM_CloneShapes(benchmark::State& state) {
    board_items_fixture& b = board();
    for (auto _ : state) {
        Tbase_shapeEx out;
        for (int32_t k = 0; k < b.shapes.size(); ++k) {
            out.set_current_tag(b.shapes.tags()[static_cast<size_t>(k)]);
            out.add_shape(b.shapes.at(k).clone());
        }
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.items.size()));
}
BENCHMARK(BM_CloneShapes)->Unit(benchmark::kMillisecond);

// Asks hit(i) about every item i, each with its probe point: a point of its
// box, inside most pads and tracks.
template <class Hit>
void run_hits(benchmark::State& state, const board_items_fixture& b, Hit hit) {
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (size_t i = 0; i < b.items.size(); ++i) hits += hit(i);
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.items.size()));
}

void BM_ContainsPointItems(benchmark::State& state) {
    const board_items_fixture& b = board();
    run_hits(state, b, [&](size_t i) { return b.items[i]->contains_point(b.probes[i]); });
}
BENCHMARK(BM_ContainsPointItems)->Unit(benchmark::kMillisecond);

void BM_ContainsPointShapes(benchmark::State& state) {
    const board_items_fixture& b = board();
    run_hits(state, b, [&](size_t i) {
        for (int32_t k = b.first_shape[i]; k < b.first_shape[i + 1]; ++k)
            if (b.shapes.at(k).contains_point(b.probes[i])) return true;
        return false;
    });
}
BENCHMARK(BM_ContainsPointShapes)->Unit(benchmark::kMillisecond);

}  // namespace
