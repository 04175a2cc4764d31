#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "common/geo_types.h"

namespace dova::boardcore {

class Tbase_shapeEx;

// Offsets of closed contours through polycalc. A contour is a point polygon
// (closing point not repeated) or a closed path of points and arcs; a
// working contour is one of each, of which the point polygon is used when it
// has at least three points, else the path when it is not empty.
//
// The distance is a change of size: every edge moves by distance/2,
// outward for a positive distance. Holes of the result are dropped.

using point_contour = std::vector<geo_point>;
using arc_contour = std::vector<arc_vertex>;

// While set, offset_contour keeps the outer contours it does not return in
// the two lists below (a shrink that splits a shape). Per thread: the shrink
// of a list sets the flag, empties the lists and reads them on its thread.
extern thread_local bool offset_collect_split;
extern thread_local std::vector<point_contour> offset_split_polygons;
extern thread_local std::vector<arc_contour> offset_split_arc_polygons;

// Replaces the working contour by the outer contour of largest area of its
// offset: exactly one of the two comes back filled, or both empty when
// nothing is left (also for a point polygon under three points with no
// path). False, contours untouched, when polycalc cannot be bound.
bool offset_contour(point_contour& points, double distance, arc_contour& arcs);
// Appends every outer contour of the offset to target (polygons and arc
// polygons with its current tag) and empties the working contour. False when
// polycalc cannot be bound (nothing appended, contour kept).
bool offset_contour_to_shapes(point_contour& points, double distance, arc_contour& arcs, Tbase_shapeEx& target);
// Offsets the first contour of the lists (the first point polygon when
// there is one, else the first path) and replaces both lists by every outer
// contour of the result.
bool offset_first_contour(std::vector<point_contour>& polygons, std::vector<arc_contour>& paths, double distance);

// Band offsets: every edge of the contour becomes a round-ended stroke of
// width |x| (arcs their annular sectors) and the strokes are united; the
// outer contours (x > 0) or the holes (x < 0) of the union are the contour
// moved by |x|/2 with its convex (outward) or concave (inward) corners
// rounded to radius |x|/2. x = 0 gives nothing.
// The wanted contour of largest area replaces the working contour.
bool contour_band_offset(point_contour& points, arc_contour& arcs, double x);
// Every wanted contour of area above 5e-6 is appended to the outputs.
bool contour_band_offset_all(const point_contour& points, const arc_contour& arcs, double x,
                             std::vector<point_contour>& out_polygons, std::vector<arc_contour>& out_paths);

// The corner join of polygon offsets chosen by the user; polycalc is given
// it again after operations that need round joins.
extern std::atomic<int32_t> polygon_offset_join_type;
void set_polygon_offset_join_type(int32_t join_type);

// Rounds every corner of the working contour to the radius: band offsets
// inward by r, outward by 2r and inward by r, with round joins. Empty for a
// radius of 0 or when the contour vanishes.
bool contour_round_corners(point_contour& points, arc_contour& arcs, double radius);
// The same for every contour of the lists, which are replaced by the
// result. A contour that the first inward pass removes is appended, as it
// was, to the vanished outputs; returns how many contours those hold.
int32_t contours_round_corners(std::vector<point_contour>& polygons, std::vector<arc_contour>& paths, double radius,
                               std::vector<point_contour>& vanished_polygons,
                               std::vector<arc_contour>& vanished_paths);

}  // namespace dova::boardcore
