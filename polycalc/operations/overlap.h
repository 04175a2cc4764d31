#pragma once

#include <vector>

#include "list/calc_shape.h"
#include "list/progress.h"
#include "union/union.h"

// The shapes two object lists have in common: both are first resolved to
// dark shapes, then every shape of the first is intersected with every
// shape of the second it meets.
namespace polycalc {

// Below this many resolved shapes in either list every pair is tested;
// from it on in both, the raster search offers only pairs that meet.
inline constexpr size_t overlap_pairwise_below = 200;

enum class overlap_road { automatic, pairwise, raster };

// Appends the common parts to result. False, with result unchanged, when
// the clipper failed.
bool overlap_lists(shape_set first, shape_set second, std::vector<shape_ptr>& result, calc_progress_callback progress,
                   overlap_road road = overlap_road::automatic);

// Appends the common part of a and b: 0 apart, 1 a inside b (a copy of a),
// 2 b inside a (a copy of b), 3 overlapping (the clipper's pieces, tagged
// with a's tag magnitude); -1 when the clipper failed.
int shape_common_part(const calc_shape& a, const calc_shape& b, std::vector<shape_ptr>& out);

}  // namespace polycalc
