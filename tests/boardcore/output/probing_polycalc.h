#pragma once

#include <cstdint>
#include <vector>

// A canvas the probing polycalc's centre-line cutter was given: palette
// indices, row 0 (the bottom row) first, width bytes per row.
struct probe_canvas {
    int32_t width = 0;
    std::vector<uint8_t> pixels;
};
using probe_canvas_list = std::vector<probe_canvas>;
