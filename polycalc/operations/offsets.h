#pragma once

#include "list/calc_list.h"
#include "list/progress.h"
#include "union/union.h"

// Growing or shrinking shapes by a width change d [inch]: a round's
// diameter and a line's or arc's width grow by d, a rectangle's sides and a
// polygon's edges move out by d / 2 (in for negative d). A shape that the
// change would leave without size (diameter, width or a side 0 or less) is
// dropped. Polygons go through the clipper's offset; arc polygons get their
// arcs back from the arcs registered grown and shrunk by d.
namespace polycalc {

// Appends the grown shapes of the set to dest; progress gets 100 i / n
// before shape i. False, with dest unchanged, when the clipper failed or
// the progress stopped the offset.
bool offset_shapes(shape_set shapes, calc_list& dest, double d, progress_relay& progress);
inline bool offset_shapes(shape_set shapes, calc_list& dest, double d, calc_progress_callback progress) {
    progress_relay relay(progress);
    return offset_shapes(shapes, dest, d, relay);
}
bool offset_shape(const calc_shape& shape, double d, calc_list& dest);

}  // namespace polycalc
