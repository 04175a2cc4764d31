#pragma once

#include <vector>

#include "geometry/shape.h"

namespace dova::boardcore::test {

// Copies of a shape's stored arrays: the points of a polygon or polyline,
// the elements of an arc polygon or arc polyline; empty for other shapes.
inline std::vector<geo_point> points_of(const shape_value& s) {
    if (const auto* p = s.payload_as<shape_polygon>()) return {p->points, p->points + p->count};
    if (const auto* p = s.payload_as<shape_polyline>()) return {p->points, p->points + p->count};
    return {};
}

inline std::vector<arc_vertex> vertices_of(const shape_value& s) {
    if (const auto* p = s.payload_as<shape_arc_polygon>()) return {p->vertices, p->vertices + p->count};
    if (const auto* p = s.payload_as<shape_arc_polyline>()) return {p->vertices, p->vertices + p->count};
    return {};
}

}  // namespace dova::boardcore::test
