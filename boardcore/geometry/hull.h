#pragma once

#include <cstdint>

#include "common/geo_types.h"

namespace dova::boardcore {

// Whole-polygon measures: convex hull, orientation, centroid, area and the
// minimum-area enclosing rectangle. Polygons are closed implicitly.
//
// An enclosing rectangle is a centre, w (extent along its first side), h
// (extent across it) and an angle [deg]: the direction of the h side, in
// (-90, 90], 90 for the axis-parallel box.

// Sorts by y, then x, and drops points that repeat the one before (within
// 1e-100 in both coordinates); returns the number kept (1 below 2 points).
int32_t sort_points_unique(geo_point* points, int32_t count);

// Graham's scan. The caller's points are sorted and de-duplicated in place;
// out (room for count points) receives the hull clockwise from the lowest
// point (lowest y, then lowest x). Points on a hull edge are kept. Fewer
// than three distinct points come back as they are, de-duplicated.
int32_t convex_hull(int32_t count, geo_point* points, geo_point* out);
// flags[i] = 1 for each input point left on the hull, else 0; of equal input
// points only the one kept by the de-duplication can be flagged. Returns 1.
int32_t mark_convex_hull_points(int32_t count, const geo_point* points, int32_t* flags);

// Counter-clockwise vertex order; true below three points.
bool polygon_is_ccw(int32_t count, const geo_point* points);
// Area-weighted centroid; (0, 0) when the polygon has no area.
geo_point polygon_centroid(int32_t count, const geo_point* points);
// Unsigned area.
double polygon_area(int32_t count, const geo_point* points);

struct enclosing_rect {
    geo_point centre{};
    double w = 0.0;
    double h = 0.0;
    double angle = 0.0;
};

// Farthest points right and left of the directed edge e0 -> e1 (both start
// at e0 with distance 0) and the sum of their distances to its line.
void edge_extent(geo_point e0, geo_point e1, const geo_point* points, int32_t count, geo_point& right,
                 geo_point& left, double& extent);
// Replaces best by the rectangle along the edge e0 -> e1 when that one is
// not larger; edges shorter than 1e-5 are skipped.
void fit_rect_along_edge(geo_point e0, geo_point e1, const geo_point* points, int32_t count, enclosing_rect& best);
// The axis-parallel box, then every edge of the point list (closed) tried.
// Callers pass the convex hull when it has more than two points.
enclosing_rect min_area_rect(const geo_point* points, int32_t count);
// The smallest enclosing rectangle of any point set (hull first), with the
// angle raised by 90 (the direction of the w side). All zero below one point.
// The caller's points are not changed.
enclosing_rect points_min_area_rect(const geo_point* points, int32_t count);
// points_min_area_rect of points the caller knows to lie in convex position
// in their order, closed back to the first (an arc's centre line with its
// chord): no hull is taken, and the rotating calipers carry the three far
// points from edge to edge, so the search is linear with a few products per
// edge. Equal rectangles (a full circle's) are chosen as the full search
// chooses them, the last edge's kept, up to rounding in the last bits.
// Points not in convex position give a rectangle that may not be the least.
// With regular, the caller knows the points make a regular polygon (an arc
// of a whole turn): every edge gives the same rectangle, turned, and only
// the first edge long enough to count is measured.
enclosing_rect convex_chain_min_area_rect(const geo_point* points, int32_t count, bool regular = false);
// The polygon fills its smallest enclosing rectangle: the areas differ by
// less than 0.9 % of the polygon's area, and by less than moving its edges
// 5e-6 inch would (never less than 1e-7 square inch), so the allowance
// grows with the rectangle.
bool polygon_is_rectangle(const geo_point* points, int32_t count);

}  // namespace dova::boardcore
