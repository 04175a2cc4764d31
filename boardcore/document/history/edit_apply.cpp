// Undo and redo of one recorded change: the items go back into or out of
// their layer, or are moved, mirrored or rotated back or again.
#include <memory>
#include <vector>

#include "document/history/edit_history.h"
#include "model/gbr_dcode.h"
#include "model/gbr_dcode_list.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_text.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"

namespace dova::boardcore {

namespace {

using draw_handle = boardpaint_api::draw_handle;

// Mirror twin directions (model/gbr_dcode_list.h) of ops 51 and 52.
constexpr int32_t twin_direction_y_negated = 0;
constexpr int32_t twin_direction_x_negated = 1;

void draw_all(draw_handle o, const edit_change::item_vector& items, uint32_t colour) {
    if (!o) return;
    for (const item_ptr& item : items)
        if (item) item->draw(o, colour, colour);
}

// The layer's sub-layer boxes are cached; items that moved leave them stale.
void forget_boxes(gbr_layer& layer) {
    for (const std::unique_ptr<gbr_sublayer>& sub : layer.sublayers) sub->bounds = geo_rect_empty;
}

void move_items(const edit_change& c, draw_handle o, geo_point offset) {
    gbr_layer& layer = *c.layer;
    if (o) layer.erase(o);
    draw_all(o, c.items, erase_colour);
    for (const item_ptr& item : c.items) {
        if (!item) continue;
        item->move(offset);
        item->update_bounds();
    }
    forget_boxes(layer);
    draw_all(o, c.items, selection_colour);
    if (o) layer.draw(o);
}

void rotate_items(const edit_change& c, draw_handle o, double angle) {
    const geo_point centre{c.x(), c.y()};
    draw_all(o, c.items, erase_colour);
    for (const item_ptr& item : c.items) {
        if (!item) continue;
        item->move({-centre.x, -centre.y});
        item->rotate(angle);
        item->move(centre);
        item->update_bounds();
    }
    forget_boxes(*c.layer);
    draw_all(o, c.items, selection_colour);
}

// A flash goes to its aperture's twin for the axis, made when missing, so
// that the pad keeps an aperture whatever happened to the table since the
// mirror was recorded. Without a table only an existing twin can be used.
void mirror_one_flash(gbr_item_flash& flash, gbr_dcode_table* table, geo_point centre, int32_t direction) {
    if (table) {
        mirror_flash(flash, table->apertures(), centre, direction);
        return;
    }
    const int32_t twin_index = mirror_negates_x(direction) ? mirror_twin_x_negated : mirror_twin_y_negated;
    if (flash.dcode && flash.dcode->mirror_twins[twin_index]) {
        flash.dcode = flash.dcode->mirror_twins[twin_index];
        flash.dcode_number = flash.dcode->number();
    }
    flash.pos = mirrored_point(flash.pos, centre, direction);
    flash.angle = mirrored_angle(flash.angle);
    flash.update_bounds();
}

void mirror_items(const edit_change& c, draw_handle o) {
    const bool negate_x = c.op == edit_op_mirrored_x;
    const int32_t direction = negate_x ? twin_direction_x_negated : twin_direction_y_negated;
    const geo_point centre{c.x(), c.y()};
    draw_all(o, c.items, erase_colour);
    for (const item_ptr& item : c.items) {
        if (!item) continue;
        if (auto* trace = dynamic_cast<gbr_item_trace*>(item.get())) {
            trace->shape.move_by({-centre.x, -centre.y});
            negate_x ? trace->shape.mirror_x() : trace->shape.mirror_y();
            trace->shape.move_by(centre);
        } else if (auto* flash = dynamic_cast<gbr_item_flash*>(item.get())) {
            mirror_one_flash(*flash, c.layer->dcode_table, centre, direction);
        } else if (auto* text = dynamic_cast<gbr_item_text*>(item.get())) {
            // The insertion point is mirrored, so that mirroring twice gives
            // the text back where it was (a text need not be centred on it).
            text->pos = mirrored_point(text->pos, centre, direction);
            text->angle = mirrored_angle(text->angle);
        }
        item->update_bounds();
    }
    forget_boxes(*c.layer);
    draw_all(o, c.items, selection_colour);
}

void apply(const edit_change& c, draw_handle o, bool undo) {
    if (!c.layer) return;
    switch (c.op) {
    case edit_op_taken_out:
        if (undo)
            c.layer->add_items(o, c.items);
        else
            c.layer->remove_items(o, c.items);
        break;
    case edit_op_added:
        if (undo)
            c.layer->remove_items(o, c.items);
        else
            c.layer->add_items(o, c.items);
        break;
    case edit_op_moved:
        move_items(c, o, undo ? geo_point{-c.x(), -c.y()} : geo_point{c.x(), c.y()});
        break;
    case edit_op_mirrored_x:
    case edit_op_mirrored_y:
        mirror_items(c, o);
        break;
    case edit_op_rotated:
        rotate_items(c, o, undo ? -c.angle() : c.angle());
        break;
    default:
        break;
    }
}

}  // namespace

void undo_change(const edit_change& change, draw_handle o) { apply(change, o, true); }

void redo_change(const edit_change& change, draw_handle o) { apply(change, o, false); }

}  // namespace dova::boardcore
