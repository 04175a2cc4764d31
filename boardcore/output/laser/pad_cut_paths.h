#pragma once

#include <vector>

#include "geometry/shape.h"
#include "output/laser/stencil_job.h"

namespace dova::boardcore {

// The cut paths of one pad: its kerf contours (kerf_contours with the laser
// diameter a), each closed one entered through a lead-in of length x from
// its pierce point, open ones traced from their start. Non-empty paths are
// appended to paths; a closed contour without a pierce point is still cut,
// entered at its own start, and its steps are also appended to failures.
//
// False, nothing appended, when a or x is negative or not finite, or when
// the kerf offset cannot run. Everything the call uses is its own, so pads
// may be computed on several threads at once.
bool pad_cut_paths(const shape_value& pad, double x, std::vector<cut_path>& paths, std::vector<cut_path>& failures,
                   double a);

}  // namespace dova::boardcore
