#include <cmath>

#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"

namespace dova::boardcore {

namespace {
// Flashes turned by this much or less [deg] count as unturned and keep
// their angle when mirrored.
constexpr double mirror_unturned_deg = 1.0;
// Mirrored angles are brought into [-mirror_unturned_deg, 360 + it].
constexpr double full_turn_deg = 360.0;
}  // namespace

double mirrored_angle(double angle) {
    if (!std::isfinite(angle)) return angle;
    if (std::fabs(angle) > mirror_unturned_deg) angle = -angle;
    // Whole turns first, so that a huge angle takes no endless steps; fmod
    // is exact, and angles of up to ten turns keep the plain stepping.
    if (std::fabs(angle) > 10 * full_turn_deg) angle = std::fmod(angle, full_turn_deg);
    while (angle < -mirror_unturned_deg) angle += full_turn_deg;
    while (angle > full_turn_deg + mirror_unturned_deg) angle -= full_turn_deg;
    return angle;
}

geo_point mirrored_point(geo_point p, geo_point centre, int32_t direction) {
    if (mirror_negates_x(direction)) return {2 * centre.x - p.x, p.y};
    return {p.x, 2 * centre.y - p.y};
}

void mirror_flash(gbr_item_flash& flash, gbr_dcode_list& list, geo_point centre, int32_t direction) {
    if (flash.dcode) {
        gbr_dcode* twin = find_or_make_mirror_twin(list, *flash.dcode, direction);
        flash.dcode = twin;
        flash.dcode_number = twin->number();
    }
    flash.pos = mirrored_point(flash.pos, centre, direction);
    flash.angle = mirrored_angle(flash.angle);
    flash.update_bounds();
}

void gbr_dcode_table::mirror_items(geo_point centre, int32_t direction, std::span<const item_ptr> items) {
    const bool negate_x = mirror_negates_x(direction);
    for (const item_ptr& item : items) {
        if (!item) continue;
        // The kind names the item's class (one class a kind): a panel of
        // a large board mirrors item by item, where a cast's look-up of the
        // class tree costs as much as the mirroring.
        const int32_t kind = item->kind();
        if (kind == item_kind_flash) {
            mirror_flash(static_cast<gbr_item_flash&>(*item), apertures_, centre, direction);
        } else if (kind == item_kind_trace) {
            auto* trace = static_cast<gbr_item_trace*>(item.get());
            trace->shape.move_by({-centre.x, -centre.y});
            negate_x ? trace->shape.mirror_x() : trace->shape.mirror_y();
            trace->shape.move_by(centre);
        }
    }
    // A flash's box came with its mirroring; the rest are boxed once all
    // are mirrored. Each box once: a copy's bounds is a note of its own.
    for (const item_ptr& item : items)
        if (item && item->kind() != item_kind_flash) item->update_bounds();
}

}  // namespace dova::boardcore
