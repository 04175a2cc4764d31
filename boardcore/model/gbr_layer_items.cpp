// Items in and out of a layer: undo and redo, and the error items of
// traces stroked with apertures that are no plain pad shape.
#include "document/settings.h"
#include "model/gbr_dcode.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"

namespace dova::boardcore {

void gbr_layer::add_items(draw_handle o, const item_list& added) {
    gbr_sublayer& sub = first_sublayer();
    sub.selected.clear();
    sub.items.reserve(sub.items.size() + added.size());
    for (const item_ptr& item : added) {
        if (!item) continue;
        sub.items.push_back(item);
        if (o) item->draw(o, colour, colour2);
    }
    sub.bounds = geo_rect_empty;
}

void gbr_layer::remove_items(draw_handle o, const std::vector<gbr_item*>& removed) {
    if (sublayers.empty() || removed.empty()) return;
    for (const std::unique_ptr<gbr_sublayer>& sub : sublayers)
        for (const item_ptr& item : sub->items) item->mark = 0;
    for (gbr_item* item : removed) {
        if (!item) continue;
        item->mark = 1;
        if (o) item->draw(o, erase_colour, erase_colour);
    }
    const auto marked = [](const gbr_item* item) { return item->mark == 1; };
    for (const std::unique_ptr<gbr_sublayer>& sub : sublayers) {
        std::erase_if(sub->items, [&](const item_ptr& item) { return marked(item.get()); });
        std::erase_if(sub->selected, marked);
        std::erase_if(sub->highlighted, marked);
        sub->bounds = geo_rect_empty;
    }
}

void gbr_layer::collect_undefined_aperture_items(item_list& out) const {
    std::vector<geo_point> points;
    for (const std::unique_ptr<gbr_sublayer>& sub : sublayers) {
        for (const item_ptr& item : sub->items) {
            if (item->kind() != item_kind_trace || !item->dcode || item->dcode->is_standard) continue;
            const auto& trace = static_cast<const gbr_item_trace&>(*item);
            item_ptr copy = trace.clone();
            copy->polarity = polarity_dark;
            out.push_back(std::move(copy));
            points.clear();
            trace.shape.get_path_points(points);
            for (const geo_point& p : points) {
                auto flash = std::make_shared<gbr_item_flash>(polarity_dark, trace.dcode, trace.dcode_number, p, 0.0);
                flash->update_bounds();
                out.push_back(std::move(flash));
            }
        }
    }
}

}  // namespace dova::boardcore
