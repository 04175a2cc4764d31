#pragma once

#include <cstdint>
#include <span>

#include "geometry/contour.h"
#include "geometry/shape.h"
#include "geometry/shape_list.h"
#include "output/laser/stencil_job.h"

namespace dova::boardcore {

// Fills of mark areas: hatch lines g apart, horizontal then vertical, each
// line's spans alternating direction, with an outline traced around the
// area; or concentric contours.
//
// Every fill refuses a spacing below cut_path_min_spacing, one not finite,
// and one that would give an area more than cut_path_max_passes lines:
// false at once, nothing appended. Such a spacing is a typing error, and
// following it would fill memory or never end.

// mark_type values of the stencil job parameters.
inline constexpr int32_t mark_fill_hatch = 0;
inline constexpr int32_t mark_fill_concentric = 1;

// Hatch spans of the closed contour: lines from g/4 inside its box,
// crossing pairs as a move and a line; an odd last crossing is dropped.
bool polygon_hatch_steps(std::span<const geo_point> contour, cut_path& path, double g);
// The same across contours (outer contour first, then holes): only the
// area inside an odd number of them is hatched; the lines span the first
// contour's box, nothing when it has fewer than 3 points.
bool contours_hatch_steps(std::span<const point_contour> contours, cut_path& path, double g);

// One shape: an open stroke is traced once; a closed one is hatched and
// then outlined 0.75 g outside (a copy grown by 1.5 g).
bool append_hatch_fill(const shape_value& shape, cut_path& path, double g);

// The fill of one mark region, given its merged outline (outer contour
// first, holes after, with negative tags). Concentric fills ignore holes.
// Hatch fills outline the outer contour 0.75 g outside and each hole 0.75 g
// inside it, then hatch the area between; a region of one shape is hatched
// first and outlined after. False for an empty outline (or a refused
// spacing); a fill type of 2 or more gives no steps and true.
bool mark_region_steps(const Tbase_shapeEx& merged_outline, cut_path& path, double g, int32_t mark_type);

}  // namespace dova::boardcore
