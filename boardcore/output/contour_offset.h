#pragma once

#include <vector>

#include "common/geo_types.h"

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
