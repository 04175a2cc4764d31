// The measuring tool's answer of one sub-layer: the centre of the pads a
// pick rectangle encloses, one enclosed pad with its shape as host
// records, or a measuring point of an item the rectangle touches.
#include <algorithm>
#include <vector>

#include "geometry/hull.h"
#include "geometry/shape_measure_points.h"
#include "model/gbr_dcode.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_sublayer.h"
#include "model/host_exchange_p.h"
#include "model/host_primitives.h"
#include "model/item_shapes.h"

namespace dova::boardcore {

namespace {

// Shape classes the host tells apart.
constexpr int32_t shape_class_other = 0;
constexpr int32_t shape_class_round = 1;
constexpr int32_t shape_class_rectangular = 2;

// Edges count as inside. The rect must have x1 <= x2 and y1 <= y2, which measure_points_in_rect
// ensures before it asks.
bool box_inside(const geo_rect& box, const geo_rect& rect) {
    return box.x1 >= rect.x1 && box.y1 >= rect.y1 && box.x2 <= rect.x2 && box.y2 <= rect.y2;
}

int32_t class_of(const shape_value& shape) {
    switch (shape.type()) {
    case SHAPE_CIRCLE:
        return shape_class_round;
    case SHAPE_RECT:
    case SHAPE_CENTER_RECT:
        return shape_class_rectangular;
    case SHAPE_POLYGON: {
        const auto* p = shape.payload_as<shape_polygon>();
        // A polygon without a payload is classed as other rather than read through a null pointer.
        return p && polygon_is_rectangle(p->points, p->count) ? shape_class_rectangular : shape_class_other;
    }
    default:
        return shape_class_other;
    }
}

// A measuring point of the item in the rectangle. A flash's aperture
// shapes are tried unturned, relative to its position.
bool item_measure_point(const gbr_item& item, const geo_rect& rect, geo_point& out) {
    if (item.kind() == item_kind_trace)
        return shape_measure_points_in_rect(static_cast<const gbr_item_trace&>(item).shape, rect, out);
    // Text and other kinds give no point, and neither does a flash without an aperture, as there
    // is no outline to search.
    if (item.kind() != item_kind_flash || !item.dcode) return false;
    const geo_point pos = static_cast<const gbr_item_flash&>(item).pos;
    // The rectangle moves into the aperture's coordinates and the hit moves back: for a flash at x
    // 2, a rectangle from 1.5 to 2.5 is searched as -0.5 to 0.5, and a hit at 0.5 is reported as
    // 2.5.
    const geo_rect local{rect.x1 - pos.x, rect.y1 - pos.y, rect.x2 - pos.x, rect.y2 - pos.y};
    const Tbase_shapeEx& outline = item.dcode->outline();
    for (int32_t i = 0; i < outline.size(); ++i) {
        geo_point hit;
        if (!shape_measure_points_in_rect(outline.at(i), local, hit)) continue;
        out = {hit.x + pos.x, hit.y + pos.y};
        return true;
    }
    return false;
}

}  // namespace

bool gbr_sublayer::measure_points_in_rect(const geo_rect& given, geo_point& point, uint8_t& found,
                                          int32_t* record_count, host_primitive** records, int32_t mode,
                                          int32_t& shape_class) {
    shape_class = shape_class_other;
    // Mode 0 measures nothing: it clears the caller's count and records and exports an empty shape
    // list. point and found keep their values.
    if (mode == 0) {
        if (record_count) *record_count = 0;
        if (records) *records = nullptr;
        host_primitive* none = nullptr;
        export_primitives(Tbase_shapeEx(), none, 0);
        return true;
    }
    found = 0;
    // The corners may come in any order; the tests below need them sorted.
    const geo_rect rect{std::min(given.x1, given.x2), std::min(given.y1, given.y2), std::max(given.x1, given.x2),
                        std::max(given.y1, given.y2)};
    std::vector<gbr_item*> inside;
    geo_rect box = geo_rect_empty;
    for (const item_ptr& item : items) {
        if (item->kind() == item_kind_text || !box_inside(item->bounds, rect)) continue;
        inside.push_back(item.get());
        unite_box(box, item->bounds);
    }
    if (inside.size() >= 2) {
        // The centre is that of the common box, not the mean of the centres: boxes spanning x 0 to
        // 1 and 4 to 10 give 5, not 3.75. The record outputs are not written on this path.
        point = box_centre(box);
        found = 1;
        return true;
    }
    if (inside.size() == 1) {
        Tbase_shapeEx shapes;
        items_to_measure_shapes(std::span<gbr_item* const>(inside), shapes);
        // An item that yields several shapes, or none, stays shape_class_other.
        if (shapes.size() == 1) shape_class = class_of(shapes.at(0));
        host_primitive* exported = nullptr;
        const int32_t n = export_primitives(shapes, exported, 1);
        if (record_count) *record_count = n;
        // Without exported records the caller's pointer is left as it was, though the count is
        // still stored.
        if (records && n > 0) *records = exported;
        point = box_centre(box);
        found = 1;
        return true;
    }
    for (const item_ptr& item : items) {
        if (!item->touches_rect({rect.x1, rect.y1}, {rect.x2, rect.y2})) continue;
        // The first item in list order that yields a point wins. found stays 0, which tells this
        // result from an enclosed pad.
        if (item_measure_point(*item, rect, point)) return true;
    }
    return false;
}

}  // namespace dova::boardcore
