/*
 * Runs two tools that take a line from two clicks: one reports its length and angle and leaves it
 * on the view as a segment, the other has boardcore select by it. The shared base holds the start
 * and current points in both device and board coordinates, moves the current one with the cursor
 * and draws the rubber line. A first click sets has_first_, a second uses the line and clears it,
 * and the right button drops an open line and returns to the default tool. The text helpers keep
 * no state, so the flag tool uses them too.
 */
#include "tools/measure_tools.h"

#include <cmath>

#include "services/main_settings.h"
#include "tools/tool_manager.h"
#include "tools/wide_format_p.h"

namespace dova::tools {

void two_click_line_tool::DrawOverlay() {
    overlay_surface& o = manager().overlay();
    o.DrawCursorCross(current_device_);
    if (overlay_phase == overlay_erase) {
        // Tests line_drawn_, not has_first_: a click may have changed has_first_ since the line
        // was drawn, and only a line that was drawn may be erased.
        if (line_drawn_) o.DrawRubberLine(first_device_, current_device_);
        return;
    }
    line_drawn_ = has_first_;
    if (has_first_) o.DrawRubberLine(first_device_, current_device_);
}

void two_click_line_tool::SetCursorPoint(device_point device, geo_point board) {
    current_device_ = device;
    current_board_ = board;
    adjust_current();
}

void two_click_line_tool::OnMouseMove(device_point device, geo_point board, bool, bool) {
    // The points change only inside the callable, because the erase phase finds the old figure by
    // these same fields.
    move_figure([&] {
        current_device_ = device;
        current_board_ = board;
        adjust_current();
    });
    after_move();
}

void two_click_line_tool::OnViewChanged() {
    // The board points hold across a zoom or pan; the device points are derived from them again.
    first_device_ = manager().to_device(first_board_);
    current_device_ = manager().to_device(current_board_);
}

std::u16string MeasurementText(geo_point first, geo_point current, double u, std::u16string_view distance_label,
                               std::u16string_view angle_label, std::u16string_view end_text) {
    const double distance = std::hypot(current.x - first.x, current.y - first.y) * u;
    const double angle = LineAngleDeg(first, current);
    // From the first point to the current one, as the angle is measured:
    // a point up and to the right reads 45 degrees with dx and dy above 0.
    const double dx = (current.x - first.x) * u;
    const double dy = (current.y - first.y) * u;
    // A larger unit factor needs fewer decimals: 1000 per inch gives 3, 25.4 gives 4 and 1 gives
    // 5. From (0, 0) to (0.3, 0.4) inches at 25.4, the distance is 0.5 * 25.4 = 12.7, with dx 7.62
    // and dy 10.16.
    const int decimals = u > 100 ? 3 : u > 10 ? 4 : 5;
    return std::u16string(distance_label) + u":" + fixed_text(distance, decimals) + u"   " +
           std::u16string(angle_label) + u":" + fixed_text(angle, 3) + u"  dx:" + fixed_text(dx, decimals) +
           u"  dy:" + fixed_text(dy, decimals) + u"  " + std::u16string(end_text);
}

std::u16string MeasuringInfoText(const tool_manager& m, geo_point first, geo_point current) {
    const std::u16string end = m.tips_on() ? m.Text(u"tipmeasure", u"endstr", u"right press end") : u" ";
    return MeasurementText(first, current, m.settings().DisplayUnitFactor,
                           m.Text(u"tipmeasure", u"distance", u"Distance"), m.Text(u"tipSelect", u"selangle", u"angle"),
                           end);
}

// --- point-to-point measuring ---

void ShowMeasureStartTip(tool_manager& m) {
    if (!m.tips_on()) return;
    m.host().SetInfoText(m.Text(u"tipmeasure", u"start", u"Measure: Point to Point..."));
    m.Redraw();
    m.host().SyncLayerList();
}

void dova_doing_measurepp::Activate() {
    dova_doing_now::Activate();
    has_first_ = false;
    constrain_ = 0;
    ShowMeasureStartTip(manager());
}

// The device and the board point are bent each by the same rule.
void dova_doing_measurepp::adjust_current() {
    // Without a first point there is nothing to bend about, so the first click stays where it was
    // made.
    if (!has_first_ || constrain_ != 1) return;
    current_board_ = ConstrainTo45(current_board_, first_board_);
    current_device_ = ConstrainTo45(current_device_, first_device_);
}

void dova_doing_measurepp::after_move() {
    // Before the first click the start prompt stays in the info line.
    if (!has_first_) return;
    tool_manager& m = manager();
    m.host().SetInfoText(MeasuringInfoText(m, first_board_, current_board_));
    m.Redraw();
    m.host().SyncLayerList();
}

void dova_doing_measurepp::OnLButtonUp(device_point device, geo_point board, bool, bool) {
    tool_manager& m = manager();
    if (!has_first_) {
        has_first_ = true;
        first_device_ = device;
        // The current point starts on the first one, so the measured length is zero until the
        // cursor moves.
        first_board_ = current_board_ = board;
        m.last_snap_point = board;
        ShowMeasureStartTip(manager());
    } else {
        // The segment ends where the (constrained) rubber line ended, not at
        // the raw click.
        m.SetMeasureSegment(first_board_, current_board_);
        m.last_snap_point = board;
        if (m.host().ToolOptionPanelExists()) m.host().ShowToolOptionPanel(false);
        // Cleared before the redraw, so the draw phase leaves out the rubber line now that the
        // segment stands in its place.
        has_first_ = false;
    }
    m.Redraw();
    m.host().SyncLayerList();
}

void dova_doing_measurepp::OnRButtonUp(device_point, geo_point, bool, bool) {
    has_first_ = false;
    manager().measure_segments.clear();
    manager().SelectDefaultTool();
}

bool dova_doing_measurepp::OnKeyUp(uint32_t key, bool, bool) {
    if (key != vk_space) return false;
    constrain_ = constrain_ == 1 ? 0 : 1;
    // Replays the last position as a move, so the line bends and the text updates without the
    // mouse. Switching the constraint off replays the point already bent, which stays until the
    // next real move.
    OnMouseMove(current_device_, current_board_, false, false);
    return true;
}

// --- line selection ---

void dova_doing_select_byline::Activate() {
    dova_doing_now::Activate();
    // Reset ahead of the tips check, so a half-drawn line is forgotten with tips off too.
    has_first_ = false;
    if (!manager().tips_on()) return;
    manager().host().SetInfoText(u"Line select...");
    manager().Redraw();
    manager().host().SyncLayerList();
}

void dova_doing_select_byline::OnLButtonUp(device_point device, geo_point board, bool, bool) {
    tool_manager& m = manager();
    if (!has_first_) {
        has_first_ = true;
        first_device_ = device;
        first_board_ = board;
        m.last_snap_point = board;
        return;
    }
    // This tool has no constraint, so the raw click is the line's end.
    m.boardcore()._EDIT_sellectLineBound(m.work(), &first_board_, &board);
    m.last_snap_point = board;
    {
        // The inner block destroys the pause before the redraw below.
        repaint_pause pause(m.host());
        m.ShowSelectionInfo();
    }
    m.Redraw();
    m.host().SyncLayerList();
    if (m.host().ToolOptionPanelExists()) m.host().ShowToolOptionPanel(false);
    has_first_ = false;
}

void dova_doing_select_byline::OnRButtonUp(device_point, geo_point, bool, bool) {
    has_first_ = false;
    manager().SelectDefaultTool();
}

}  // namespace dova::tools
