#include "model/item_shapes.h"

#include "geometry/shape.h"
#include "model/gbr_dcode.h"
#include "model/gbr_item_flash.h"

namespace dova::boardcore {

namespace {

enum class flash_shapes { placed, measure };

gbr_item& item_at(std::span<const item_ptr> items, size_t i) { return *items[i]; }
gbr_item& item_at(std::span<gbr_item* const> items, size_t i) { return *items[i]; }

// Filled area shapes are copied; a point or no shape leaves the entry empty.
bool converts(int32_t type) { return type >= SHAPE_RECT && type <= SHAPE_ARC_POLYGON; }

// Appends the item's shapes under the list's current tag; returns how many.
int32_t append_item_shapes(gbr_item& item, Tbase_shapeEx& out, flash_shapes use) {
    if (item.kind() == item_kind_flash) {
        auto& flash = static_cast<gbr_item_flash&>(item);
        if (!flash.dcode) return 0;
        const int32_t before = out.size();
        if (use == flash_shapes::measure)
            flash.dcode->append_measure_shapes(out, flash.angle, flash.pos);
        else
            flash.dcode->append_placed_outline(out, flash.angle, flash.pos);
        return out.size() - before;
    }
    shape_value copy;
    const shape_value* own = item.own_shape();
    if (own && converts(own->type())) own->copy_moved_to({0.0, 0.0}, copy);
    out.add_shape(std::move(copy));
    return 1;
}

template <class List>
void convert(List items, Tbase_shapeEx& out, flash_shapes use, const double* min_size) {
    // Grows by one per item that is not a flash and by the shape count of
    // each unmarked aperture's first flash, which marks the aperture with
    // the count before it; flashes of marked apertures leave it alone.
    int32_t counter = 1;
    for (size_t i = 0; i < items.size(); ++i) {
        gbr_item& item = item_at(items, i);
        if (min_size) {
            const geo_rect& b = item.bounds;
            if (!(b.x2 - b.x1 > *min_size || b.y2 - b.y1 > *min_size)) continue;
        }
        const auto id = static_cast<int32_t>(i + 1);
        out.set_current_tag(item.polarity == polarity_clear ? -id : id);
        const int32_t added = append_item_shapes(item, out, use);
        if (item.kind() != item_kind_flash) {
            counter += added;
        } else if (item.dcode && item.dcode->convert_mark == 0) {
            item.dcode->convert_mark = counter;
            counter += added;
        }
    }
}

}  // namespace

void items_to_shapes(std::span<const item_ptr> items, Tbase_shapeEx& out) {
    convert(items, out, flash_shapes::placed, nullptr);
}
void items_to_shapes(std::span<gbr_item* const> items, Tbase_shapeEx& out) {
    convert(items, out, flash_shapes::placed, nullptr);
}
void items_to_measure_shapes(std::span<const item_ptr> items, Tbase_shapeEx& out) {
    convert(items, out, flash_shapes::measure, nullptr);
}
void items_to_measure_shapes(std::span<gbr_item* const> items, Tbase_shapeEx& out) {
    convert(items, out, flash_shapes::measure, nullptr);
}
void large_items_to_shapes(std::span<const item_ptr> items, Tbase_shapeEx& out, double size) {
    convert(items, out, flash_shapes::placed, &size);
}
void large_items_to_shapes(std::span<gbr_item* const> items, Tbase_shapeEx& out, double size) {
    convert(items, out, flash_shapes::placed, &size);
}

void item_to_shapes_tagged(int32_t tag, gbr_item& item, Tbase_shapeEx& out) {
    out.set_current_tag(tag);
    append_item_shapes(item, out, flash_shapes::placed);
}

}  // namespace dova::boardcore
