// Items brought into a layer as copies whose apertures live in the layer's
// own table, the pad made from an outline, and the snap-point search.
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_layer.h"
#include "model/sublayer_edit_p.h"

namespace dova::boardcore {

namespace {

// Copies of the wanted items of the list, in list order; items the table
// cannot take (an aperture, no table) are left out.
template <class Wanted>
item_list copies_for_table(std::span<gbr_item* const> list, gbr_dcode_table* table, Wanted wanted) {
    item_list copies;
    for (const gbr_item* item : list) {
        if (!item || !wanted(*item)) continue;
        if (item_ptr copy = clone_for_table(*item, table)) copies.push_back(std::move(copy));
    }
    return copies;
}

}  // namespace

void gbr_layer::add_flash_copies(std::span<gbr_item* const> list) {
    const item_list copies =
        copies_for_table(list, dcode_table, [](const gbr_item& item) { return item.kind() == item_kind_flash; });
    first_sublayer().add_items(copies);
}

void gbr_layer::add_item_copies(std::span<gbr_item* const> list, item_list& copies) {
    copies = copies_for_table(list, dcode_table, [](const gbr_item&) { return true; });
    first_sublayer().add_items(copies);
}

void gbr_layer::add_pad_from_outline(Tbase_shapeEx outline, draw_handle o, std::span<const geo_point> offsets) {
    geo_rect box;
    outline.get_bounds(box);
    // No aperture can be made without a table, nor placed for an outline
    // without extent.
    if (!dcode_table || !(box.x1 <= box.x2 && box.y1 <= box.y2)) return;
    const geo_point c{(box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2};
    outline.move_by({-c.x, -c.y});
    outline.expand_rect_pen_strokes();
    gbr_dcode* aperture = dcode_table->apertures().find_or_add_outline(outline);
    if (!aperture) return;

    // Offsets are template position minus copy position, so each copy's
    // pad sits at c - offset.
    item_list flashes;
    flashes.reserve(offsets.size() + 1);
    const auto add_at = [&](geo_point at) {
        auto flash = std::make_shared<gbr_item_flash>(polarity_dark, aperture, aperture->number(), at, 0.0);
        flash->update_bounds();
        flashes.push_back(std::move(flash));
    };
    add_at(c);
    for (const geo_point& offset : offsets) add_at({c.x - offset.x, c.y - offset.y});
    gbr_sublayer& sub = first_sublayer();
    sub.add_items(flashes);
    if (o)
        for (const item_ptr& flash : flashes) flash->draw(o, colour, colour2);
}

namespace {

using snap_search = bool (gbr_item::*)(geo_point, geo_point&, double&, double) const;

double find_snap(const gbr_layer& layer, geo_point p, double r, geo_point& out, snap_search search) {
    double best = r;
    out = p;
    // The items narrow one running distance; a candidate counts only when
    // it beats the best so far.
    double running = r;
    for (const auto& sub : layer.sublayers) {
        for (const item_ptr& item : sub->items) {
            const geo_rect& b = item->bounds;
            if (!(p.x >= b.x1 - r && p.x <= b.x2 + r && p.y >= b.y1 - r && p.y <= b.y2 + r)) continue;
            geo_point candidate = p;
            ((*item).*search)(p, candidate, running, r);
            if (running < best) {
                best = running;
                out = candidate;
            }
        }
    }
    return best;
}

}  // namespace

double gbr_layer::find_snap_point(geo_point p, double r, geo_point& out) const {
    return find_snap(*this, p, r, out, &gbr_item::nearest_snap_point);
}

double gbr_layer::find_snap_point2(geo_point p, double r, geo_point& out) const {
    return find_snap(*this, p, r, out, &gbr_item::nearest_snap_point2);
}

}  // namespace dova::boardcore
