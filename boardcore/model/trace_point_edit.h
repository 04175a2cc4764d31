#pragma once

#include <memory>

#include "model/gbr_item_trace.h"

namespace dova::boardcore {

// The state of the interactive trace edit between its picking step (mouse
// down) and its commit steps (mouse up): one for the process, used from
// the interface thread only. The picked vertex or edge index lives with
// the outline edit routines (geometry/outline_edit.h).
//
// The source trace is held weakly: undo, delete or a reader may free it
// between pick and commit, and a commit then finds it gone. A commit also
// answers only in the sub-layer whose item list still holds the source.
struct trace_edit_state {
    std::weak_ptr<gbr_item_trace> source;   // the trace the preview replaces
    std::shared_ptr<gbr_item_trace> preview;  // in no list until committed
};

trace_edit_state& trace_edit();
// Forgets source and preview and the picked index (start of every pick).
void reset_trace_edit();

// Edit types of gbr_sublayer::modify_trace_at_point: each odd type picks,
// the even type after it commits.
inline constexpr int32_t trace_edit_add_vertex = 1;
inline constexpr int32_t trace_edit_move_vertex = 3;
inline constexpr int32_t trace_edit_move_edge = 5;
inline constexpr int32_t trace_edit_edge_to_arc = 7;

}  // namespace dova::boardcore
