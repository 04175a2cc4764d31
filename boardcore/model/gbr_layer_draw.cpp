// Painting a layer: its sub-layers (through boardpaint's temporary layer
// when some item is clear), the marker and label views, and the placements
// of the net-object work layer.
#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"

namespace dova::boardcore {

namespace {

// Placement outlines when the host gave no settings record.
constexpr uint32_t default_placement_colour = 0x00FFFF;

uint32_t placement_colour() {
    const dova::env_color_table* host = host_settings.load();
    if (!host) return default_placement_colour;
    return static_cast<uint32_t>(host->entries[env_placement_colour_index]);
}

}  // namespace

void gbr_layer::draw_sublayers(draw_handle o, uint32_t c, uint32_t c2) {
    for (const std::unique_ptr<gbr_sublayer>& sub : sublayers) sub->draw(o, c, c2);
}

void gbr_layer::draw(draw_handle o) {
    if (!visible) return;
    const boardpaint_table& t = boardpaint_entries();
    // Into the cleared temporary layer, so that clear items take material
    // off this layer only and not off the layers drawn before it.
    const bool through_temporary = update_has_clear_items() == 1 && t.neg_mul_start && t.neg_mul_end;
    if (through_temporary) t.neg_mul_start(o);
    draw_sublayers(o, colour, colour2);
    if (app_mode.load() == app_mode_main && kind == layer_kind_net_objects) draw_placements(o);
    if (through_temporary) t.neg_mul_end(o);
}

void gbr_layer::erase(draw_handle o) {
    if (!visible) return;
    // Straight onto the canvas: the temporary layer merges only inked
    // pixels, so an erase drawn there would leave the image as it was.
    update_has_clear_items();
    draw_sublayers(o, erase_colour, erase_colour);
}

void gbr_layer::draw_markers(draw_handle o) {
    if (!visible) return;
    for (const std::unique_ptr<gbr_sublayer>& sub : sublayers)
        for (const item_ptr& item : sub->items) item->draw_marker(o, 0.0, 0.0);
}

void gbr_layer::draw_labels(draw_handle o) {
    if (!visible) return;
    // The selection's labels over every other label of the layer.
    for (const std::unique_ptr<gbr_sublayer>& sub : sublayers)
        for (const item_ptr& item : sub->items) item->draw_label(o, colour, colour2);
    for (const std::unique_ptr<gbr_sublayer>& sub : sublayers)
        for (gbr_item* item : sub->selected) item->draw_label(o, -1.0, selection_colour);
}

void gbr_layer::draw_placements(draw_handle o) {
    if (placements.empty()) return;
    const boardpaint_table& t = boardpaint_entries();
    if (!t.setC || !t.drawObjLine) return;
    Tbase_shapeEx outline;
    get_outline(outline);
    const bool filled = current_draw_mode.load() == DRAW_FILLED;
    const uint32_t placed = placement_colour();
    const std::vector<int32_t>& tags = outline.tags();
    for (const placement_record& p : placements) {
        outline.rotate(p.angle);
        outline.move_by({p.x, p.y});
        for (int32_t i = 0; i < outline.size(); ++i) {
            // Filled, clear contours are painted black; the other modes show
            // every contour alike.
            const bool clear = static_cast<size_t>(i) < tags.size() && tags[static_cast<size_t>(i)] < 0;
            t.setC(o, filled && clear ? erase_colour : placed);
            t.drawObjLine(o, &outline.entry(i));
        }
        outline.move_by({-p.x, -p.y});
        outline.rotate(-p.angle);
    }
}

void gbr_layer::materialise_placements(item_list& out) {
    for (const placement_record& p : placements) {
        Tbase_shapeEx outline;
        get_outline(outline);
        outline.rotate(p.angle);
        outline.move_by({p.x, p.y});
        const int32_t group = new_trace_group();
        const std::vector<int32_t>& tags = outline.tags();
        for (int32_t i = 0; i < outline.size(); ++i) {
            const size_t k = static_cast<size_t>(i);
            const bool clear = k < tags.size() && tags[k] < 0;
            auto trace = std::make_shared<gbr_item_trace>(clear ? polarity_clear : polarity_dark, nullptr, 0);
            trace->shape = outline.is_lent(i) ? outline.at(i).clone() : std::move(outline.at(i));
            trace->group = group;
            trace->update_bounds();
            out.push_back(std::move(trace));
        }
    }
}

}  // namespace dova::boardcore
