#pragma once

#include <vector>

#include "geometry/contour.h"
#include "geometry/shape.h"

namespace dova::boardcore {

// The contours the laser's centre follows so that its cut, a wide, ends on
// the shape's outline: every closed outline moved a/2 inward. Open strokes
// (hairline tracks and arcs, polylines, arc polylines, and tracks narrower
// than the kerf) are followed along their centre line; open is one flag for
// the whole shape.
//
// Rectangles narrower than a, and stroked arcs of a width of 1e-5 or more,
// give nothing. Polygons and arc polygons are offset by -a through polycalc
// (a change of size, so a/2 per side); a rectangular-pen track that does not
// run along an axis is offset the same way, since shrinking its pen would
// move the slanted sides in by more than a/2.
//
// False, with nothing appended, for a kerf that is negative or not finite,
// or when an offset cannot run (polycalc missing).
bool kerf_contours(const shape_value& shape, std::vector<point_contour>& polygons, std::vector<arc_contour>& paths,
                   bool& open, double a);

}  // namespace dova::boardcore
