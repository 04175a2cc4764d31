#pragma once

#include <cstdint>

#include "common/polycalc_api.h"
#include "geometry/shape.h"

namespace dova::boardcore {

// The one way shapes become polycalc objects. Every member appends the
// calculation shapes of one shape to the list, each stamped by polycalc with
// the list's current tag (set it before: a negative tag is clear polarity)
// and attribute words. The members differ only in how they treat strokes and
// arcs, as their users need: filled areas, centre lines, arcs kept whole,
// strokes grown.
//
// Every member returns the number of objects it added. It adds nothing and
// returns 0 for a shape without payload, a point, a type it does not take, a
// count below 1 or a value that is not finite, and when polycalc's inserts
// are not bound; the list is then as it was. No member changes the shape.

// Rectangles, rounds and polygons as they are; round-pen strokes as
// round-ended lines (square-ended bands under calc_square_tracks),
// rectangular pens as their swept outlines; arcs and arc paths kept whole
// unless calc_flatten_arcs is set (output/calc_switches.h).
int32_t add_shape_to_calc(polycalc_api::list list, const shape_value& shape);
// polycalc stores every round, rectangle and line it is given grown by this
// much (diameter, width, each rectangle side), so that shapes that abut
// exactly still touch [in].
inline constexpr double polycalc_insert_growth_in = 1e-8;
// As the base member, but rounds, rectangles and lines go in smaller by
// that growth, so that the list holds them at their true size: gaps
// measured between them are the shapes' own.
int32_t add_shape_to_calc_true_size(polycalc_api::list list, const shape_value& shape);
// As the base member, but a stroked arc becomes its closed point outline and
// an arc polygon always stays an arc polygon.
int32_t add_shape_to_calc_flat_arcs(polycalc_api::list list, const shape_value& shape);
// As the base member, but a stroked arc becomes line pieces along its centre
// line and an arc polygon always a point polygon.
int32_t add_shape_to_calc_as_lines(polycalc_api::list list, const shape_value& shape);
// As the base member, but round-pen polylines and arc polylines become arc
// polylines (every vertex with the stroke width) and arc polygons stay whole.
int32_t add_shape_to_calc_keep_arcs(polycalc_api::list list, const shape_value& shape);
// For drawing: switches ignored; arcs become line pieces of their width, the
// straight pieces of an arc polyline lines of width 0, arc polygons stay.
int32_t add_shape_to_calc_for_drawing(polycalc_api::list list, const shape_value& shape);
// Strokes as the areas they cover: a round-pen track as two rounds and the
// band between, a stroked arc as its ring and two end rounds. Arc paths are
// not taken.
int32_t add_shape_to_calc_as_areas(polycalc_api::list list, const shape_value& shape);
// For pad separation: a stroked arc gives only its first and last centre-line
// pieces as hairlines; arc polylines are not taken, arc polygons flattened.
int32_t add_aperture_shape_to_calc(polycalc_api::list list, const shape_value& shape);
// Strokes and circles grown by growth (a width change [in]); rectangles,
// polygons and arc polygons as they are. A stroked arc becomes the arc
// polygon of its outline, or line pieces when its caps would overlap.
int32_t add_grown_shape_to_calc(polycalc_api::list list, const shape_value& shape, double growth);

// Every value of the shape's payload is finite (true without a payload).
bool shape_values_finite(const shape_value& shape);

// The band of half width r around the segment start-end, without extension:
// start + n, start - n, end - n, end + n with n the left normal of length r.
// False, corners untouched, for a segment shorter than 1e-8.
bool segment_band_corners(geo_point start, geo_point end, double r, geo_point corners[4]);

}  // namespace dova::boardcore
