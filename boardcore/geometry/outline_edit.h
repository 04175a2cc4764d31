#pragma once

#include <cstdint>

#include "common/geo_types.h"

namespace dova::boardcore {

// Interactive outline editing: delete, add or move a vertex, move an edge,
// bend an edge into an arc. A pick (index < 0) finds the vertex or edge under
// the cursor, writes the preview shape and the state, and sets the index of
// the vertex or element the place steps will change; a place step (index >= 0)
// changes the preview with what the user chose, as often as the cursor moves.

// The rubber band and the user's choice, per tool:
//   add vertex / edge to arc pick: p[0] = p[1] = edge start, p[2] = edge end;
//   move vertex pick: previous, picked, next vertex; place: p[1] is the new place;
//   move edge pick: vertex before, edge start, edge end, vertex after (a
//   neighbour that does not exist is (1e50, 1e50)); place: p[0], p[1] the
//   edge's new ends;
//   edge to arc place: centre (p[0]), the two angles [deg] (p[1].x, p[1].y),
//   p[2].x unused, the diameter (p[2].y).
struct outline_edit_state {
    geo_point p[4]{};
};
static_assert(sizeof(outline_edit_state) == 64);

inline constexpr double outline_edit_no_neighbour = 1e50;

// The index picked last, -1 for none. One interactive thread drives the
// editor; the caller resets it before every pick step and refuses a place
// step while it is negative.
int32_t outline_edit_index();
void set_outline_edit_index(int32_t index);

}  // namespace dova::boardcore
