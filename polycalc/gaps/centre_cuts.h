#pragma once

#include <cstdint>
#include <vector>

#include "list/calc_list.h"
#include "list/progress.h"

// Cutting elongated regions into pieces of about a wanted length: the
// region's centre line is found on a raster by peeling it layer by layer,
// cuts are spread evenly along it, and each cut becomes a clear band
// across the region that polarity resolution subtracts.
namespace polycalc {

// 8-bit pixels: 2 inside the region, 0 outside on entry; rewritten by the
// search. Pixel (column c, row r) covers the world point
// (xmin - 5 cell + c cell, ymin - 5 cell + r cell) of the source's box.
struct pixel_plane {
    uint8_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    uint8_t& at(int32_t column, int32_t row) const { return bits[static_cast<size_t>(row) * stride + column]; }
};

struct pixel_pos {
    int32_t column, row;
    bool operator==(const pixel_pos&) const = default;
};

// Ridge paths of the region; the number of layers peeled, 0 (and no paths)
// when the region is too wide to peel.
int32_t centreline_skeleton(const pixel_plane& plane, std::vector<std::vector<pixel_pos>>& paths);

// Raster cell of a source box: about 204800 cells over the box.
double centre_cut_cell(const calc_box& box);

// Appends the bands (clear polygons, tag -1) to source and the pieces of
// the region minus the bands to result. False when the plane does not fit
// the source or polyclip failed; result is then unchanged.
bool centre_line_cuts(const pixel_plane& plane, calc_list& source, calc_list& result, calc_progress_callback progress,
                      double piece_length, double cut_width);

}  // namespace polycalc
