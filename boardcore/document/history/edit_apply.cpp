// Undo and redo of one recorded change: the items go back into or out of
// their layer, or are moved, mirrored or rotated back or again.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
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

// The items go back to their places, ascending, so that each lands where
// it stood; places past the end of a sub-layer append.
void put_at_places(const edit_change& c, draw_handle o) {
    gbr_layer& layer = *c.layer;
    for (size_t k = 0; k < c.items.size() && k < c.places.size(); ++k) {
        const item_slot s = c.places[k];
        while (layer.sublayers.size() <= static_cast<size_t>(std::max(s.sublayer, 0))) layer.add_sublayer(nullptr);
        gbr_sublayer& sub = *layer.sublayers[static_cast<size_t>(std::max(s.sublayer, 0))];
        const size_t at = std::min(static_cast<size_t>(std::max(s.index, 0)), sub.items.size());
        sub.items.insert(sub.items.begin() + static_cast<std::ptrdiff_t>(at), c.items[k]);
        sub.bounds = geo_rect_empty;
        if (o) c.items[k]->draw(o, layer.colour, layer.colour2);
    }
}

void put_back(const edit_change& c, draw_handle o) {
    if (c.places.size() == c.items.size() && !c.places.empty())
        put_at_places(c, o);
    else
        c.layer->add_items(o, c.items);
}

// Each item of from stands where its partner of to stood; selection and
// highlight lists follow.
void swap_items(const edit_change& c, draw_handle o, bool undo) {
    const auto& from = undo ? c.replacements : c.items;
    const auto& to = undo ? c.items : c.replacements;
    std::unordered_map<const gbr_item*, item_ptr> partner;
    for (size_t k = 0; k < from.size() && k < to.size(); ++k) partner.emplace(from[k].get(), to[k]);
    for (const std::unique_ptr<gbr_sublayer>& sub : c.layer->sublayers) {
        bool changed = false;
        for (item_ptr& item : sub->items) {
            auto it = partner.find(item.get());
            if (it == partner.end()) continue;
            if (o) item->draw(o, erase_colour, erase_colour);
            item = it->second;
            if (o) item->draw(o, c.layer->colour, c.layer->colour2);
            changed = true;
        }
        if (!changed) continue;
        for (auto* list : {&sub->selected, &sub->highlighted})
            for (gbr_item*& p : *list)
                if (auto it = partner.find(p); it != partner.end()) p = it->second.get();
        sub->bounds = geo_rect_empty;
    }
}

void stash_apertures(const edit_change& c, bool undo) {
    aperture_stash& s = *c.apertures;
    if (!s.list) return;
    if (undo) {
        if (s.list->size() != s.first + s.count || !s.held.empty()) return;
        s.held = s.list->take_tail(s.first);
    } else {
        if (s.list->size() != s.first || s.held.empty()) return;
        s.list->restore_tail(s.held);
    }
}

// Undo puts the layer back where it stood, redo takes it out again; a list
// that no longer matches what the change saw is left alone.
void restore_or_remove_layer(const edit_change& c, bool undo) {
    layer_removal& r = *c.removal;
    if (!r.layers || r.index < 0) return;
    std::vector<std::shared_ptr<gbr_layer>>& layers = *r.layers;
    const auto at = static_cast<size_t>(r.index);
    if (undo) {
        if (at > layers.size() || std::find(layers.begin(), layers.end(), c.layer) != layers.end()) return;
        layers.insert(layers.begin() + r.index, c.layer);
    } else {
        if (at >= layers.size() || layers[at] != c.layer) return;
        layers.erase(layers.begin() + r.index);
    }
    if (r.after) r.after();
}

