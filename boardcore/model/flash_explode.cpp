// Turned and mirrored flashes exploded into traces of their aperture's
// outline, so that readers whose pads carry angles leave only flashes the
// drawing and the checks take at face value.
#include <cmath>

#include "model/gbr_dcode.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_sublayer.h"

namespace dova::boardcore {

namespace {

// Flashes turned less than this stay flashes [deg].
constexpr double unturned_below_deg = 1e-4;

bool stays_flash(const gbr_item_flash& flash) {
    return std::fabs(flash.angle) <= unturned_below_deg && flash.contour_aperture == 0;
}

uint8_t opposite(uint8_t polarity) { return polarity == polarity_clear ? polarity_dark : polarity_clear; }

// The aperture outline placed as the flash is meant: mirrored across the
// y axis first when it is a contour aperture, then turned, then moved.
// Outline shapes of negative tag (holes the polygon library could not cut
// out when the aperture was made) keep cutting: they come after the shapes
// they cut, with the opposite polarity.
void append_exploded(const gbr_item_flash& flash, item_list& out) {
    const Tbase_shapeEx& outline = flash.dcode->outline();
    const std::vector<int32_t>& tags = outline.tags();
    for (int32_t k = 0; k < outline.size(); ++k) {
        if (!outline.at(k).has_payload()) continue;
        shape_value placed = outline.at(k).clone();
        if (flash.contour_aperture != 0) placed.mirror_x();
        placed.rotate(flash.angle);
        placed.move_by(flash.pos);
        const int32_t tag = static_cast<size_t>(k) < tags.size() ? tags[static_cast<size_t>(k)] : outline.current_tag();
        auto trace = std::make_shared<gbr_item_trace>(tag < 0 ? opposite(flash.polarity) : flash.polarity, nullptr, 0);
        trace->shape = std::move(placed);
        trace->update_bounds();
        out.push_back(std::move(trace));
    }
}

}  // namespace

void gbr_sublayer::explode_flashes() {
    selected.clear();
    item_list rebuilt;
    rebuilt.reserve(items.size());
    for (item_ptr& item : items) {
        item->mark = 0;
        if (item->kind() != item_kind_flash) {
            rebuilt.push_back(std::move(item));
            continue;
        }
        const auto& flash = static_cast<const gbr_item_flash&>(*item);
        if (stays_flash(flash)) {
            rebuilt.push_back(std::move(item));
            continue;
        }
        item->mark = 1;
        if (flash.dcode) append_exploded(flash, rebuilt);
    }
    // The exploded flashes are freed with the old list: no highlight may
    // point at them.
    std::erase_if(highlighted, [](const gbr_item* item) { return item->mark != 0; });
    items = std::move(rebuilt);
    bounds = geo_rect_empty;
}

}  // namespace dova::boardcore
