#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dova::boardcore {

// A DXF SOLID has at most four corners, so every filled polygon of the
// merged DXF export is cut into horizontal slabs between its distinct vertex
// heights; each slab piece of three or four corners is one SOLID. Whatever
// the slab walk cannot shape into three or four corners (a slab of another
// size, a piece left over the top band, a polygon of only two heights) is
// cut into triangles, so that no copper is lost.
//
// Points are on an integer grid of 1e-6 inch; a contour is closed
// implicitly (last point to first).
struct grid_point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(grid_point, grid_point) = default;
};
using grid_contour = std::vector<grid_point>;
// p0..p3 in contour order; a triangle repeats its third corner.
using dxf_solid = std::array<grid_point, 4>;

struct dxf_solid_cut {
    std::vector<dxf_solid> solids;
    // The polygon had five or more corners on fewer than three heights (it
    // was triangulated instead of cut into slabs).
    bool few_heights = false;
};

// Drops repeated and collinear points (also across the seam) and the
// closing point, and rotates the contour to start at its lowest point (the
// first of the leftmost among the lowest). Fewer than three points left
// make it empty.
void dxf_simplify_contour(grid_contour& contour);

// Cuts the band between the levels low and high off the bottom of q, whose
// vertices all lie at or above low: the slab and the pieces above high.
// False, outputs untouched, when no vertex lies on low. (The polygon walk
// makes the same cuts on pieces kept as index runs of the contour.)
bool dxf_cut_bottom_slab(const grid_contour& q, int32_t low, int32_t high, grid_contour& slab,
                         std::vector<grid_contour>& pieces);

// Triangles covering a simple contour (ear clipping, exact orientation on
// the grid), each as a SOLID whose fourth corner repeats the third.
void dxf_triangle_solids(grid_contour contour, std::vector<dxf_solid>& out);

// The SOLIDs of one polygon.
dxf_solid_cut dxf_polygon_solids(grid_contour contour);

// One SOLID record, lines ending CR LF, appended to out: corners p0, p1, p3,
// p2 (a SOLID's third and fourth corners are crossed), each coordinate
// written as value x 1e-6 x scale.
void dxf_solid_record(std::string& out, const dxf_solid& solid, std::string_view layer, double scale);

}  // namespace dova::boardcore
