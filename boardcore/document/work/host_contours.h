#pragma once

#include <cstdint>

namespace dova::boardcore {

// Offsets and corner rounding of one closed contour that the host hands
// over and gets back in place: *contour points to count records of the
// kind *kind names (1 geo_point, 2 arc_vertex, six doubles). The result is
// one contour in buffers of the operation's own, valid until its next
// call: *kind = 1 and the points when the result has points, else 2 and
// the path of points and arcs, else *contour = null and 0. The result is
// the record count. The input is copied before the buffers are refilled,
// so the host may pass back what the last call gave it.
inline constexpr int32_t host_contour_points = 1;
inline constexpr int32_t host_contour_arcs = 2;

// The largest outer contour of the polygon offset by distance, a change
// of width: every edge moves out by distance / 2 (in for a negative one).
int32_t offset_host_contour(void** contour, int32_t count, double distance, int32_t* kind);
// Every corner, convex and concave, rounded to the radius: band offsets in
// by r, out by 2r, in by r, with round joins, the user's join restored
// afterwards. Empty for radius 0 or when the contour vanishes.
int32_t round_host_contour(void** contour, int32_t count, double radius, int32_t* kind);

}  // namespace dova::boardcore
