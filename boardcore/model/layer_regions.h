#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/shape_list.h"
#include "model/gbr_layer.h"
#include "output/worker_pool.h"

namespace dova::boardcore {

// A layer's merged outline split into connected regions, and the unions of
// those regions. polycalc does the polygon work and must be bindable; every
// step reads polycalc's result codes, so a failure is reported, never taken
// for an empty result.

using region_list = std::vector<std::unique_ptr<outline_region>>;

// Shapes grown by this much [in] before the separation of
// build_separated_regions, so that shapes which only touch share a region.
inline constexpr double touching_grow_width = 2e-9;
// A worker leaves a region whose polycalc list holds this many objects or
// more to the calling thread, where polycalc may use its own union pool.
inline constexpr int64_t merge_job_max_objects = 1000;

// Splits the outline into connected regions appended to regions, largest
// contour bounding box first (exact areas, ties in group order). Each shape
// moves into its region's contours with the id it had in the outline, and
// the outline is emptied. Shapes that give polycalc no
// object belong to no region and are dropped. arcs_as_lines: stroked arcs
// are separated as line pieces along their centre line. Nothing when
// regions is not empty or the outline has no shapes (true). False, with
// outline and regions untouched, when polycalc is missing or the
// separation failed.
bool outline_split_regions(Tbase_shapeEx& outline, region_list& regions, double grow_width = 0.0,
                           bool arcs_as_lines = true);

// The union of one region's contours (contour ids renumbered 1..n, duplicate
// shapes dropped) replaces its union: outer contours positive, holes
// negative. False, the union left empty, when polycalc is missing or the
// union failed.
bool merge_outline_region(outline_region& region);

// Merges every region whose union is still empty: the large ones alone, a
// small total one after the other with progress, the rest in slices on the
// worker pool (output/region_merge.h). False when a union failed; every
// union of the list is then emptied, so that no caller reads a partial
// result.
bool regions_merge_outlines(region_list& regions,
                            const std::function<worker_pool&()>& start_pool = start_worker_pool);
// One region after the other on the calling thread: progress 100 (i + 1) / n
// before each region with contours, which is merged when its union is empty.
// False when a union failed (the unions made stay).
bool regions_merge_outlines_serial(region_list& regions);

// Appends an independent copy of every shape of from, each with its id.
void append_shape_copies(const Tbase_shapeEx& from, Tbase_shapeEx& to);
// The outline's ids become 1, 2, ..., n (lent entries stay lent).
void renumber_ids(Tbase_shapeEx& outline);

// The process-wide scratch outline of the output routines. Only one layer
// may run a region collection at a time.
Tbase_shapeEx& scratch_outline();

}  // namespace dova::boardcore
