// Graphic items: their memory and the cost they add to drawing.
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

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "counting_allocator.h"
#include "document/boardpaint_binding.h"
#include "document/settings.h"
#include "model/gbr_item_text.h"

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

void BM_TextItemBytes(benchmark::State& state) {
    const std::vector<std::string> texts = eight_character_texts();
    int64_t per_item = 0;
    for (auto _ : state) {
        const int64_t before = live_bytes.load();
        item_list items = make_texts(texts);
        per_item = (live_bytes.load() - before) / text_count;
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["bytes_per_item"] = static_cast<double>(per_item);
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

}  // namespace
