// Drawing the document: the two draw lists, per-layer draw modes, parts,
// highlighted pins, test points, marks and origins, and the fit of the
// view to the board.
#include <algorithm>
#include <array>
#include <string>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/draw_settings.h"
#include "document/work/pcb_work.h"
#include "document/work/settings.h"
#include "model/marker_symbols.h"

namespace dova::boardcore {

namespace {

// Layer kinds of the draw lists.
constexpr uint32_t kind_placement_top = 5;
constexpr uint32_t kind_placement_bottom = 6;
constexpr uint32_t kind_board_profile_material = 60;  // drawn as the board material
constexpr uint32_t kind_high_first = 500;             // work layers, drawn after the file layers

// The kind order's passes after the first (which takes every other kind).
constexpr std::array<uint32_t, 11> kind_priority{11, 21, 12, 22, 14, 24, 15, 25, 50, 5, 6};

// A layer's own draw mode (gbr_layer::extra_param): 0 keeps the current one.
constexpr int32_t layer_mode_outline = 1;
constexpr int32_t layer_mode_centreline = 2;
constexpr int32_t layer_mode_filled = 3;

constexpr uint32_t highlight_colour = 0xFFFFFFFF;  // boardpaint's selection colour

// Test-point markers below this size [in] are drawn at the fallback size.
constexpr double test_point_size_min = 1e-5;
constexpr double test_point_size_fallback = 0.03;

// The view's margin on each side of the board, as a share of its size, and
// the box shown when nothing is visible [in].
constexpr double home_margin = 0.025;
constexpr geo_rect home_empty_box{-5.0, -5.0, 5.0, 5.0};

bool is_placement(const gbr_layer& l) { return l.kind == kind_placement_top || l.kind == kind_placement_bottom; }

void set_mode(boardpaint_api::draw_handle o, int32_t mode) {
    current_draw_mode = mode;
    if (const auto set = boardpaint_entries().setDrawMode) set(o, mode);
}

// In the filled mode the board material stands in for each visible kind-60
// layer, in that layer's colours (the layers count as taken).
void take_board_material(const std::vector<layer_ptr>& layers, gbr_layer* material, std::vector<uint8_t>& taken,
                         std::vector<gbr_layer*>& out) {
    if (!material || !material->visible || current_draw_mode.load() != DRAW_FILLED) return;
    for (size_t i = 0; i < layers.size(); ++i) {
        const gbr_layer& l = *layers[i];
        if (!l.visible || l.kind != kind_board_profile_material) continue;
        taken[i] = 1;
        material->colour = l.colour;
        material->colour2 = l.colour2;
        out.push_back(material);
    }
}

// The (part index, colour) pairs' parts of the side (any side for -1);
// indices outside the parts are skipped.
void draw_paired_parts(std::vector<pcb_part>& parts, boardpaint_api::draw_handle o, std::span<const int32_t> pairs,
                       int32_t side) {
    for (size_t k = 0; k + 1 < pairs.size(); k += 2) {
        const int32_t i = pairs[k];
        if (i < 0 || static_cast<size_t>(i) >= parts.size()) continue;
        pcb_part& p = parts[static_cast<size_t>(i)];
        if (side < 0 || p.side == side) p.draw(o, static_cast<uint32_t>(pairs[k + 1]));
    }
}

}  // namespace

// Whether the layer is taken is kept beside the list (by index), not in the
// layers, so a draw never leaves marks behind.
void pcb_work::list_layers_for_draw(std::vector<gbr_layer*>& out) {
    out.clear();
    std::vector<uint8_t> taken(layers.size(), 0);
    const auto take = [&](size_t i) {
        taken[i] = 1;
        out.push_back(layers[i].get());
    };
    take_board_material(layers, fr4_layer.get(), taken, out);
    const auto open = [&](size_t i) { return layers[i]->visible && !taken[i] && !is_placement(*layers[i]); };
    const size_t current = static_cast<size_t>(cur_layer);  // outside the list when negative
    for (size_t i = 0; i < layers.size(); ++i)
        if (i != current && open(i) && layers[i]->kind < kind_high_first) take(i);
    for (size_t i = 0; i < layers.size(); ++i)
        if (i != current && open(i) && layers[i]->kind >= kind_high_first) take(i);
    if (current < layers.size() && open(current)) take(current);
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i]->visible && !taken[i] && is_placement(*layers[i])) take(i);
}

