#pragma once

#include <vector>

#include "common/geo_types.h"
#include "geometry/shape.h"
#include "output/laser/stencil_job.h"

namespace dova::boardcore {

// Plain cut steps of shapes and arc paths (the codes are in
// geometry/cut_paths.h).

// The shape's outline as drawn, without kerf or lead-in: a move to the first
// point and lines to the others, a closed contour ending back at its first
// point; paths of arcs by arc_path_append_cut_steps, closed unless the shape
// is an open stroke. Always true.
bool append_outline_steps(const shape_value& shape, cut_path& path);

// A closed arc contour entered from the pierce point: a move there, a line
// to each element's start (arcs then their end, centre and radius steps),
// and a line back to the first start when the last element starts more than
// 1e-5 from it. Without a found pierce point every step also goes to
// failures, so the writer can show the contour as an error.
void arc_path_append_cut_steps_from(const std::vector<arc_vertex>& arcs, cut_path& path, geo_point pierce,
                                    bool found, cut_path& failures);

// Plain steps of an open stroke: its points (a move and lines), else its
// arc path without the closing line.
void append_open_steps(const std::vector<geo_point>& points, const std::vector<arc_vertex>& arcs, cut_path& path);

}  // namespace dova::boardcore
