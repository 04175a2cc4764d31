#pragma once

#include <vector>

#include "common/geo_types.h"

namespace polycalc::test {

// Axis-aligned square, counter-clockwise from its low corner.
inline std::vector<geo_point> square(double x, double y, double side) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

}  // namespace polycalc::test
