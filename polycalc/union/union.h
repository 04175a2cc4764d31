#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "list/arc_rebuild.h"
#include "list/calc_list.h"
#include "frame/outside_libs.h"
#include "union/union_progress.h"

// Unions of shape sets into outline polygons with holes: dark shapes add
// area, clear shapes (negative tags) are cut out, and the arcs of the input
// come back as true arcs. Result polygon k of the clipper is tagged k + 1,
// a hole -(k + 1).
namespace polycalc {

// A set of shapes an operation reads; the shapes belong to someone else.
using shape_set = std::span<calc_shape* const>;

// Above this many shapes a union is cut into a merge tree, on the pool or,
// without one, on the calling thread: the clipper's cost grows faster than
// n log n, so many small calls beat one large one.
inline constexpr size_t union_serial_limit = 1000;

// How a path takes part in a polyclip union (the hole byte of _cclp_add).
inline constexpr uint8_t clip_solid_path = 0;
inline constexpr uint8_t clip_hole_path = 1;
// A ring of an earlier union result: counter-clockwise adds, clockwise (a
// hole) takes away only as long as nothing else covers it.
inline constexpr uint8_t clip_oriented_path = 2;

// Feeds every shape's outline to a new polyclip clipper (clear shapes as
// holes) and unions them; the clipper is released before this returns.
// With a registry the outlines register their arcs. Null when polyclip is
// unavailable or refuses the operation.
void* union_outlines(const polyclip_table& clip, shape_set shapes, arc_registry* registry);

// Calls f(x, y pairs in clip units, k, hole) for every polygon of a result.
template <class F>
void for_each_result_polygon(const polyclip_table& clip, void* result, F&& f) {
    int32_t count = 0, hole = 0;
    for (int32_t k = 0;; ++k) {
        const double* xy = clip.get(result, k, &count, &hole);
        if (!xy) break;
        f(std::span<const double>(xy, 2 * static_cast<size_t>(std::max(count, 0))), k, hole != 0);
    }
}
// Appends result polygon k as the serial union does: tagged k + 1, a hole of
// 3 or more points -(k + 1), dest's tag left at that tag; a point polygon of
// fewer than min_points points is dropped after taking its number.
void append_result_polygon(std::span<const double> xy, int32_t k, bool hole, arc_registry* registry, calc_list& dest,
                           size_t min_points, std::vector<arc_vertex>& scratch);
// The same for result polygon k of `points` points already made a shape.
void append_result_shape(shape_ptr s, size_t points, int32_t k, bool hole, calc_list& dest, size_t min_points);
// A result polygon as a shape: an arc polygon when arcs were rebuilt from
// the registry, else a point polygon. Tag and attribute words are 0.
shape_ptr result_polygon_shape(std::span<const double> xy, arc_registry* registry, std::vector<arc_vertex>& scratch);
std::vector<geo_point> from_clip_units(std::span<const double> xy);

// The shapes whose outline is a circle holding every other shape (all dark
// rounds nested in the largest): that largest round, else null.
const calc_shape* find_enclosing_circle(shape_set shapes);

// Unions into dest; n > 1000 goes to the merge tree. Result polygons of fewer
// than 3 points are dropped. False when polyclip was needed and failed, or
// when the progress stopped the union; dest is then unchanged. Only the
// merge tree reports progress: smaller unions take a moment.
bool side_polygons(shape_set shapes, calc_list& dest, const union_progress* progress = nullptr);
// The union on the calling thread, keeping every result; above the serial
// limit through the merge tree.
bool union_shape_set(shape_set shapes, calc_list& dest, const union_progress* progress = nullptr);

// Union of earlier union results with further shapes. `results` holds outer
// contours (positive tags) and holes (negative tags). They re-enter the
// clipper as oriented rings, so that shapes covering a hole fill it instead
// of being cut by it, and islands inside a hole survive. Clear shapes among
// `shapes` cut everything.
bool union_with_results(std::span<const shape_ptr> results, shape_set shapes, calc_list& dest);

// The shapes of a list, or of an owning vector, as a set.
std::vector<calc_shape*> shapes_of(const calc_list& list);
std::vector<calc_shape*> pointers_of(const std::vector<shape_ptr>& shapes);

}  // namespace polycalc
