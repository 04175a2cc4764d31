#pragma once

#include <polyclipping/clipper.hpp>

#include "clip_engine.h"

namespace polyclip {

// Turns the clipper's flat output (outer rings counter-clockwise, holes
// clockwise, in no particular nesting order) into a polygon set in which
// every outer ring is followed by its own holes. Each hole goes to the
// smallest outer ring that holds it; point-in-polygon is only run against
// outer rings whose box holds the hole's box, found through a grid of boxes,
// and never against the largest such ring, which holds the hole when no
// smaller one does. Near n log n in the number of rings.
polygon_set nest_rings(ClipperLib::Paths&& rings);

}  // namespace polyclip
