#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/geo_types.h"
#include "geometry/contour.h"

namespace dova::boardcore {

// Offsets of closed contours through polycalc (geometry/contour.h has the
// contour forms). polycalc is bound on first use; every operation reports
// false, its outputs untouched, when it cannot be bound.
//
// The distance is a change of size: every edge moves by distance/2,
// outward for a positive distance. Holes of the result are dropped.

// The outer contours of the working contour's offset, in the order polycalc
// gives them; nullopt when polycalc cannot be bound. The kernel reaches this
// through its polygon operations (output/polycalc_operations.h).
std::optional<std::vector<contour>> polycalc_offset_outer(const contour& working, double distance);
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
bool contour_band_offset_all(std::span<const geo_point> points, std::span<const arc_vertex> arcs, double x,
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
