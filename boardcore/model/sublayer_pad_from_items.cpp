// The last drawn items of a sub-layer turned into pad geometry: appended to
// a flash's aperture as its display shape, or made into a new aperture with
// one flash of it.
#include <algorithm>
#include <cmath>

#include "geometry/hull.h"
#include "geometry/shape_list.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_sublayer.h"
#include "model/item_shapes.h"
#include "model/sublayer_edit_p.h"

namespace dova::boardcore {

namespace {

constexpr int32_t pad_kind_other = 0;
constexpr int32_t pad_kind_round = 1;
constexpr int32_t pad_kind_rect = 2;
// A polygon counts as a rectangle when its area and its box's agree this
// well: exactly for tiny pads, else to 0.3 % both ways.
constexpr double rect_area_exact = 1e-9;   // [sq in]
constexpr double rect_area_tiny = 1e-6;    // [sq in]
constexpr double rect_area_ratio = 0.003;

// The outline shapes of the last n items (all when n exceeds the count);
// false, nothing taken, when none of them has geometry.
bool last_items_shapes(const gbr_sublayer& s, size_t n, Tbase_shapeEx& shapes) {
    n = std::min(n, s.items.size());
    if (n == 0) return false;
    items_to_shapes(std::span<const item_ptr>(s.items).last(n), shapes);
    shapes.remove_empty();
    return shapes.size() > 0;
}

// The last n items leave and are freed once the caller's step is done;
// the selection is emptied.
item_list take_last_items(gbr_sublayer& s, size_t n) {
    n = std::min(n, s.items.size());
    s.selected.clear();
    for (size_t i = 0; i < s.items.size(); ++i) s.items[i]->mark = i + n >= s.items.size() ? 1 : 0;
    item_list taken;
    take_marked_items(s, &taken);
    return taken;
}

int32_t pad_kind_of(const Tbase_shapeEx& outline, int32_t index) {
    if (index >= outline.size()) return pad_kind_other;
    const shape_value& shape = outline.at(index);
    if (shape.type() == SHAPE_RECT || shape.type() == SHAPE_CENTER_RECT) return pad_kind_rect;
    if (shape.type() == SHAPE_CIRCLE) return pad_kind_round;
    std::vector<geo_point> points;
    shape.get_outline_points(points);
    if (points.size() < 4) return pad_kind_other;
    const double a = polygon_area(static_cast<int32_t>(points.size()), points.data());
    geo_rect box = geo_rect_empty;
    for (const geo_point p : points) unite_box(box, {p.x, p.y, p.x, p.y});
    const double b = (box.x2 - box.x1) * (box.y2 - box.y1);
    const double diff = std::fabs(a - b);
    if (diff < rect_area_exact) return pad_kind_rect;
    if (a > rect_area_tiny && b > rect_area_tiny && diff / a < rect_area_ratio && diff / b < rect_area_ratio)
        return pad_kind_rect;
    return pad_kind_other;
}

}  // namespace

void gbr_sublayer::set_display_shape(int32_t n, int32_t kept, const char* text, gbr_item_flash* flash) {
    if (n < 1 || !flash || !flash->dcode) return;
    Tbase_shapeEx shapes;
    if (!last_items_shapes(*this, static_cast<size_t>(n), shapes)) return;
    // Held until the end: the flash itself may be among the taken items.
    const item_list taken = take_last_items(*this, static_cast<size_t>(n));
    shapes.move_by({-flash->pos.x, -flash->pos.y});
    flash->dcode->append_shapes(shapes, kept);
    flash->update_bounds();
    flash->set_label(text ? text : "");
    bounds = geo_rect_empty;
}

void gbr_sublayer::last_items_to_pad(int32_t n, const char* text, int32_t& kind1, int32_t& kind2) {
    if (n == -1) {
        if (!items.empty() && items.back()->kind() == item_kind_flash)
            static_cast<gbr_item_flash&>(*items.back()).set_label(text ? text : "");
        return;
    }
    kind1 = kind2 = pad_kind_other;
    if (n < 1 || !dcode_table) return;
    Tbase_shapeEx shapes;
    if (!last_items_shapes(*this, static_cast<size_t>(n), shapes)) return;
    take_last_items(*this, static_cast<size_t>(n));
    geo_rect box{};
    shapes.get_bounds(box);
    const geo_point centre{(box.x1 + box.x2) / 2.0, (box.y1 + box.y2) / 2.0};
    shapes.move_by({-centre.x, -centre.y});
    gbr_dcode* pad = dcode_table->apertures().add_outline(shapes);
    auto flash = std::make_shared<gbr_item_flash>(polarity_dark, pad, pad->number(), centre, 0.0);
    flash->set_label(text ? text : "");
    append(std::move(flash));
    kind1 = pad_kind_of(pad->outline(), 0);
    kind2 = pad_kind_of(pad->outline(), 1);
}

}  // namespace dova::boardcore
