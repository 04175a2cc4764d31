// Edits of single items the host points at: a picked flash given a
// standard aperture, the polarity of the selection flipped, one text drawn,
// and the display flags (flagged flashes) of a layer.
#include <algorithm>
#include <cmath>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/draw_settings.h"
#include "document/parts/naming_state.h"
#include "document/work/pcb_work.h"
#include "document/work/settings.h"
#include "model/gbr_item_flash.h"

namespace dova::boardcore {

int32_t display_flag_layer = -1;

namespace {

// _draw_text draws in centre-line mode in colour 0.
constexpr int32_t text_draw_mode = DRAW_CENTRELINE;
constexpr uint32_t text_colour = 0;

bool positive_size(double s) { return std::isfinite(s) && s > 0.0; }

// The outline of the standard aperture the record asks for, centred on the
// origin; false for an unknown kind or a size that is not positive.
bool pick_outline(const aperture_pick_record& r, Tbase_shapeEx& out) {
    const geo_point centre{0.0, 0.0};
    switch (r.kind) {
    case aperture_pick_round:
        if (!positive_size(r.size1)) return false;
        out.add_circle(centre, r.size1);
        return true;
    case aperture_pick_rectangle:
        if (!positive_size(r.size1) || !positive_size(r.size2)) return false;
        out.add_center_rect(centre, r.size1, r.size2);
        return true;
    case aperture_pick_oblong:
        // A round-pen track as wide as the shorter side along the longer one.
        if (!positive_size(r.size1) || !positive_size(r.size2)) return false;
        out.add_shape(oblong_track(r.size1, r.size2));
        return true;
    default:
        return false;
    }
}

// The layer holding the flash the host names, and the flash; the host's
// pointer is only compared until it is found among the document's items.
gbr_item_flash* find_flash(const pcb_work& w, const void* wanted, gbr_layer*& holder) {
    for (const layer_ptr& l : w.layers)
        for (const auto& sub : l->sublayers)
            for (const item_ptr& item : sub->items)
                if (item.get() == wanted && item->kind() == item_kind_flash) {
                    holder = l.get();
                    return static_cast<gbr_item_flash*>(item.get());
                }
    return nullptr;
}

// Whether the layer holds that flash (a new item at a freed flash's
// address is no flash of the listing unless it is a flash there).
bool layer_holds_flash(const gbr_layer& l, const gbr_item* wanted) {
    for (const auto& sub : l.sublayers)
        for (const item_ptr& item : sub->items)
            if (item.get() == wanted) return item->kind() == item_kind_flash;
    return false;
}

}  // namespace

int32_t pcb_work::set_picked_aperture(aperture_pick_record& record) {
    gbr_layer* holder = nullptr;
    gbr_item_flash* flash = find_flash(*this, record.flash, holder);
    if (!flash || !holder->dcode_table) return 0;
    Tbase_shapeEx outline;
    if (!pick_outline(record, outline)) return 0;
    gbr_dcode* aperture = holder->dcode_table->apertures().find_or_add_outline(outline);
    flash->dcode = aperture;
    flash->dcode_number = aperture ? aperture->number() : 0;
    flash->update_bounds();
    record.dcode = flash->dcode_number;
    record.changed = 0;
    if (draw_obj) flash->draw(draw_obj, selection_colour, selection_colour);
    return flash->dcode_number;
}

void pcb_work::invert_selected_polarity() {
    for (const layer_ptr& l : layers)
        if (l->visible && l->editable)
            for (const auto& sub : l->sublayers) sub->invert_selected_polarity();
}

void pcb_work::draw_text(const char* text, double height, geo_point position, double width, double angle) {
    const boardpaint_table& t = boardpaint_entries();
    if (!draw_obj || !text || !t.getDrawMode || !t.setDrawMode || !t.getC || !t.setC || !t.text_01_angleFirst)
        return;
    const int32_t mode = t.getDrawMode(draw_obj);
    const uint32_t colour = t.getC(draw_obj);
    t.setDrawMode(draw_obj, text_draw_mode);
    t.setC(draw_obj, text_colour);
    t.text_01_angleFirst(draw_obj, text, height, &position, width, angle, program_dir.c_str(),
                         text_style_switch.load());
    t.setDrawMode(draw_obj, mode);
    t.setC(draw_obj, colour);
}

int32_t pcb_work::get_layer_display_flags(int32_t index, const flagged_flash*& list, gbr_item* item) {
    gbr_layer* l = layer(index);
    if (!l) return 0;
    display_flag_layer = index;
    geo_point at{};
    const int32_t result = l->list_flagged_flashes(list, item, at);
    const auto middle = boardpaint_entries().moveLPtoMiddle;
    if (item && result == 1 && draw_obj && middle) middle(draw_obj, at.x, at.y);
    return result;
}

gbr_item_flash* pcb_work::listed_display_flag(int32_t entry) const {
    const gbr_layer* l = layer(display_flag_layer);
    if (!l || entry < 0 || static_cast<size_t>(entry) >= flagged_flash_list.size()) return nullptr;
    gbr_item_flash* flash = flagged_flash_list[static_cast<size_t>(entry)].flash;
    // The listing may be older than the layer's last edit.
    return layer_holds_flash(*l, flash) ? flash : nullptr;
}

int32_t pcb_work::set_layer_display_flags(int32_t entry, const char* text, int32_t count, int32_t mode) {
    gbr_item_flash* flash = listed_display_flag(entry);
    if (!flash) return 0;
    gbr_layer* l = layer(display_flag_layer);
    if (!l->sublayers.empty()) l->sublayers.back()->set_display_shape(count, mode, text, flash);
    return 1;
}

}  // namespace dova::boardcore
