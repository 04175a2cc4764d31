#pragma once
// Grid arithmetic shared by the SOLID cutter's files, and its band walk.

#include <cmath>
#include <cstdint>
#include <vector>

#include "output/writers/dxf_solids.h"

namespace dova::boardcore::dxf_detail {

// Slope difference under which three points count as on one line [x per y].
constexpr double same_slope = 1e-9;

inline bool collinear(grid_point a, grid_point b, grid_point p) {
    if (p.x == b.x && b.x == a.x) return true;
    if (p.y == b.y && b.y == a.y) return true;
    if (p.y == b.y || b.y == a.y) return false;
    const double s1 = static_cast<double>(int64_t{p.x} - b.x) / static_cast<double>(int64_t{p.y} - b.y);
    const double s2 = static_cast<double>(int64_t{b.x} - a.x) / static_cast<double>(int64_t{b.y} - a.y);
    return std::abs(s1 - s2) < same_slope;
}

// Where the edge from a to b meets the height y, x truncated toward zero.
inline grid_point crossing(grid_point a, grid_point b, int32_t y) {
    const double x = a.x + static_cast<double>(int64_t{y} - a.y) * static_cast<double>(int64_t{b.x} - a.x) /
                               static_cast<double>(int64_t{b.y} - a.y);
    return {static_cast<int32_t>(x), y};
}

inline dxf_solid solid_of(const grid_contour& c) { return {c[0], c[1], c[2], c.size() > 3 ? c[3] : c[2]}; }

// The slab walk of a simplified contour of five or more corners over its
// sorted distinct heights (three or more), appending SOLIDs to out. The
// pieces are the ones dxf_simplify_contour and dxf_cut_bottom_slab would
// give band after band, but each keeps the stretches of the contour it still
// holds as index runs instead of copies, so a band costs what it cuts.
void band_walk(grid_contour contour, const std::vector<int32_t>& levels, std::vector<dxf_solid>& out);

}  // namespace dova::boardcore::dxf_detail
