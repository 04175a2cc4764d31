#pragma once

#include <vector>

#include "common/geo_types.h"
#include "geometry/shape.h"

namespace dova::boardcore {

// Snapping: the characteristic point of one shape nearest to a query point.
// best and best_distance are both the running answer and the value to beat;
// callers chain calls over many shapes. A candidate is taken only when it is
// strictly nearer than the best so far (and than the limit), so of equally
// near candidates the earliest wins and the caller's point is kept at a tie.
// In arc paths an element counts as an arc from a diameter of 1e-5 up.

// Centre, corners, ends, arc centres and vertices; true when best changed.
bool shape_nearest_key_point(const shape_value& shape, geo_point q, geo_point& best, double& best_distance,
                             double limit);
// The nearest point on the edges and arcs of the outline. Always false: the
// outputs carry the answer.
bool shape_nearest_corner_point(const shape_value& shape, geo_point q, geo_point& best, double& best_distance,
                                double limit);
// The nearest of a fixed set of outline samples, no limit; true when best
// changed, and for a point shape (which has no samples). A shape without
// payload sets best to q and the distance to 0 and gives false.
bool shape_nearest_outline_point(const shape_value& shape, geo_point q, geo_point& best, double& best_distance);
// (cx - s/2, cy), (cx + s/2, cy), (cx, cy - s/2), (cx, cy + s/2).
void append_quadrant_points(std::vector<geo_point>& out, geo_point centre, double size);

}  // namespace dova::boardcore
