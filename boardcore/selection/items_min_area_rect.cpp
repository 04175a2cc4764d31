// The body rectangle of a group of items.
#include "selection/items_min_area_rect.h"

#include <cmath>
#include <utility>

#include "geometry/plane.h"
#include "geometry/shape.h"
#include "model/gbr_item.h"

namespace dova::boardcore {

namespace {
// Fewer outline points than this make no rectangle.
constexpr size_t least_points = 4;
// Angles are brought into [angle_low, angle_high] by half turns [deg].
constexpr double angle_low = -0.01, angle_high = 179.99;
}  // namespace

void body_rect_from(enclosing_rect rect, std::vector<geo_point>& points, double& angle, geo_point& centre) {
    double w = rect.w, h = rect.h;
    angle = rect.angle;
    // Comparisons with NaN are false, so the isnan tests send such sides through the swap too. A 2
    // by 5 rectangle at 120 becomes 5 by 2 at 210, which the loops below bring to 30.
    if (w < h || std::isnan(w) || std::isnan(h)) {
        angle += 90.0;
        std::swap(w, h);
    }
    // An infinite angle would keep the loops running forever, since adding or taking 180 leaves it
    // infinite. The slightly negative lower bound lets -0.005 stay instead of jumping to 179.995.
    if (std::isfinite(angle)) {
        while (angle > angle_high) angle -= 180.0;
        while (angle < angle_low) angle += 180.0;
    }
    centre = rect.centre;
    points = {{-w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}, {w / 2, -h / 2}, {-w / 2, -h / 2}};
    rotate_points(points.data(), static_cast<int32_t>(points.size()), angle);
}

void items_min_area_rect(std::span<gbr_item* const> items, std::vector<geo_point>& points, double& angle,
                         geo_point& centre) {
    for (const gbr_item* item : items)
        if (item && item->kind() == item_kind_trace)
            if (const shape_value* shape = item->own_shape()) shape->get_outline_points(points);
    angle = 0.0;
    if (points.size() < least_points) return;
    // The rectangle is held by value, so body_rect_from can overwrite the outline points with the
    // corners.
    const enclosing_rect rect = points_min_area_rect(points.data(), static_cast<int32_t>(points.size()));
    body_rect_from(rect, points, angle, centre);
}

}  // namespace dova::boardcore
