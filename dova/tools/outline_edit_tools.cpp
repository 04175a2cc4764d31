/*
 * Edits outline vertices and segments through boardcore, mostly in two clicks: the first picks
 * what lies under the cursor, the second sends its new place. has_first_ says which click is due;
 * arm() sets it after a successful pick, and Activate(), also reached through after_edit(), clears
 * it. Requests and answers share one online_edit_record, passed through send(). Picked points are
 * kept in board coordinates beside pixel copies for drawing, so recompute_device_points() has to
 * run before arm() and after each view change. Deleting a vertex takes a single click and does not
 * arm.
 */
#include "tools/outline_edit_tools.h"

#include <cmath>

#include "tools/drawing_tool.h"
#include "tools/tool_manager.h"

namespace dova::tools {

namespace {

geo_point add(geo_point a, geo_point b) { return {a.x + b.x, a.y + b.y}; }
geo_point sub(geo_point a, geo_point b) { return {a.x - b.x, a.y - b.y}; }
geo_point midpoint(geo_point a, geo_point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// A reported point far out stands for "none"; it is never converted, as
// its pixel would not fit an int.
bool present(geo_point p) { return p.x < online_edit_no_neighbour_from; }

// (a - o) x (b - o) on pixels, exact in 64 bits.
int64_t device_cross(device_point o, device_point a, device_point b) {
    // Each first operand is widened before the subtraction, so far-apart pixels cannot overflow an
    // int. For o (0,0), a (1,0), b (0,1) the result is 1.
    return (int64_t(a.x) - o.x) * (int64_t(b.y) - o.y) - (int64_t(a.y) - o.y) * (int64_t(b.x) - o.x);
}

}  // namespace

// --- the shared state ---

void outline_edit_tool::Activate() {
    dova_doing_now::Activate();
    // Cleared before the tips check, so the tool starts at its first click even with tips off.
    has_first_ = false;
    tool_manager& m = manager();
    if (!m.tips_on()) return;
    m.host().SetInfoText(m.Text(tips_.section, u"first", tips_.first_default));
    m.Redraw();
}

// Call it last after a pick: the redraw may draw the figure, which reads the points stored by
// then.
void outline_edit_tool::arm() {
    has_first_ = true;
    tool_manager& m = manager();
    if (!m.tips_on() || tips_.second_default.empty()) return;
    m.host().SetInfoText(m.Text(tips_.section, u"second", tips_.second_default));
    m.Redraw();
}

void outline_edit_tool::after_edit() {
    tool_manager& m = manager();
    // Comes before the redraw, so that has_first_ is already false and the finished figure is not
    // drawn again.
    Activate();
    m.host().UpdateUndoRedoItems();
    m.Redraw();
    m.host().SyncLayerList();
}

void outline_edit_tool::DrawOverlay() {
    overlay_surface& o = manager().overlay();
    const uint64_t paint = manager().screen_paints;
    if (overlay_phase == overlay_erase) {
        // Only what is still on the screen: a repaint since took it away.
        if (!shown_ || shown_paint_ != paint) return;
        o.DrawCursorCross(current_device_);
        // Drawing again removes the earlier drawing, so this goes by what was drawn, not by
        // has_first_. If a pick armed the tool since, only the cross is on the screen, and drawing
        // the figure here would add it.
        if (figure_drawn_) draw_figure(o);
        return;
    }
    shown_ = true;
    shown_paint_ = paint;
    figure_drawn_ = has_first_;
    o.DrawCursorCross(current_device_);
    if (has_first_) draw_figure(o);
}

// Board points outlast a zoom or scroll, their pixels do not, so the cursor's pixel and the picked
// points' are derived anew.
void outline_edit_tool::OnViewChanged() {
    current_device_ = device_of(current_board_);
    recompute_device_points();
}

void outline_edit_tool::SetCursorPoint(device_point device, geo_point board) {
    current_device_ = device;
    current_board_ = board;
}

void outline_edit_tool::OnMouseMove(device_point device, geo_point board, bool, bool) {
    // The change is handed over as a callable, not made beforehand, because erasing the old figure
    // needs the old cursor position.
    move_figure([&] { SetCursorPoint(device, board); });
}

void outline_edit_tool::OnRButtonUp(device_point, geo_point, bool, bool) {
    has_first_ = false;
    manager().SelectDefaultTool();
}

// A click can arrive at a point no mouse move reported; the figure is then brought there first. At
// an unchanged point nothing is redrawn.
void outline_edit_tool::take_click(device_point device, geo_point board) {
    if (device == current_device_ && board.x == current_board_.x && board.y == current_board_.y) return;
    move_figure([&] { SetCursorPoint(device, board); });
}

double outline_edit_tool::pick_tolerance() const {
    const tool_manager& m = manager();
    // Half the snap distance in board units: 10 pixels at 0.001 per pixel give 0.005.
    return (m.snap_pixels() / 2) * m.pixel_length();
}

online_edit_record outline_edit_tool::pick_request(geo_point click) const {
    online_edit_record r;
    const double tolerance = pick_tolerance();
    r.pair(1) = click;
    r.pair(2) = {tolerance, tolerance};
    return r;
}

// boardcore writes its answer into the same record, so callers read the pairs after the call. They
// treat a result of 0 as nothing picked or changed, except delete, which ignores it.
int32_t outline_edit_tool::send(int32_t code, online_edit_record& record) const {
    const tool_manager& m = manager();
    return m.boardcore()._dova_pad_ch_online(m.work(), 0, code, &record);
}

device_point outline_edit_tool::device_of(geo_point board) const { return manager().to_device(board); }

// --- delete vertex ---

dova_doing_ol_delvex::dova_doing_ol_delvex(tool_manager& m)
    : outline_edit_tool(m, "dova_doing_ol_delvex", {u"tipdelvex", u"Del `vex:  Point...", u""}) {}

void dova_doing_ol_delvex::OnLButtonUp(device_point device, geo_point board, bool, bool) {
    take_click(device, board);
    online_edit_record r = pick_request(board);
    send(online_edit_delete_vertex, r);
    // boardcore answers 0 whether or not a vertex went: the view is drawn
    // again either way.
    tool_manager& m = manager();
    m.host().UpdateUndoRedoItems();
    m.Redraw();
    m.host().SyncLayerList();
}

// --- move vertex and add vertex ---

void neighbour_lines_tool::OnLButtonUp(device_point device, geo_point board, bool, bool) {
    take_click(device, board);
    online_edit_record r = pick_request(board);
    if (!has_first_) {
        // Without a hit the tool stays at its first click, and the user can try again.
        if (send(pick_code_, r) == 0) return;
        neighbour_[0] = r.pair(4);
        neighbour_[1] = r.pair(6);
        recompute_device_points();
        // The snap point is the tool's choice: snap_after_pick() is overridden for adding a
        // vertex.
        manager().last_snap_point = snap_after_pick(r);
        arm();
        return;
    }
    r.pair(5) = board;
    // A refused placing keeps has_first_ and the neighbours, so another position can be clicked
    // without picking again.
    if (send(place_code_, r) == 0) return;
    after_edit();
}

// The pixel of an absent neighbour goes stale, but draw_figure makes the same present() test
// before using it.
void neighbour_lines_tool::recompute_device_points() {
    for (int i = 0; i < 2; ++i)
        if (present(neighbour_[i])) neighbour_device_[i] = device_of(neighbour_[i]);
}

void neighbour_lines_tool::draw_figure(overlay_surface& o) {
    // A vertex at the end of an open trace has one neighbour; two lines on
    // one another would cancel out.
    const bool first = present(neighbour_[0]);
    const bool second = present(neighbour_[1]);
    if (first) o.DrawRubberLine(neighbour_device_[0], current_device_);
    // Pixels are compared, not board points, since two distinct neighbours can share a pixel when
    // zoomed out.
    if (second && !(first && neighbour_device_[1] == neighbour_device_[0]))
        o.DrawRubberLine(neighbour_device_[1], current_device_);
}

dova_doing_ol_movevec::dova_doing_ol_movevec(tool_manager& m)
    : neighbour_lines_tool(m, "dova_doing_ol_movevec",
                           {u"tipmovevex", u"move vex:  select vex and move...", u"move vex:  select new set"},
                           online_edit_pick_vertex, online_edit_move_vertex) {}

dova_doing_ol_addvex::dova_doing_ol_addvex(tool_manager& m)
    : neighbour_lines_tool(m, "dova_doing_ol_addvex", {u"tipaddvex", u"Add vex:  select line ...", u"Add vex:  new set..."},
                           online_edit_pick_segment_for_vertex, online_edit_insert_vertex) {}

geo_point dova_doing_ol_addvex::snap_after_pick(const online_edit_record& reported) const {
    // Here pairs 4 and 6 are the ends of the picked segment: (0,0) and (4,2) give the snap point
    // (2,1).
    return midpoint(reported.pair(4), reported.pair(6));
}

// --- move segment ---

dova_doing_ol_moveline::dova_doing_ol_moveline(tool_manager& m)
    : outline_edit_tool(m, "dova_doing_ol_moveline",
                        {u"tipmoveline", u"Move `Line:  get line...", u"Move `Line: move to..."}) {}

void dova_doing_ol_moveline::OnLButtonUp(device_point device, geo_point board, bool, bool) {
    take_click(device, board);
    if (!has_first_) {
        record_ = pick_request(board);
        const int32_t answer = send(online_edit_pick_segment_to_move, record_);
        if (answer < 1) return;
        // 1 the segment alone; 2 added for a previous vertex, 4 for a next one.
        mode_ = ((answer & 2) ? 1 : 0) + ((answer & 4) ? 2 : 0);
        const geo_point s = record_.pair(5), e = record_.pair(6);
        middle_ = midpoint(s, e);
        // From here on pairs 1 and 2 hold the ends relative to the middle, so the segment hangs by
        // its middle from the cursor. Ends (2,1) and (6,3) become (-2,-1) and (2,1); a click at
        // (10,5) then sends (8,4) and (12,6).
        record_.pair(1) = sub(s, middle_);
        record_.pair(2) = sub(e, middle_);
        manager().last_snap_point = middle_;
        recompute_device_points();
        arm();
        return;
    }
    // A separate record leaves the offsets in record_ intact, so after a refusal the next click
    // can still use them.
    online_edit_record r;
    r.pair(1) = add(board, record_.pair(1));
    r.pair(2) = add(board, record_.pair(2));
    if (send(online_edit_move_segment, r) == 0) return;
    after_edit();
}

// Both the answer's bit and a real point are required. Answer 3 gives mode_ 1, 5 gives 2 and 7
// gives 3.
bool dova_doing_ol_moveline::has_previous() const { return (mode_ & 1) && present(record_.pair(4)); }
bool dova_doing_ol_moveline::has_next() const { return (mode_ & 2) && present(record_.pair(7)); }

void dova_doing_ol_moveline::recompute_device_points() {
    if (has_previous()) previous_device_ = device_of(record_.pair(4));
    if (has_next()) next_device_ = device_of(record_.pair(7));
}

void dova_doing_ol_moveline::draw_figure(overlay_surface& o) {
    // The moving ends are not cached but follow current_board_, which therefore must not change
    // between a draw and its erase.
    const device_point a = device_of(add(current_board_, record_.pair(1)));
    const device_point b = device_of(add(current_board_, record_.pair(2)));
    o.DrawRubberLine(a, b);
    if (has_previous()) o.DrawRubberLine(a, previous_device_);
    if (has_next()) o.DrawRubberLine(b, next_device_);
}

// --- segment to arc ---

dova_doing_ol_linetoarc::dova_doing_ol_linetoarc(tool_manager& m)
    : outline_edit_tool(m, "dova_doing_ol_linetoarc", {u"tilinetoarc", u"To arc:  select line ...", u"To arc:  set ..."}) {
}

void dova_doing_ol_linetoarc::OnLButtonUp(device_point device, geo_point board, bool, bool) {
    take_click(device, board);
    if (!has_first_) {
        online_edit_record r = pick_request(board);
        if (send(online_edit_pick_segment_for_arc, r) < 1) return;
        start_ = r.pair(5);
        end_ = r.pair(6);
        recompute_device_points();
        manager().last_snap_point = midpoint(start_, end_);
        arm();
        return;
    }
    // The second click is a third point on the arc, between the fixed start and end.
    online_edit_record r = ArcThroughPointRecord(board, start_, end_);
    if (send(online_edit_segment_to_arc, r) == 0) return;
    after_edit();
}

void dova_doing_ol_linetoarc::recompute_device_points() {
    start_device_ = device_of(start_);
    end_device_ = device_of(end_);
}

void dova_doing_ol_linetoarc::draw_figure(overlay_surface& o) {
    device_point centre;
    int32_t radius = 0;
    // Three points on one line have no circle, so no figure is drawn then. Erasing repeats the
    // same integer computation and reaches the same result.
    if (!CircleFrom3PointsInt(current_device_, start_device_, end_device_, centre, radius)) return;
    // Example with y down: cursor (5,0), start (0,5), end (10,5) give a cross product of -50, so
    // the arc is drawn from the end's angle to the start's, over the top where the cursor is.
    const double a_start = ScreenAngleDeg(centre, start_device_);
    const double a_end = ScreenAngleDeg(centre, end_device_);
    // With y down a positive cross product puts the cursor on the arc that
    // runs counter-clockwise on the screen from the start to the end. The
    // sweep stays positive: a negative one would draw the same points as
    // the other branch, the arc away from the cursor.
    if (device_cross(current_device_, start_device_, end_device_) > 0)
        draw_screen_arc(o, centre, radius, a_start, a_end);
    else
        draw_screen_arc(o, centre, radius, a_end, a_start);
}

// Fills the request for an arc from s to e through c: pair 1 the centre, pair 2 the angles, pair
// 3's y the diameter.
online_edit_record ArcThroughPointRecord(geo_point c, geo_point s, geo_point e) {
    online_edit_record r;
    geo_point centre;
    double radius = 0.0;
    // Points in line give no arc; only the middle of the segment is filled in, and the other pairs
    // stay as constructed.
    if (!CircleFrom3Points(c, s, e, centre, radius)) {
        r.pair(1) = midpoint(s, e);
        return r;
    }
    // With y up, a positive value means the counter-clockwise arc from e to s holds c. For c
    // (0,1), s (-1,0), e (1,0) it is 2, so the angles run from 0 to 180 about (0,0), through the
    // top.
    const double cross = (s.x - c.x) * (e.y - c.y) - (s.y - c.y) * (e.x - c.x);
    double from = LineAngleDeg(centre, cross > 0 ? e : s);
    double to = LineAngleDeg(centre, cross > 0 ? s : e);
    // Keeps the sweep positive across the zero direction: with c at (0,-1) instead, 180 to 0
    // becomes 180 to 360, through the bottom.
    if (to < from) to += 360.0;
    r.pair(1) = centre;
    r.pair(2) = {from, to};
    r.pair(3).y = 2 * radius;
    return r;
}

}  // namespace dova::tools
