// Transforms of a layer's selection: move, copy, copy to placements,
// mirror, rotate and array copies. They change items in place or add new
// ones and hand the affected items to the caller, who records them in the
// edit history; nothing is recorded here.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "model/gbr_dcode_table.h"
#include "model/gbr_item_text.h"
#include "model/gbr_layer.h"
#include "model/item_shapes.h"
#include "model/shape_traces.h"
#include "model/sublayer_edit_p.h"

namespace dova::boardcore {

namespace {

// New copies are drawn in white until the next full draw.
constexpr uint32_t new_copy_colour = 0xFFFFFF;
// Placements turned by no more than this [deg] are not turned: the kernel
// would keep the coordinates anyway but make rectangles into polygons.
constexpr double placement_unturned_deg = 1e-5;

bool finite_values(std::initializer_list<double> values) {
    for (const double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Batched as a layer draw is: a whole board moved at once costs two draws.
void draw_all(gbr_layer::draw_handle o, std::span<const item_ptr> items, uint32_t colour) {
    if (!o) return;
    std::vector<gbr_item*> raw(items.size());
    for (size_t i = 0; i < items.size(); ++i) raw[i] = items[i].get();
    draw_items_batched(o, raw, colour, colour);
}

int32_t hand_out(const item_list& items, item_list& out) {
    out.insert(out.end(), items.begin(), items.end());
    return static_cast<int32_t>(items.size());
}

}  // namespace

item_list gbr_layer::selected_item_list() {
    item_list chosen;
    for (const auto& sub : sublayers) {
        for (const item_ptr& item : sub->items) item->mark = 0;
        for (gbr_item* item : sub->selected) item->mark = 1;
        for (const item_ptr& item : sub->items)
            if (item->mark == 1) chosen.push_back(item);
    }
    return chosen;
}

void gbr_layer::draw_marked_items(draw_handle o, uint32_t colour) {
    if (!o) return;
    // Kept records serve when every sub-layer with marked items has all of
    // them marked and would be drawn from records: the picture is the
    // list's, drawn in one colour whatever the order.
    bool whole = true;
    size_t marked = 0;
    std::vector<gbr_sublayer*> with_marks;
    for (const auto& sub : sublayers) {
        size_t n = 0;
        for (const item_ptr& item : sub->items) n += item->selected_mark == 1 ? 1 : 0;
        if (n == 0) continue;
        marked += n;
        with_marks.push_back(sub.get());
        if (n != sub->items.size() || !draws_batched(o, n)) whole = false;
    }
    if (marked == 0) return;
    if (whole) {
        for (gbr_sublayer* sub : with_marks) sub->draw_all_in(o, colour);
        return;
    }
    std::vector<gbr_item*> items;
    items.reserve(marked);
    for (const auto& sub : sublayers)
        for (const item_ptr& item : sub->items)
            if (item->selected_mark == 1) items.push_back(item.get());
    draw_items_batched(o, items, colour, colour);
}

int32_t gbr_layer::move_selected(draw_handle o, geo_point offset, item_list& out) {
    if (!finite_values({offset.x, offset.y})) return 0;
    refresh_selection_marks();
    const item_list items = selected_item_list();
    draw_all(o, items, erase_colour);
    move_items(offset, items);
    draw_all(o, items, selection_colour);
    return hand_out(items, out);
}

void gbr_layer::move_items(geo_point offset, std::span<const item_ptr> items) {
    // An item's move takes its new bounds itself.
    for (const item_ptr& item : items) item->move(offset);
}

int32_t gbr_layer::copy_selected(draw_handle o, geo_point offset, item_list& out) {
    if (!finite_values({offset.x, offset.y})) return 0;
    refresh_selection_marks();
    const item_list sources = selected_item_list();
    deselect_and_redraw(o);
    item_list copies;
    for (const item_ptr& item : sources)
        if (item_ptr copy = clone_for_table(*item, dcode_table)) copies.push_back(std::move(copy));
    if (sublayers.empty()) add_sublayer(nullptr);
    sublayers.back()->add_items_selected(copies);
    for (const item_ptr& copy : copies) {
        copy->move(offset);
        copy->update_bounds();
    }
    draw_all(o, copies, new_copy_colour);
    return hand_out(copies, out);
}

int32_t gbr_layer::copy_selected_to_placements(std::span<const copy_placement> placements, item_list& out) {
    if (placements.size() < 2 || sublayers.empty()) return 0;
    for (const copy_placement& p : placements)
        if (!finite_values({p.x, p.y, p.angle})) return 0;
    std::vector<gbr_item*> chosen;
    collect_selected_items(chosen);
    if (chosen.empty()) return 0;
    const copy_placement& first = placements.front();
    item_list made;
    for (const copy_placement& target : placements.subspan(1)) {
        Tbase_shapeEx outline;
        items_to_shapes(std::span<gbr_item* const>(chosen), outline);
        outline.remove_empty();  // texts have no outline
        outline.move_by({-first.x, -first.y});
        if (std::fabs(target.angle) > placement_unturned_deg)
            for (int32_t k = 0; k < outline.size(); ++k) outline.at(k).rotate(-target.angle);
        outline.move_by({target.x, target.y});
        take_shapes_as_traces(outline, made);
    }
    first_sublayer().add_items(made);
    return hand_out(made, out);
}

int32_t gbr_layer::mirror_selected(draw_handle o, geo_point centre, int32_t direction, item_list& out) {
    if (!finite_values({centre.x, centre.y}) || !dcode_table) return 0;
    refresh_selection_marks();
    const item_list items = selected_item_list();
    draw_all(o, items, erase_colour);
    mirror_items(centre, direction, items);
    draw_all(o, items, selection_colour);
    return hand_out(items, out);
}

void gbr_layer::mirror_items(geo_point centre, int32_t direction, std::span<const item_ptr> items) {
    if (!dcode_table) return;
    dcode_table->mirror_items(centre, direction, items);
    // Texts stay readable: the insertion point moves to its mirror image
    // and the angle is mirrored as a flash's. The insertion point, not the
    // centre of the box, so that a text whose box was widened by drawing
    // comes back to where it was when mirrored again.
    for (const item_ptr& item : items) {
        auto* text = dynamic_cast<gbr_item_text*>(item.get());
        if (!text) continue;
        text->pos = mirrored_point(text->pos, centre, direction);
        text->angle = mirrored_angle(text->angle);
        text->update_bounds();
    }
}

int32_t gbr_layer::rotate_selected(draw_handle o, geo_point centre, double angle, item_list& out) {
    if (!finite_values({centre.x, centre.y, angle})) return 0;
    refresh_selection_marks();
    const item_list items = selected_item_list();
    draw_all(o, items, erase_colour);
    rotate_items(centre, angle, items);
    draw_all(o, items, selection_colour);
    return hand_out(items, out);
}

void gbr_layer::rotate_items(geo_point centre, double angle, std::span<const item_ptr> items) {
    for (const item_ptr& item : items) {
        item->move({-centre.x, -centre.y});
        item->rotate(angle);
        item->move(centre);
        item->update_bounds();
    }
}

int32_t gbr_layer::array_copy_selected(int32_t type, double p, double q, double c, double d, item_list& out) {
    if (!finite_values({p, q, c, d})) return 0;
    refresh_selection_marks();
    for (const auto& sub : sublayers) sub->array_copy_selected(type, p, q, c, d, out);
    return static_cast<int32_t>(sublayers.size());
}

}  // namespace dova::boardcore
