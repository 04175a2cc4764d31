#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "common/geo_types.h"

namespace dova::boardcore {

// The adders' checks of values that come from files: nothing non-finite
// may reach an item, and a list must hold what its kind reads.

inline bool all_finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

inline bool points_usable(const geo_point* points, int32_t count, int32_t at_least) {
    if (!points || count < at_least) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
    return true;
}

inline bool vertices_usable(const arc_vertex* v, int32_t count, int32_t at_least) {
    if (!v || count < at_least) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!all_finite({v[i].width, v[i].x, v[i].y, v[i].diameter, v[i].start_angle, v[i].end_angle})) return false;
    return true;
}

}  // namespace dova::boardcore
