#pragma once

#include <cstdint>
#include <functional>

#include "common/polycalc_api.h"
#include "geometry/shape.h"

namespace dova::boardcore {

class Tbase_shapeEx;

// The bridge between shape lists and polycalc's object lists. Every object
// carries the tag of the shape it came from (its sign is the polarity), and
// shapes read back carry their object's tag. polycalc must be bound.

// One object as polycalc's sequential reader gives it.
struct calc_object {
    int32_t kind = polycalc_api::read_end;
    geo_point a{};
    geo_point b{};
    double va = 0.0;
    double vb = 0.0;
    int32_t tag = 0;
    void* data = nullptr;  // points or vertices, owned by the list
    int32_t count = 0;
};
// The object at the list's read cursor, the cursor advanced; false at the
// end of the list (or when the reader is not bound).
bool calc_read_next(polycalc_api::list list, calc_object& out);

// Adds one shape as polycalc objects (strokes as round-ended lines, arcs and
// arc paths kept whole, rectangular pens as their swept polygons); returns
// the number of objects added, 0 for a point or an empty shape.
int32_t add_shape_to_calc(polycalc_api::list list, const shape_value& shape);
// Drops duplicate shapes from the list (remove_duplicates), then adds every
// shape with its tag. Returns how many shapes produced objects; has_clear is
// set when one of them has a negative tag.
int32_t calc_list_add_outline_normalized(Tbase_shapeEx& outline, polycalc_api::list list, bool& has_clear);
// Appends the list's objects to the outline, each with its object's tag:
// rounds as circles, polygons, lines as round-pen tracks, rectangles, arc
// polygons and stroked arcs (width 0). Other objects are skipped.
void calc_list_read_outline(polycalc_api::list list, Tbase_shapeEx& outline);
// Runs one polycalc operation over the outline: its shapes go into a new
// list as calc_list_add_outline_normalized adds them, op(source, result)
// fills a second list, and the result's objects replace the outline's shapes
// with the tags polycalc gave them. False, the outline untouched, when the
// list entries are not bound or a list cannot be made. The caller binds
// polycalc first and checks the operation's own slot.
bool calc_outline_apply(Tbase_shapeEx& outline,
                        const std::function<void(polycalc_api::list source, polycalc_api::list result)>& op);

}  // namespace dova::boardcore
