// Items in and out of a layer: undo and redo, and the error items of
// traces stroked with apertures that are no plain pad shape.
#include "model/gbr_dcode.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"

namespace dova::boardcore {

// Whichever sub-layer an item came from, it goes back into the first one.
void gbr_layer::add_items(draw_handle o, std::span<const item_ptr> added) {
    first_sublayer().add_items_drawn(o, added, colour, colour2);
}

// The caller does not say which sub-layer holds an item, so the whole list is offered to each of
// them.
void gbr_layer::remove_items(draw_handle o, std::span<const item_ptr> removed) {
    for (const std::unique_ptr<gbr_sublayer>& sub : sublayers) sub->remove_items(o, removed);
}

// Each matching trace gives a dark copy of itself plus one dark flash per path point, so a path
// that yields 3 points adds 4 entries to out. The layer's own items are left as they are.
void gbr_layer::collect_undefined_aperture_items(item_list& out) const {
    std::vector<geo_point> points;
    for (const std::unique_ptr<gbr_sublayer>& sub : sublayers) {
        for (const item_ptr& item : sub->items) {
            // The null test must stay ahead of is_standard, because traces without an aperture
            // have a null dcode.
            if (item->kind() != item_kind_trace || !item->dcode || item->dcode->is_standard) continue;
            const auto& trace = static_cast<const gbr_item_trace&>(*item);
            item_ptr copy = trace.clone();
            copy->polarity = polarity_dark;
            out.push_back(std::move(copy));
            points.clear();
            trace.shape.get_path_points(points);
            for (const geo_point& p : points) {
                auto flash = std::make_shared<gbr_item_flash>(polarity_dark, trace.dcode, trace.dcode_number, p, 0.0);
                // These flashes bypass the sub-layer's append, which would otherwise compute their
                // bounds.
                flash->update_bounds();
                out.push_back(std::move(flash));
            }
        }
    }
}

}  // namespace dova::boardcore
