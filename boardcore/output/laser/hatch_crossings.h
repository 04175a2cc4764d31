#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/geo_types.h"
#include "geometry/contour.h"

namespace dova::boardcore {

// Where hatch lines meet closed contours. Crossing kinds of one segment:
enum segment_crossing : int32_t {
    crossing_none = 0,
    crossing_at_end = 1,  // the line passes through an end point; value: that end's coordinate
    crossing_inside = 2,  // value: the interpolated coordinate
    crossing_along = 3,   // the segment lies on the line
};

// The horizontal line y = v against the segment ab (tolerance 1e-5); value
// receives the x of a kind 1 or 2 crossing. A line through an end point
// counts.
int32_t segment_cross_horizontal(geo_point a, geo_point b, double v, double& value);
// The vertical line x = v (tolerance 1e-6); value receives the y. Only
// lines strictly between the ends count, so one through an end point
// exactly is no crossing.
int32_t segment_cross_vertical(geo_point a, geo_point b, double v, double& value);

// The crossings of the line with every edge of the contours replace out,
// sorted ascending (x for horizontal lines, y for vertical ones): an edge along the
// line gives both its ends, an end point crossing counts once however many
// edges share it (within 1e-6 of a value already found, it is dropped).
void polygon_line_crossings(std::span<const geo_point> contour, double v, bool horizontal, std::vector<double>& out);
void contours_line_crossings(std::span<const point_contour> contours, double v, bool horizontal,
                             std::vector<double>& out);

// The same for a family of parallel lines v_i = base + i * step (i from 0
// while v_i < end): line(v_i, i, crossings) is called for each in turn with
// the crossings contours_line_crossings gives. Each edge is looked at only
// on the lines near its own span, so the work grows with the edges plus the
// lines, not with their product.
template <class Line>
void contours_lines_crossings(std::span<const point_contour> contours, bool horizontal, double base, double step,
                              double end, Line line);

}  // namespace dova::boardcore

#include "output/laser/hatch_crossings_p.h"