void pcb_work::list_layers_by_kind(std::vector<gbr_layer*>& out) {
    out.clear();
    std::vector<uint8_t> taken(layers.size(), 0);
    take_board_material(layers, fr4_layer.get(), taken, out);
    const auto listed = [](uint32_t kind) {
        return std::find(kind_priority.begin(), kind_priority.end(), kind) != kind_priority.end();
    };
    for (size_t pass = 0; pass <= kind_priority.size(); ++pass)
        for (size_t i = 0; i < layers.size(); ++i) {
            const gbr_layer& l = *layers[i];
            if (!l.visible || taken[i]) continue;
            if (pass == 0 ? listed(l.kind) : l.kind != kind_priority[pass - 1]) continue;
            taken[i] = 1;
            out.push_back(layers[i].get());
        }
}

void pcb_work::draw_listed(std::vector<gbr_layer*>& list, layer_callback callback) {
    for (size_t i = 0; i < list.size(); ++i) {
        gbr_layer& l = *list[i];
        const int32_t remembered = current_draw_mode.load();
        const int32_t own = l.extra_param;
        const bool own_mode = own == layer_mode_outline || own == layer_mode_centreline || own == layer_mode_filled;
        if (own_mode) set_mode(draw_obj, own == layer_mode_filled ? DRAW_FILLED : own);
        l.draw(draw_obj);
        if (callback && i + 1 < list.size()) callback();
        if (own_mode) set_mode(draw_obj, remembered);
    }
}

void pcb_work::draw_parts_and_pins() {
    if (!parts.empty())
        for (int32_t side : {0, 1}) {
            if (!(side == 0 ? show_parts_side0 : show_parts_side1)) continue;
            for (pcb_part& p : parts)
                if (p.side == side && p.package) p.draw_in_view_colours(draw_obj);
            for (int32_t i : selected_parts)
                if (i >= 0 && static_cast<size_t>(i) < parts.size() && parts[static_cast<size_t>(i)].side == side)
                    parts[static_cast<size_t>(i)].draw(draw_obj, highlight_colour);
        }
    for (int32_t i : highlighted_pins) {
        if (i < 0 || static_cast<size_t>(i) >= pin_cache.records.size()) continue;
        const part_pin_record& pin = pin_cache.records[static_cast<size_t>(i)];
        if (pin.part_index < 0 || static_cast<size_t>(pin.part_index) >= parts.size()) continue;
        parts[static_cast<size_t>(pin.part_index)].draw_pin(draw_obj, pin.pin_index);
    }
}

namespace {

void draw_selected_pads(std::vector<pcb_part>& parts, boardpaint_api::draw_handle o) {
    for (pcb_part& p : parts)
        if (p.side == 0 && p.package) p.draw_highlighted(o);
}

}  // namespace

void pcb_work::draw_layers(layer_callback callback) {
    if (!draw_obj) return;
    std::vector<gbr_layer*> list;
    list_layers_for_draw(list);
    draw_listed(list, callback);
    draw_parts_and_pins();
    draw_selected_pads(parts, draw_obj);
    draw_marks();
}

void pcb_work::draw_layers_by_kind(layer_callback callback) {
    if (!draw_obj) return;
    std::vector<gbr_layer*> list;
    list_layers_by_kind(list);
    draw_listed(list, callback);
    draw_parts_and_pins();
    draw_marks();
}

