#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "common/geo_types.h"

// Dashed lines: a path cut into the pieces its line type draws. The host
// has no dashes of its own, so each piece goes to it as a trace.
namespace dova::cad {

// Most pieces one path is cut into; a pattern finer than that (a hostile
// file, or a scale far too small) draws the path solid.
inline constexpr std::size_t max_dash_pieces = 100000;

// The pieces of path that pattern draws, lengths in the path's units: a
// positive element a piece that long, a negative one a gap, 0 a dot (a
// piece of the one point twice). The pattern starts at the path's start
// and runs on across its corners; a piece bends with the path (a path
// inside one gap gives no piece). Nothing when the pattern has no length or
// is not finite, or the path would need more than max_dash_pieces pieces.
std::optional<std::vector<std::vector<geo_point>>> dash_path(std::span<const geo_point> path,
                                                             std::span<const double> pattern);

}  // namespace dova::cad
