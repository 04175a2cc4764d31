#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "common/geo_types.h"

namespace dova::boardcore {

using point_contour = std::vector<geo_point>;
using arc_contour = std::vector<arc_vertex>;

// A closed contour as offsets and unions take it and give it back: a point
// polygon (closing point not repeated) or a closed path of points and arcs.
// As a working contour the point polygon is used when it has at least three
// points, else the path when it is not empty; results fill exactly one.
struct contour {
    point_contour points;
    arc_contour arcs;

    bool empty() const { return points.empty() && arcs.empty(); }
    // Fewer than three points and no path: nothing to offset.
    bool too_small() const { return points.size() < min_polygon_points && arcs.empty(); }
    bool uses_points() const { return points.size() >= min_polygon_points; }
    // Unsigned area of the point polygon, else of the flattened path.
    double area() const;

    static constexpr size_t min_polygon_points = 3;
};

// Index of the contour of largest area (the first of equal ones), or
// contours.size() when there is none.
size_t largest_contour(std::span<const contour> contours);

}  // namespace dova::boardcore
