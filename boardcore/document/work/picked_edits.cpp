// Edits of single items the host points at: a picked flash given a
// standard aperture, the polarity of the selection flipped, one text drawn,
// and the display flags (flagged flashes) of a layer.
#include <algorithm>
#include <cmath>

#include "document/bindings/boardpaint_binding.h"
#include "document/history/action_recording.h"
#include "document/parts/naming_state.h"
#include "document/work/draw_settings.h"
#include "document/work/pcb_work.h"
#include "document/work/settings.h"
#include "document/work/work_transforms.h"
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
gbr_item_flash* find_flash(const pcb_work& w, const void* wanted, layer_ptr& holder) {
    for (const layer_ptr& l : w.layers)
        for (const auto& sub : l->sublayers)
            for (const item_ptr& item : sub->items)
                if (item.get() == wanted && item->kind() == item_kind_flash) {
                    holder = l;
                    return static_cast<gbr_item_flash*>(item.get());
                }
    return nullptr;
}

// The flash's place taken by an exact copy, recorded in the step as
// replaced; the copy, for the caller to change.
gbr_item_flash* flash_copy_in_step(gbr_layer& holder, const layer_ptr& shared, gbr_item_flash* flash,
                                   edit_step& step) {
    item_ptr original;
    item_ptr copy = copy_in_place(holder, flash, &original);
    if (!copy) return nullptr;
    step.changes.push_back(edit_change::replaced(shared, {original}, {copy}));
    return static_cast<gbr_item_flash*>(copy.get());
}

// After an aperture changed in place: every flash of it, in any layer,
// gets its box again, and the layers drop their outline caches.
std::vector<layer_ptr> aperture_users(const pcb_work& w, const gbr_dcode* aperture) {
    std::vector<layer_ptr> users;
    for (const layer_ptr& l : w.layers) {
        bool uses = false;
        for (const auto& sub : l->sublayers)
            for (const item_ptr& item : sub->items)
                if (item->dcode == aperture) {
                    item->update_bounds();
                    uses = true;
                }
        if (!uses) continue;
        l->note_items_edited();
        users.push_back(l);
    }
    return users;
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
    layer_ptr holder;
    gbr_item_flash* picked = find_flash(*this, record.flash, holder);
    if (!picked || !holder->dcode_table) return 0;
    Tbase_shapeEx outline;
    if (!pick_outline(record, outline)) return 0;
    // One undo step: the flash's place taken by a copy that gets the
    // aperture, and the aperture when it is new to the table.
    action_recording recording(*this);
    edit_step changes;
    gbr_item_flash* flash = flash_copy_in_step(*holder, holder, picked, changes);
    if (!flash) return 0;
    *history.begin_step() = std::move(changes);
    // The host keeps pointing at the flash it picked.
    record.flash = flash;
    gbr_dcode* aperture = holder->dcode_table->apertures().find_or_add_outline(outline);
    flash->dcode = aperture;
    flash->dcode_number = aperture ? aperture->number() : 0;
    flash->update_bounds();
    holder->note_items_edited();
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
    gbr_item_flash* listed = listed_display_flag(entry);
    if (!listed) return 0;
    const layer_ptr l = layers[static_cast<size_t>(display_flag_layer)];
    if (l->sublayers.empty() || count < 1 || !listed->dcode) return 1;
    gbr_sublayer& last = *l->sublayers.back();
    // One undo step, in the order made: the flash's place taken by a copy
    // (its label and box change), the last items taken out, the aperture's
    // primitives changed.
    action_recording recording(*this);
    edit_step changes;
    gbr_item_flash* flash = flash_copy_in_step(*l, l, listed, changes);
    if (!flash) return 1;
    const size_t n = std::min(static_cast<size_t>(count), last.items.size());
    const item_list last_items(last.items.end() - static_cast<std::ptrdiff_t>(n), last.items.end());
    edit_change taken_change = taken_out_from(l, last_items);
    auto outlines = std::make_shared<aperture_outlines>();
    outlines->aperture = flash->dcode;
    outlines->before = flash->dcode->clone();
    last.set_display_shape(count, mode, text, flash);
    const bool taken = std::none_of(last_items.begin(), last_items.end(), [&](const item_ptr& item) {
        return std::find(last.items.begin(), last.items.end(), item) != last.items.end();
    });
    if (!taken) {
        // The items had no geometry and nothing changed: the flash takes
        // its place back and no step is left to undo.
        undo_step(changes, nullptr);
        return 1;
    }
    outlines->after = flash->dcode->clone();
    changes.changes.push_back(std::move(taken_change));
    edit_change shape;
    shape.op = edit_op_aperture_outline;
    shape.layer = l;
    shape.outline_change = outlines;
    changes.changes.push_back(std::move(shape));
    outlines->layers = aperture_users(*this, flash->dcode);
    flash->update_bounds();
    l->note_items_edited();
    *history.begin_step() = std::move(changes);
    return 1;
}

void pcb_work::modify_aperture_view(int32_t layer_index, int32_t index, int32_t kind, double size, double size2) {
    const gbr_layer* l = layer(layer_index);
    if (!l || !l->dcode_table || !std::isfinite(size) || !std::isfinite(size2)) return;
    gbr_dcode* aperture = l->dcode_table->apertures().at(index);
    if (!aperture) return;
    auto outlines = std::make_shared<aperture_outlines>();
    outlines->aperture = aperture;
    outlines->before = aperture->clone();
    l->dcode_table->apertures().modify_view(index, kind, size, size2);
    outlines->after = aperture->clone();
    // Every layer on the table: a shared table's flashes lie in several.
    for (const layer_ptr& other : layers) {
        if (other->dcode_table != l->dcode_table) continue;
        other->invalidate_shape_caches();
        outlines->layers.push_back(other);
    }
    edit_change c;
    c.op = edit_op_aperture_outline;
    c.layer = layers[static_cast<size_t>(layer_index)];
    c.outline_change = std::move(outlines);
    history.begin_step()->changes.push_back(std::move(c));
}

void pcb_work::change_last_items_to_pad(int32_t index, int32_t count, const char* text, int32_t& kind1,
                                        int32_t& kind2) {
    if (!layer(index) || layers[static_cast<size_t>(index)]->sublayers.empty()) return;
    const layer_ptr l = layers[static_cast<size_t>(index)];
    gbr_sublayer& last = *l->sublayers.back();
    action_recording recording(*this);
    edit_step changes;
    if (count == -1) {
        // The label of the last item, when a flash: a copy takes its place.
        if (last.items.empty() || last.items.back()->kind() != item_kind_flash) return;
        auto* flash = flash_copy_in_step(*l, l, static_cast<gbr_item_flash*>(last.items.back().get()), changes);
        if (!flash) return;
        last.last_items_to_pad(count, text, kind1, kind2);
        flash->update_bounds();
        *history.begin_step() = std::move(changes);
        return;
    }
    const size_t n = count > 0 ? std::min(static_cast<size_t>(count), last.items.size()) : 0;
    const item_list last_items(last.items.end() - static_cast<std::ptrdiff_t>(n), last.items.end());
    edit_change taken = taken_out_from(l, last_items);
    const gbr_item* before_last = last.last_item();
    last.last_items_to_pad(count, text, kind1, kind2);
    if (last.last_item() == before_last || !last.last_item()) return;
    changes.changes.push_back(std::move(taken));
    changes.changes.push_back(added_at(l, {last.items.back()}));
    l->note_items_edited();
    *history.begin_step() = std::move(changes);
}

}  // namespace dova::boardcore
