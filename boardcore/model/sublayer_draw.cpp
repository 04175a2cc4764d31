// Painting a sub-layer: batched polarity runs or item by item, then the
// selection and highlight overlays; its box and its move.
#include <algorithm>

#include "document/boardpaint_binding.h"
#include "document/settings.h"
#include "model/gbr_sublayer.h"

namespace dova::boardcore {

std::vector<ints_item> draw_shape_batch;
std::atomic<bool> batched_draw_enabled{true};

namespace {

// A cached box this narrow is computed again from the items.
constexpr double trusted_box_size = 0.1;
constexpr uint32_t highlight_colour = 0xEEEEEEEE;
constexpr uint32_t preview_colour = 0xFFFFFF;

}  // namespace

geo_rect gbr_sublayer::get_bounds() {
    // Written so that a NaN extent also counts as too narrow.
    if (!(bounds.x2 - bounds.x1 >= trusted_box_size && bounds.y2 - bounds.y1 >= trusted_box_size)) {
        bounds = geo_rect_empty;
        for (const item_ptr& item : items) unite_box(bounds, item->get_bounds());
    }
    return bounds;
}

void gbr_sublayer::draw(draw_handle o, uint32_t colour, uint32_t label_colour) {
    draw_shape_batch.clear();
    if (batched_draw_enabled.load() && items.size() >= batched_draw_min_items) {
        draw_batched(o, colour, label_colour);
    } else {
        for (const item_ptr& item : items) item->draw(o, colour, label_colour);
    }
    for (gbr_item* item : selected) item->draw(o, selection_colour, selection_colour);
    for (gbr_item* item : highlighted) item->draw(o, highlight_colour, highlight_colour);
}

void gbr_sublayer::draw_batched(draw_handle o, uint32_t colour, uint32_t label_colour) {
    const boardpaint_table& t = boardpaint_entries();
    if (!t.setC || !t.drawObjINTS) return;
    const int32_t mode = current_draw_mode.load();
    t.setC(o, colour);
    for (size_t run = 0; run < items.size();) {
        const uint8_t polarity = items[run]->polarity;
        draw_shape_batch.clear();
        size_t end = run;
        for (; end < items.size() && items[end]->polarity == polarity; ++end)
            items[end]->collect_draw_shapes(draw_shape_batch);
        run = end;
        if (draw_shape_batch.empty()) continue;
        // A clear run drawn filled takes itself off the image, except in
        // a selection-colour draw.
        t.setC(o, colour);
        if (polarity == polarity_clear && mode == DRAW_FILLED) t.setC(o, erase_colour);
        if (colour == selection_colour) t.setC(o, selection_colour);
        t.drawObjINTS(o, draw_shape_batch.data(), static_cast<uint32_t>(draw_shape_batch.size()), mode);
    }
    for (const item_ptr& item : items) item->draw_text_part(o, colour, label_colour);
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