void apply(const edit_change& c, draw_handle o, bool undo) {
    if (c.op == edit_op_apertures_added) {
        if (c.apertures) stash_apertures(c, undo);
        return;
    }
    if (c.op == edit_op_aperture_outline) {
        if (c.outline_change && c.layer) {
            const aperture_outlines& a = *c.outline_change;
            if (const gbr_dcode* from = (undo ? a.before : a.after).get(); a.aperture && from) {
                dcode_primitive_list copies;
                for (const auto& p : from->primitives()) copies.emplace_back(p.clone(), p.exposure);
                a.aperture->set_primitives(std::move(copies));
                a.aperture->set_name(from->name());
                c.layer->invalidate_shape_caches();
                for (const std::shared_ptr<gbr_layer>& user : a.layers)
                    if (user && user != c.layer) user->invalidate_shape_caches();
            }
        }
        return;
    }
    if (!c.layer) return;
    if (c.op == edit_op_layer_removed) {
        if (c.removal) restore_or_remove_layer(c, undo);
        return;
    }
    if (c.op == edit_op_sublayers_added) {
        std::vector<std::unique_ptr<gbr_sublayer>>& subs = c.layer->sublayers;
        const size_t first = static_cast<size_t>(c.d[0]);
        if (undo) {
            while (subs.size() > first && subs.back()->items.empty()) subs.pop_back();
        } else {
            while (subs.size() >= first && subs.size() < first + c.sublayer_names.size())
                c.layer->add_sublayer(c.sublayer_names[subs.size() - first].c_str());
        }
        c.layer->note_items_edited();
        return;
    }
    if (c.exchanges()) {
        swap_items(c, o, undo);
        c.layer->note_items_edited();
        return;
    }
    switch (c.op) {
    case edit_op_taken_out:
        if (undo)
            put_back(c, o);
        else
            c.layer->remove_items(o, c.items);
        break;
    case edit_op_added:
        if (undo)
            c.layer->remove_items(o, c.items);
        else
            put_back(c, o);
        break;
    case edit_op_replaced:
        swap_items(c, o, undo);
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
    c.layer->note_items_edited();
}

}  // namespace

namespace {

// The items in the order of their places in the layer, with those places;
// no places when some item is not in the layer.
edit_change placed(int32_t op, std::shared_ptr<gbr_layer> layer, edit_change::item_vector items) {
    edit_change c;
    c.op = op;
    c.layer = std::move(layer);
    c.items = std::move(items);
    if (!c.layer || c.items.empty()) return c;
    std::unordered_set<const gbr_item*> wanted;
    wanted.reserve(c.items.size());
    for (const item_ptr& item : c.items) wanted.insert(item.get());
    if (wanted.size() != c.items.size()) return c;
    // Walking the layer meets the items in the order of their places:
    // nothing to sort (a sort asking a table of places for every
    // comparison slowed large edits down more than their size).
    edit_change::item_vector sorted;
    std::vector<item_slot> places;
    sorted.reserve(c.items.size());
    places.reserve(c.items.size());
    for (size_t s = 0; s < c.layer->sublayers.size() && !wanted.empty(); ++s) {
        const item_list& list = c.layer->sublayers[s]->items;
        for (size_t i = 0; i < list.size() && !wanted.empty(); ++i) {
            if (!wanted.erase(list[i].get())) continue;
            sorted.push_back(list[i]);
            places.push_back({static_cast<int32_t>(s), static_cast<int32_t>(i)});
        }
    }
    if (!wanted.empty()) return c;
    c.places = std::move(places);
    c.items = std::move(sorted);
    return c;
}

}  // namespace

edit_change taken_out_from(std::shared_ptr<gbr_layer> layer, edit_change::item_vector items) {
    return placed(edit_op_taken_out, std::move(layer), std::move(items));
}

edit_change added_at(std::shared_ptr<gbr_layer> layer, edit_change::item_vector items) {
    return placed(edit_op_added, std::move(layer), std::move(items));
}

void undo_change(const edit_change& change, draw_handle o) { apply(change, o, true); }

void redo_change(const edit_change& change, draw_handle o) { apply(change, o, false); }

}  // namespace dova::boardcore
