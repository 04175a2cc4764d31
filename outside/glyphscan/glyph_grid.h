#pragma once

#include <array>
#include <optional>

#include "ink_picture.h"

namespace glyphscan {

// The side of the grid a character is compared on [cells].
inline constexpr int grid_side = 20;
inline constexpr int grid_cells = grid_side * grid_side;

// A character brought to a common size: the ink's box scaled, aspect kept,
// to fill the grid on its longer side and centred on the other; each cell
// holds the share of it the ink covers, softened by one cell so a stroke a
// cell off still overlaps. aspect is the box's width over its height.
struct glyph_grid {
    std::array<float, grid_cells> cells{};
    float aspect = 1.0f;
};

// Pictures with less ink than this are empty [px].
inline constexpr int least_ink_pixels = 4;

// The grid of a picture's ink; nothing when it holds too little ink.
std::optional<glyph_grid> grid_of(const ink_picture& picture);

// How alike two grids are: their correlation, less a penalty for boxes of
// different proportions. 1 for equal grids; unrelated ones score near 0.
double likeness(const glyph_grid& a, const glyph_grid& b);

}  // namespace glyphscan
