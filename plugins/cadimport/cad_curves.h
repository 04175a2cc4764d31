#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "common/geo_types.h"
#include "common/plugin_contract.h"
#include "dxf_records.h"

// Curve geometry of the entity conversion: polyline bulges as arc records,
// wide two-point polylines as rectangles, B-splines as points, and the
// arc-trace stand-in for hosts without one. Lengths in the drawing's own
// unit or in inches, as the caller has them; angles in degrees.
namespace dova::cad {

// The direction of b - a in degrees, in [0, 360).
double vector_direction_deg(geo_point a, geo_point b);

// The arc from p1 to p2 bulging by b (tan of a quarter of the included
// angle, positive counter-clockwise): centre, diameter, start at p1 and an
// end below the start for a clockwise arc. Callers pass |b| > 1e-8.
arc_vertex bulge_to_arc_vertex(geo_point p1, geo_point p2, double bulge);

// The points h to the right and to the left of a, across the direction a to
// b; false, nothing written, when a and b coincide (within 1e-5).
bool segment_side_points(geo_point a, geo_point b, double h, geo_point& right, geo_point& left);

// The four corners of the rectangle 2h wide whose ends pass through p0 and
// p1 (square ends); p0, p0, p1, p1 for h below 1e-6; the square of half
// size h about p0 when the two coincide.
std::array<geo_point, 4> segment_rectangle(geo_point p0, geo_point p1, double h);

// The most control points a span of a B-spline of this order reaches: the
// largest degree (25) drawing programs write, plus one.
inline constexpr int32_t max_spline_order = 26;

// The samples of a B-spline's curve.
inline constexpr int32_t spline_samples = 1000;

// 1000 samples of the B-spline over its knot range (the last sample is the
// last control point), with repeats and middle points of straight runs
// dropped. A sample whose span leaves the knots or control points, or
// whose value is not finite, is skipped: malformed knots give fewer points,
// never reads outside the arrays. No points for order outside 1..26 or
// fewer knots than the order.
std::vector<geo_point> sample_bspline(std::span<const geo_point> control, std::span<const double> knots,
                                      int32_t order);

// The points of a SPLINE entity from its control points and knots (weights
// and fit points are not used); none without knots.
std::vector<geo_point> spline_points(const dxf::dxf_spline& spline);

// de Boor's value at t of span i at level r; the caller keeps i - (k - 1)
// >= 0, i < control size and i + k - 1 < knots size. A zero or non-finite
// knot difference weighs the lower point alone.
geo_point de_boor_point(int32_t r, int32_t k, int32_t i, double t, std::span<const geo_point> control,
                        std::span<const double> knots);

// The host's arc trace for hosts that offer none: the path flattened as
// the board library flattens it, sent with host_add_trace. The result is
// the host's; 0 without add_trace or for a path without points.
int32_t default_arc_trace(host_add_trace_fn add_trace, void* sub, int32_t ignored, int32_t dcode, int32_t polarity,
                          arc_vertex* records, int32_t count);

}  // namespace dova::cad
