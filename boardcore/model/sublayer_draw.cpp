// Painting a sub-layer: batched polarity runs (their records kept between
// draws) or item by item, then the selection and highlight overlays; its
// box and its move.
#include <algorithm>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "model/drawing_generation.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_sublayer.h"

namespace dova::boardcore {

std::atomic<bool> batched_draw_enabled{true};

namespace {

// A cached box this narrow is computed again from the items.
constexpr double trusted_box_size = 0.1;
constexpr uint32_t highlight_colour = 0xEEEEEEEE;
constexpr uint32_t preview_colour = 0xFFFFFF;
// Records per boardpaint call of draw_items_batched at most: a whole board
// is drawn in few calls (the drawing threads wait while the next slice is
// gathered), and its list is not grown (copied) again and again.
constexpr size_t batched_draw_slice = 32768;

}  // namespace

uint32_t batched_run_colour(uint8_t polarity, uint32_t colour, int32_t mode) {
    return polarity == polarity_clear && mode == DRAW_FILLED && colour != selection_colour ? erase_colour : colour;
}

bool draws_batched(boardpaint_api::draw_handle o, size_t count) {
    const boardpaint_table& t = boardpaint_entries();
    return o && count >= batched_draw_min_items && batched_draw_enabled.load() && t.setC && t.drawObjINTS &&
           app_mode.load() != app_mode_inspection;
}

void draw_items_batched(boardpaint_api::draw_handle o, std::span<gbr_item* const> items, uint32_t colour,
                        uint32_t colour2) {
    if (!o || items.empty()) return;
    const boardpaint_table& t = boardpaint_entries();
    if (!draws_batched(o, items.size())) {
        const bool labels = app_mode.load() == app_mode_inspection;
        for (gbr_item* item : items) {
            item->draw(o, colour, colour2);
            if (labels && colour != selection_colour) item->draw_label(o, colour, colour2);
        }
        return;
    }
    const int32_t mode = current_draw_mode.load();
    std::vector<ints_item> records;
    records.reserve(std::min(items.size(), batched_draw_slice) + 16);
    for (size_t run = 0; run < items.size();) {
        const uint8_t polarity = items[run]->polarity;
        t.setC(o, batched_run_colour(polarity, colour, mode));
        size_t end = run;
        for (; end < items.size() && items[end]->polarity == polarity; ++end) {
            items[end]->collect_draw_shapes(records);
            if (records.size() < batched_draw_slice) continue;
            t.drawObjINTS(o, records.data(), static_cast<uint32_t>(records.size()), mode);
            records.clear();
        }
        if (!records.empty()) t.drawObjINTS(o, records.data(), static_cast<uint32_t>(records.size()), mode);
        records.clear();
        run = end;
    }
    for (gbr_item* item : items)
        if (item->kind() == item_kind_text) item->draw_text_part(o, colour, colour2);
}

geo_rect gbr_sublayer::get_bounds() {
    // Written so that a NaN extent also counts as too narrow.
    if (!(bounds.x2 - bounds.x1 >= trusted_box_size && bounds.y2 - bounds.y1 >= trusted_box_size) ||
        !bounds.current()) {
        geo_rect box = geo_rect_empty;
        for (const item_ptr& item : items) unite_box(box, item->get_bounds());
        bounds.store_computed(box);
    }
    return bounds;
}

void gbr_sublayer::draw(draw_handle o, uint32_t colour, uint32_t label_colour) {
    if (batched_draw_enabled.load() && items.size() >= batched_draw_min_items) {
        draw_batched(o, colour, label_colour);
    } else {
        for (const item_ptr& item : items) item->draw(o, colour, label_colour);
    }
    for (gbr_item* item : selected) item->draw(o, selection_colour, selection_colour);
    for (gbr_item* item : highlighted) item->draw(o, highlight_colour, highlight_colour);
}

bool gbr_sublayer::kept_records_current() const {
    const kept_draw_records& k = kept_records_;
    return k.made && k.generation == drawing_generation.load(std::memory_order_relaxed) &&
           k.items_data == items.data() && k.items_size == items.size() && kept_settings_current();
}

bool gbr_sublayer::kept_settings_current() const {
    const kept_draw_records& k = kept_records_;
    return k.draw_mode == current_draw_mode.load() && k.label_size == flash_label_size.load() &&
           k.outliner == reinterpret_cast<uintptr_t>(text_outline_callback.load());
}

void gbr_sublayer::draw_batched(draw_handle o, uint32_t colour, uint32_t label_colour) {
    const boardpaint_table& t = boardpaint_entries();
    if (!t.setC || !t.drawObjINTS) return;
    const int32_t mode = current_draw_mode.load();
    t.setC(o, colour);
    std::vector<uint8_t> drawn;
    if (!kept_records_current() && !mend_draw_records()) drawn = make_draw_records(o, colour);
    // Chunks drawn while they were collected are left out when every run
    // is of one colour; otherwise all runs are drawn in order over them
    // (each record sets its pixels, so the picture is that of the runs
    // drawn in order alone).
    const auto already_drawn = [&](const draw_run& run) { return run.chunk < drawn.size() && drawn[run.chunk] != 0; };
    if (!drawn.empty() && std::any_of(kept_records_.runs.begin(), kept_records_.runs.end(), [&](const draw_run& run) {
            return batched_run_colour(run.polarity, colour, mode) != colour;
        }))
        drawn.clear();
    std::vector<ints_run> runs;
    runs.reserve(kept_records_.runs.size());
    for (const draw_run& run : kept_records_.runs)
        if (!already_drawn(run))
            runs.push_back({kept_records_.chunks[run.chunk].data() + run.first, run.count,
                            batched_run_colour(run.polarity, colour, mode)});
    if (t.drawObjINTS_runs && runs.size() > 1) {
        // In one call: the painter shares even short runs (clear items
        // spread among dark ones) between its threads.
        t.drawObjINTS_runs(o, runs.data(), static_cast<uint32_t>(runs.size()), mode);
    } else {
        for (const ints_run& run : runs) {
            t.setC(o, run.colour);
            t.drawObjINTS(o, run.items, run.count, mode);
        }
    }
    // Only text items have a text part.
    for (size_t i : kept_records_.texts) items[i]->draw_text_part(o, colour, label_colour);
}

void gbr_sublayer::move(geo_point offset) {
    bounds = geo_rect_empty;
    for (const item_ptr& item : items) {
        item->move(offset);
        item->update_bounds();
        unite_box(bounds, item->get_bounds());
    }
}

void gbr_sublayer::draw_moved(draw_handle o, uint32_t colour, uint32_t label_colour, double angle,
                              geo_point offset) {
    for (const item_ptr& item : items) item->draw_moved(o, colour, label_colour, angle, offset);
}

void gbr_sublayer::draw_selected_moved(draw_handle o, double angle, geo_point offset) {
    for (gbr_item* item : selected) item->draw_moved(o, preview_colour, preview_colour, angle, offset);
}

void gbr_sublayer::draw_selected_labels(draw_handle o) {
    if (app_mode.load() != app_mode_inspection || !o) return;
    for (gbr_item* item : selected) item->draw_label(o, -1.0, selection_colour);
}

}  // namespace dova::boardcore
