#pragma once

#include <cstdint>
#include <vector>

#include "common/geo_types.h"

// One object of the scripted polycalc stand-in's lists, as its tests see it.
struct scripted_object {
    int32_t kind = 0;  // the reader's kind codes
    int32_t tag = 0;
    std::vector<geo_point> points;
    std::vector<arc_vertex> arcs;
    geo_point a{}, b{};
    double value = 0.0;  // line width or round diameter
};
