/*
 * Draws flashes on the board, inspection and marker views and hands their shapes and label boxes
 * to other consumers. The aperture is reached through dcode at the flash's position and angle.
 * Board labels pass through prepare_label, which caches the strokes that draw_label and
 * collect_draw_shapes then read. That step also widens bounds, so drawing changes the item;
 * emit_label has them recomputed through update_bounds.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "geometry/plane.h"
#include "model/gbr_dcode.h"
#include "model/gbr_item_flash.h"

namespace dova::boardcore {

namespace {

// The aperture is drawn turned only above this angle [degrees]; below it a
// turn moves no pixel of a usual pad.
constexpr double draw_turn_above_deg = 0.001;
// Positions are turned only above this angle [degrees].
constexpr double position_turn_above_deg = 1e-5;
// The special flashes of the main program drawn as outline paths only.
constexpr int32_t outline_only_tag = -3;
// Inspection-view colours of grouped flashes.
constexpr uint32_t group_dark_colour = 255;
constexpr uint32_t group_clear_colour = 0;
// Marker view: label colour and the styles that always write the label, unturned.
constexpr uint32_t marker_label_colour = 0xff0000;
constexpr int32_t marker_style_plain_a = 2;
constexpr int32_t marker_style_plain_b = 3;
// Host label boxes: half-height of a label line per unit of label size.
constexpr double label_box_height_factor = 1.25 * 0.62;

bool is_attribute(const std::string& label) { return label.find(label_attribute_mark) != std::string::npos; }

}  // namespace

bool gbr_item_flash::prepare_label() {
    if (!labels_ || labels_->label.empty() || is_attribute(labels_->label)) return false;
    label_data& l = *labels_;
    const double size = flash_label_size.load();
    // Old strokes go at once, so without an outliner a changed size or angle shows no label rather
    // than an outdated one.
    if (size != l.size_used || angle != l.angle_used) {
        l.rendered = false;
        l.strokes.clear();
        l.outline.clear();
        l.size_used = size;
        l.angle_used = angle;
    }
    // Without an outliner nothing is rendered; a later outliner renders then.
    if (!l.rendered && text_outline_callback.load()) {
        l.box = geo_rect_empty;
        // The strokes are made around the origin with the angle already in them. The position is
        // added only at drawing, so a change of pos alone needs no new strokes.
        text_to_strokes(l.box, l.label, {0.0, 0.0}, angle, size, true, l.strokes, false);
        for (const stroke_polyline& s : l.strokes)
            if (s.size() >= 2) l.outline.add_polyline(s.data(), static_cast<int32_t>(s.size()), 0.0);
        // Set even when no stroke came out, so such a label is not rendered again at every draw.
        l.rendered = true;
    }
    if (l.outline.size() == 0) return false;
    // The label's box joins the item's box: the aperture stays where it is.
    unite_box(bounds, {l.box.x1 + pos.x, l.box.y1 + pos.y, l.box.x2 + pos.x, l.box.y2 + pos.y});
    return true;
}

void gbr_item_flash::draw_label(draw_handle o, double, uint32_t colour) {
    if (!prepare_label()) return;
    const boardpaint_table& t = boardpaint_entries();
    if (!t.setC || !t.drawObjFlash) return;
    t.setC(o, colour);
    for (int32_t i = 0; i < labels_->outline.size(); ++i) t.drawObjFlash(o, &labels_->outline.entry(i), &pos);
}

void gbr_item_flash::collect_draw_shapes(std::vector<ints_item>& out) {
    if (dcode) dcode->collect_draw_shapes(out, pos, angle);
    if (!prepare_label()) return;
    // The records point into the cached outline, so they hold only until the label is rendered
    // again or the flash is destroyed.
    for (int32_t i = 0; i < labels_->outline.size(); ++i) out.push_back(ints_item{&labels_->outline.entry(i), pos, 1});
}

draw_records_taken gbr_item_flash::collect_draw_shapes_apart(std::vector<ints_item>& out) {
    // An attribute label counts here too, although it draws nothing; out is then left untouched.
    if (labels_ && !labels_->label.empty()) return draw_records_taken::none;
    if (!dcode) return draw_records_taken::all;
    if (!gbr_dcode::draws_turned(angle)) {
        dcode->collect_draw_shapes(out, pos, angle);
        return draw_records_taken::all;
    }
    // One record per outline shape, as the turned entry holds.
    out.insert(out.end(), static_cast<size_t>(dcode->outline().size()), ints_item{nullptr, pos, 1});
    // These records have a null shape and only the position; the return value tells them from the
    // finished ones of the unturned case.
    return draw_records_taken::aperture_cache;
}

void gbr_item_flash::draw(draw_handle o, uint32_t colour, uint32_t label_colour) {
    const boardpaint_table& t = boardpaint_entries();
    if (!t.setC || !t.drawObjFlash) return;
    const int32_t mode = app_mode.load();
    // This path returns before draw_label, so such a flash shows no label in the main mode.
    if (mode == app_mode_main && tag == outline_only_tag) {
        if (dcode) dcode->draw_outline_path(o, pos, angle, colour);
        return;
    }
    if (dcode) {
        uint32_t c = item_draw_colour(polarity, current_draw_mode.load(), colour);
        if (mode == app_mode_inspection && group_value != 0)
            c = polarity == polarity_clear ? group_clear_colour : group_dark_colour;
        t.setC(o, c);
        if (contour_aperture) {
            // Turned first, then mirrored across the y axis.
            const Tbase_shapeEx& outline = dcode->outline();
            Tbase_shapeEx copy;
            for (int32_t i = 0; i < outline.size(); ++i) {
                const auto& tags = outline.tags();
                // The tag is set before its shape is added, so that the copy keeps the tag of each
                // shape. A tag list shorter than the outline falls back on the current tag.
                copy.set_current_tag(static_cast<size_t>(i) < tags.size() ? tags[static_cast<size_t>(i)]
                                                                          : outline.current_tag());
                copy.add_shape(outline.at(i).clone());
            }
            copy.set_current_tag(outline.current_tag());
            // The two steps cannot be swapped. With a counterclockwise turn of 90 degrees, (1, 0)
            // goes to (0, 1) and the mirror leaves it there; mirrored first, it would end at (0,
            // -1).
            copy.rotate_as_copies(angle);
            copy.mirror_x();
            for (int32_t i = 0; i < copy.size(); ++i) t.drawObjFlash(o, &copy.entry(i), &pos);
        } else if (std::fabs(angle) > draw_turn_above_deg) {
            dcode->draw_at_angle(o, pos, angle);
        } else {
            dcode->draw_at(o, pos);
        }
    }
    draw_label(o, 0.0, label_colour);
}

void gbr_item_flash::draw_flash_part(draw_handle o, uint32_t colour, uint32_t label_colour) {
    draw(o, colour, label_colour);
}

void gbr_item_flash::draw_moved(draw_handle o, uint32_t colour, uint32_t, double a, geo_point offset) {
    const boardpaint_table& t = boardpaint_entries();
    if (!t.setC) return;
    t.setC(o, colour);
    geo_point at = pos;
    // The position turns about the origin, and the offset is added unturned. With a
    // counterclockwise a of 90, position (1, 0), offset (5, 0) and own angle 30, the aperture is
    // drawn at (5, 1), turned by 120.
    if (std::fabs(a) > position_turn_above_deg) rotate_points(&at, 1, a);
    at = {at.x + offset.x, at.y + offset.y};
    if (dcode) dcode->draw_at_angle(o, at, a + angle);
}

void gbr_item_flash::draw_outline_polygon(draw_handle o, uint32_t colour) {
    if (dcode) dcode->draw_outline_path(o, pos, angle, colour);
}

void gbr_item_flash::draw_marker(draw_handle o, double, double) {
    // Unlike in draw, a flash without an aperture shows no label here either.
    if (!dcode) return;
    if (std::fabs(angle) > draw_turn_above_deg)
        dcode->draw_marker_rotated(o, pos, angle);
    else
        dcode->draw_marker(o, pos);
    const boardpaint_table& t = boardpaint_entries();
    if (!t.setC || !t.text_01_angleFirst) return;
    // The unsigned cast makes the shift fill with zeros: 0x00020005 gives style 2, and a negative
    // xy_flags gives a style of at most 65535, never a negative one.
    const int32_t style = static_cast<int32_t>(static_cast<uint32_t>(xy_flags) >> 16);
    const bool plain = style == marker_style_plain_a || style == marker_style_plain_b;
    const std::string& text = label();
    if (!plain && text.empty()) return;
    // The marker view shows at most its limit of a label kept whole.
    const std::string shown = text.substr(0, std::min(text.size(), marker_label_max_bytes));
    const double size = marker_text_size.load();
    t.setC(o, marker_label_colour);
    // The length passed allows one size per byte shown plus one more: 4 bytes at 0.05 give 0.25.
    t.text_01_angleFirst(o, shown.c_str(), size, &pos, static_cast<double>(shown.size() + 1) * size,
                         plain ? 0.0 : angle, program_dir.c_str(), 0);
}

void gbr_item_flash::emit_label() {
    const std::string& text = label();
    if (text.empty() || is_attribute(text)) return;
    // Read once into a local, so that the pointer tested is the one called even if the host
    // changes the callback meanwhile.
    const flash_label_fn receiver = flash_label_callback.load();
    if (!receiver) return;
    update_bounds();
    const double size = flash_label_size.load();
    // Half extents: 10 bytes at size 0.02 give w = 0.1 and h = 0.0155, a box of 0.2 by 0.031. The
    // box is not turned; the receiver gets the angle apart.
    const double w = static_cast<double>(text.size()) * size * 0.5;
    const double h = size * label_box_height_factor;
    receiver(pos.x - w, pos.y - h, pos.x + w, pos.y + h, text.c_str(), angle);
}

namespace {

// One aperture outline shape as the host shows it.
void display_points(const shape_value& s, std::vector<geo_point>& out, int32_t& count) {
    if (const auto* c = s.payload_as<shape_circle>()) {
        out = {{c->diameter, c->diameter}, {c->cx, c->cy}};
        count = -1;
        return;
    }
    s.get_outline_points(out);
    count = static_cast<int32_t>(out.size());
}

}  // namespace

void flash_display_shapes(const gbr_item_flash& flash, const geo_point*& first, int32_t& first_count,
                          const geo_point*& second, int32_t& second_count) {
    thread_local std::vector<geo_point> first_points;
    thread_local std::vector<geo_point> second_points;
    first_points.clear();
    second_points.clear();
    first = nullptr;
    second = nullptr;
    // The counts are not written on this path, so a caller must go by the null pointers or preset
    // its counts.
    if (!flash.dcode) return;
    const Tbase_shapeEx& outline = flash.dcode->outline();
    if (outline.size() >= 1) display_points(outline.at(0), first_points, first_count);
    if (outline.size() >= 2) display_points(outline.at(1), second_points, second_count);
    if (!first_points.empty()) first = first_points.data();
    if (!second_points.empty()) second = second_points.data();
}

}  // namespace dova::boardcore
