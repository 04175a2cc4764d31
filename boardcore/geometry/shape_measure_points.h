#pragma once

#include "common/geo_types.h"
#include "common/shape_records.h"
#include "geometry/shape.h"

namespace dova::boardcore {

// The point a measuring tool takes from a shape crossed by a small pick
// rectangle (x1 <= x2, y1 <= y2; the border counts as inside): a key point
// inside the rectangle, else the middle of a stroke between its two sides,
// else the middle of an edge's passage through the rectangle, else the
// middle of the inside run of an arc. False (out untouched) when none.
bool shape_measure_points_in_rect(const shape_value& shape, const geo_rect& rect, geo_point& out);
// The segment crosses two edges of the rectangle (left, top, right, bottom
// in turn): out is the middle of the two crossings. An edge the segment runs
// along has no single crossing and is passed over.
bool segment_rect_crossing_midpoint(const geo_rect& rect, geo_point s, geo_point m, geo_point& out);
// The middle point of the first run of the arc's flattened points (from its
// start to its end angle) inside the rectangle; false when none is inside.
bool arc_rect_inside_midpoint(const geo_rect& rect, const shape_arc& arc, geo_point& out);

}  // namespace dova::boardcore