void pcb_work::redraw_all() {
    if (!draw_obj) return;
    std::vector<gbr_layer*> list;
    list_layers_for_draw(list);
    for (gbr_layer* l : list) l->draw(draw_obj);
    draw_parts_and_pins();
    draw_test_points();
    if (app_mode.load() == app_mode_main) {
        for (const layer_ptr& l : layers)
            if (l->visible && l->kind == kind_placement_top) {
                l->draw(draw_obj);
                l->draw_labels(draw_obj);
            }
        draw_selected_pads(parts, draw_obj);
    }
    draw_marks();
}

void pcb_work::draw_test_points() {
    const boardpaint_table& t = boardpaint_entries();
    if (!draw_obj || !t.setC || !t.setDrawMode || !t.drawObjFlash || !t.text_01_angleFirst) return;
    if (!show_test_points_side1 && !show_test_points_side2) return;
    for (const test_point_record& r : test_point_records) {
        if (!r.used || !((r.side == 1 && show_test_points_side1) || (r.side == 2 && show_test_points_side2)))
            continue;
        t.setC(draw_obj, r.selected == 1 ? highlight_colour : static_cast<uint32_t>(r.colour));
        t.setDrawMode(draw_obj, DRAW_OUTLINE);
        const double s = r.marker_size < test_point_size_min ? test_point_size_fallback : r.marker_size;
        // The table keeps its unit-size symbol: a scaled copy is drawn.
        const Tbase_shapeEx& symbol = marker_symbol_outline(r.marker_type);
        Tbase_shapeEx marker;
        for (int32_t i = 0; i < symbol.size(); ++i) marker.add_shape(symbol.at(i).clone());
        marker.scale_marker(s);
        marker.move_by({r.x, r.y});
        const geo_point origin{0.0, 0.0};
        for (int32_t i = 0; i < marker.size(); ++i) t.drawObjFlash(draw_obj, &marker.entry(i), &origin);
        if (show_test_point_numbers && r.number >= 0) {
            const std::string text = std::to_string(r.number);
            // Longer numbers are drawn smaller: one step per three digits.
            const int32_t q = static_cast<int32_t>((text.size() + 2) / 3);
            const geo_point at{r.x, r.y};
            t.text_01_angleFirst(draw_obj, text.c_str(), s / q, &at, r.marker_size, 0.0, program_dir.c_str(),
                                 text_style_switch.load());
        }
    }
}

void pcb_work::draw_marks() {
    const auto markorg = boardpaint_entries().markorg;
    if (!draw_obj || !markorg) return;
    for (const mark_record& m : mark_list) {
        const markorg_item item{m.name.c_str(), m.x, m.y, m.value1, m.value2, m.size};
        markorg(draw_obj, 1, &item);
    }
    // boardpaint reads one record form for both; an origin has no second
    // value and no size.
    for (const origin_record& r : origin_list) {
        const markorg_item item{r.name.c_str(), r.x, r.y, r.value1, 0, 0.0};
        markorg(draw_obj, 2, &item);
    }
}

void pcb_work::draw_parts_in_colours(std::span<const int32_t> pairs) {
    if (draw_obj) draw_paired_parts(parts, draw_obj, pairs, -1);
}

void pcb_work::draw_parts_of_shown_sides(std::span<const int32_t> pairs) {
    if (!draw_obj) return;
    if (show_parts_side0) draw_paired_parts(parts, draw_obj, pairs, 0);
    if (show_parts_side1) draw_paired_parts(parts, draw_obj, pairs, 1);
}

void pcb_work::zoom_to_extents() {
    const boardpaint_table& t = boardpaint_entries();
    if (!draw_obj || !t.clearImage || !t.setLogicRec) return;
    geo_rect box = get_extents();
    if (!(box.x1 < box.x2)) box = home_empty_box;
    const double w = box.x2 - box.x1, h = box.y2 - box.y1;
    t.clearImage(draw_obj);
    t.setLogicRec(draw_obj, box.x1 - home_margin * w, box.y1 - home_margin * h, (1 + 2 * home_margin) * w,
                  (1 + 2 * home_margin) * h);
}

}  // namespace dova::boardcore
