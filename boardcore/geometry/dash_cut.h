#pragma once

#include <vector>

#include "common/geo_types.h"
#include "geometry/shape.h"

namespace dova::boardcore {

// Dash cutting: the outline or centre line of shapes as a row of dashes
// separated by gaps, for perforated or dashed lines. Straight runs are cut;
// arcs of paths of points and arcs stay whole.
//
// A pattern is refused, and nothing is cut or added, when the dash or the
// gap is not a number of at least dash_min_length, or when one shape would
// give more than dash_max_count dashes: such a pattern is a typing error,
// and cutting it would fill memory or take hours.

inline constexpr double dash_min_length = 1e-5;  // [in] below any tool's cut
inline constexpr double dash_max_count = 1e7;    // dashes of one shape

using dash_segment = std::vector<geo_point>;  // two points

// Appends the dashes of the segment p -> q: n = trunc(L / (dash + gap)) gaps
// of length gap and n + 1 equal dashes fill it exactly. False, out
// unchanged, when the pattern is refused.
bool split_segment_dashes(geo_point p, geo_point q, double dash, double gap, std::vector<dash_segment>& out);
// Appends the round-pen tracks (width of the source stroke, 0 for filled
// shapes) and arcs that the shape becomes; nothing when the shape is to stay
// as it is (points, circles, stroked arcs, rectangles not longer than a dash,
// point paths giving at most one dash). False, out unchanged, when the
// pattern is refused.
bool shape_cut_dashes(const shape_value& shape, double dash, double gap, std::vector<shape_value>& out);

}  // namespace dova::boardcore
