#pragma once

#include <span>
#include <vector>

#include "common/geo_types.h"
#include "geometry/hull.h"

namespace dova::boardcore {

class gbr_item;

// The body rectangle of a group of items: the smallest rectangle around
// the outline points of its traces (flashes and texts give none), as five
// closed corner points relative to its centre, w >= h, already turned by
// angle [deg, -0.01..179.99]. With fewer than four points angle is 0, the
// centre is left as the caller set it and points holds the points found.
void items_min_area_rect(std::span<gbr_item* const> items, std::vector<geo_point>& points, double& angle,
                         geo_point& centre);
// The last steps on a found rectangle: long side first, angle into
// -0.01..179.99, the corners turned by it.
void body_rect_from(enclosing_rect rect, std::vector<geo_point>& points, double& angle, geo_point& centre);

}  // namespace dova::boardcore
