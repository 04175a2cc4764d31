/*
 * Measures closed contours by area, flattening a path of points and arcs into a point chain first,
 * and picks the largest.
 */
#include "geometry/contour.h"

#include "geometry/arc_flatten.h"
#include "geometry/hull.h"

namespace dova::boardcore {

double contour::area() const {
    if (!points.empty()) return polygon_area(static_cast<int32_t>(points.size()), points.data());
    std::vector<geo_point> flat;
    append_flattened_path(arcs.data(), static_cast<int32_t>(arcs.size()), flat);
    return polygon_area(static_cast<int32_t>(flat.size()), flat.data());
}

size_t largest_contour(std::span<const contour> contours) {
    size_t best = contours.size();
    double best_area = 0.0;
    for (size_t i = 0; i < contours.size(); ++i) {
        const double a = contours[i].area();
        // The first contour is taken whatever its area, so contours of zero area still give a
        // valid index.
        if (best == contours.size() || a > best_area) {
            best = i;
            best_area = a;
        }
    }
    return best;
}

}  // namespace dova::boardcore
