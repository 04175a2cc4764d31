// Trace modification at a point: the picking step finds the trace under the
// cursor and keeps an edited preview; each commit step applies the final
// geometry to the preview and puts it in place of the source trace.
#include "model/trace_point_edit.h"

#include <algorithm>

#include "geometry/outline_edit.h"
#include "model/gbr_sublayer.h"

namespace dova::boardcore {

namespace {

trace_edit_state edit_state;

constexpr int32_t trace_edit_last_type = 8;

bool is_pick(int32_t type) { return type % 2 == 1; }

// The type's outline edit routine; in picking mode it leaves the trace as
// it is and returns the edited copy, in commit mode it edits the trace in
// place and returns null.
std::shared_ptr<gbr_item_trace> run_edit(int32_t type, gbr_item_trace& trace, geo_point p, double tolerance,
                                         outline_edit_state& record) {
    switch (type) {
        case trace_edit_add_vertex:
        case trace_edit_add_vertex + 1:
        case trace_edit_move_vertex + 1:  // placing the moved vertex is the add step's place
            return gbr_item_trace::from_add_vertex(trace, p, tolerance, record);
        case trace_edit_move_vertex: return gbr_item_trace::from_move_vertex(trace, p, tolerance, record);
        case trace_edit_move_edge:
        case trace_edit_move_edge + 1: return gbr_item_trace::from_move_edge(trace, p, tolerance, record);
        case trace_edit_edge_to_arc:
        case trace_edit_edge_to_arc + 1: return gbr_item_trace::from_edge_to_arc(trace, p, tolerance, record);
        default: return nullptr;
    }
}

}  // namespace

trace_edit_state& trace_edit() { return edit_state; }

void reset_trace_edit() {
    edit_state.preview.reset();
    edit_state.source.reset();
    set_outline_edit_index(-1);
}

int32_t gbr_sublayer::modify_trace_at_point(draw_handle o, geo_point p, double tolerance, int32_t type,
                                            outline_edit_state& record, item_list& removed, item_list& added) {
    if (type < trace_edit_add_vertex || type > trace_edit_last_type) return 0;
    trace_edit_state& state = edit_state;
    if (is_pick(type)) {
        reset_trace_edit();
        selected.clear();
        for (const item_ptr& item : items) {
            if (item->kind() != item_kind_trace) continue;
            auto trace = std::static_pointer_cast<gbr_item_trace>(item);
            state.source = trace;
            if (auto preview = run_edit(type, *trace, p, tolerance, record)) {
                state.preview = std::move(preview);
                return 1;
            }
        }
        return 0;
    }

    // Nothing changes unless the pick still stands and its trace is here:
    // the layer offers the commit to each sub-layer in turn.
    const std::shared_ptr<gbr_item_trace> source = state.source.lock();
    if (!source || !state.preview || outline_edit_index() < 0) return 0;
    if (std::none_of(items.begin(), items.end(), [&](const item_ptr& item) { return item == source; })) return 0;

    std::shared_ptr<gbr_item_trace> committed = state.preview;
    run_edit(type, *committed, p, tolerance, record);
    committed->update_bounds();
    selected.assign(1, source.get());
    extract_selected(o, removed);
    added.push_back(committed);
    items.push_back(committed);
    bounds = geo_rect_empty;
    // A further commit edits the result again without a new pick.
    state.source = committed;
    state.preview = std::static_pointer_cast<gbr_item_trace>(committed->clone());
    return 1;
}

}  // namespace dova::boardcore
