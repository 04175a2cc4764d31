/*
 * Turns mouse gestures into boardcore picks and keeps the rubber rectangle on the overlay in step
 * with them. A press stores the start point, moves update the current one, and the release decides
 * between a point pick, a rectangle pick and colour picking, then shows the summary. In two-point
 * mode presses are ignored and two releases set the corners. The tool manager's select_rect_drawn
 * records whether a rectangle is on the screen, apart from the tool's own pressed_ flag. The
 * measuring and character tools reuse these steps and change the prompts, the right click and what
 * follows a pick.
 */
#include "tools/select_tools.h"

#include <algorithm>
#include <cstdlib>

#include "tools/tool_manager.h"

namespace dova::tools {

namespace {

// A release this near its press [pixels] and this soon after it [ms] is a
// click, even when the mouse shook enough to draw a rectangle.
constexpr int32_t click_slop_px = 10;
constexpr int64_t click_time_ms = 200;


// Mode words of a rectangle pick.
constexpr int32_t pick_flashes = 0x10000;
constexpr int32_t pick_tracks_and_texts = 0x20000;
constexpr int32_t pick_take_found = 0x40000;
constexpr int32_t pick_enclosed = 0x80000;
// Bit 31 does not fit a positive int32_t, so the mode is put together as uint32_t and cast only at
// the boardcore call.
constexpr uint32_t pick_remove = 0x80000000u;
// A pick adds to the selection (-1: removes, for a point).
constexpr int32_t pick_add = 1;
constexpr int32_t pick_point_remove = -1;
// The counts record of a pick: three item counts, the part count, 0, the
// index of a part hit (or -1), 0.
constexpr std::size_t pick_counts = 7;
constexpr std::size_t pick_part_index = 5;

constexpr int32_t select_connected = 2;

}  // namespace

void dova_doing_select::select_activate() {
    tool_host& host = manager().host();
    if (host.ToolOptionPanelExists()) host.ShowToolOptionPanel(false);
    // Clears any prompt, so a derived tool that wants one must set prompt_ after this call.
    prompt_.reset();
    press_time_ = 0;
    pressed_ = false;
    rect_shown_ = false;
    two_point_ = false;
    if (manager().tips_on()) {
        host.SetInfoText(manager().Text(u"tipSelect", u"selinfo",
                                        u"Select: Point / RECT(-->) / RECT_bound(<--)  / W( two points rect )/shift"));
        manager().Redraw();
        host.SyncLayerList();
    }
}

void dova_doing_select::Activate() { select_activate(); }

void dova_doing_select::select_draw_overlay() {
    overlay_surface& o = manager().overlay();
    if (two_point_) o.DrawSnapMarker(current_device_);
    else o.DrawCursorCross(current_device_);
    // 1 when the last draw pass left a rectangle on the screen, 2 when it did not. The erase pass
    // goes by this and not by pressed_, which may have changed since: a rectangle drawn without a
    // counterpart would appear instead of vanish.
    int32_t& drawn = manager().select_rect_drawn;
    if (overlay_phase == overlay_erase) {
        if (drawn == 1) o.DrawRubberRect(press_device_, current_device_);
        return;
    }
    drawn = pressed_ ? 1 : 2;
    if (pressed_) {
        // Any draw pass during a press marks the gesture as a rectangle; a release that comes
        // before one stays a point pick.
        rect_shown_ = true;
        o.DrawRubberRect(press_device_, current_device_);
    }
}

void dova_doing_select::DrawOverlay() { select_draw_overlay(); }

void dova_doing_select::OnViewChanged() {
    // The start point is converted again too, since both the rectangle and the direction test at
    // the release use its pixels.
    press_device_ = manager().to_device(press_board_);
    current_device_ = manager().to_device(current_board_);
}

void dova_doing_select::SetCursorPoint(device_point device, geo_point board) {
    current_device_ = device;
    current_board_ = board;
}

void dova_doing_select::OnLButtonDown(device_point device, geo_point board, bool, bool) {
    if (two_point_) return;
    // A gesture whose release came outside the view never ended: its
    // rectangle is still on the screen and would stay there for good.
    if (manager().select_rect_drawn == 1) {
        // Inverts the old rectangle away, which works only while both device points still hold its
        // corners, so this comes before they are overwritten below.
        manager().overlay().DrawRubberRect(press_device_, current_device_);
        manager().select_rect_drawn = 2;
    }
    pressed_ = true;
    rect_shown_ = false;
    press_board_ = current_board_ = board;
    press_device_ = current_device_ = device;
    press_time_ = manager().clock().now_ms();
}

void dova_doing_select::select_mouse_move(device_point device, geo_point board) {
    // The new position is stored only inside the callback: an erase pass must still find the old
    // current_device_ to cancel the rectangle drawn there.
    move_figure([&] {
        current_device_ = device;
        current_board_ = board;
    });
}

void dova_doing_select::OnMouseMove(device_point device, geo_point board, bool, bool) {
    select_mouse_move(device, board);
}

void dova_doing_select::show_summary() {
    if (prompt_) {
        manager().ShowSelectionPrompt(*prompt_);
        return;
    }
    repaint_pause pause(manager().host());
    manager().ShowSelectionInfo();
}

// Ends a gesture. With no press on record, as when a right click cleared it during the drag,
// nothing is picked and only the view is refreshed.
void dova_doing_select::OnLButtonUp(device_point d, geo_point b, bool ctrl, bool shift) {
    tool_manager& m = manager();
    tool_host& host = m.host();
    const BoardcoreExportTable& bc = m.boardcore();
    // Only the board point is taken over; current_device_ keeps the corner the rectangle was last
    // drawn to, which erasing it needs.
    current_board_ = b;

    if (two_point_) {
        if (!pressed_) {
            // The first corner; the rubber rectangle follows the mouse from here.
            press_device_ = current_device_ = d;
            press_board_ = current_board_ = b;
            pressed_ = true;
            rect_shown_ = false;
            m.Redraw();
            host.SyncLayerList();
            return;
        }
        rect_shown_ = true;
    }

    // Both limits must hold: a release 7 and 4 pixels away after 150 ms becomes a point pick,
    // while the same shake after 250 ms stays a rectangle if one was drawn.
    if (std::abs(press_device_.x - d.x) < click_slop_px && std::abs(press_device_.y - d.y) < click_slop_px &&
        m.clock().now_ms() - press_time_ < click_time_ms)
        rect_shown_ = false;

    // The part index starts at -1, so the part list gets "no part" unless the pick writes one.
    int32_t counts[pick_counts] = {0, 0, 0, 0, 0, -1, 0};
    int32_t second = 0;
    if (pressed_ && rect_shown_) {
        // Sorting the corners loses the drag direction, which is why it is read from the device
        // points below.
        const double box[4] = {std::min(press_board_.x, b.x), std::min(press_board_.y, b.y),
                               std::max(press_board_.x, b.x), std::max(press_board_.y, b.y)};
        if (ctrl) {
            if (host.ImageModeShown()) host.PickColorsInRect(box, shift);
        } else {
            // Events come in screen pixels, so the direction the user saw
            // decides, in a mirrored view too.
            const bool right_to_left = press_device_.x > d.x;
            // A plain left-to-right drag gives 0x70000, right to left 0xF0000, and with Shift as
            // well 0x800F0000.
            uint32_t mode = pick_flashes | pick_tracks_and_texts | pick_take_found;
            if (right_to_left) mode |= pick_enclosed;
            if (shift) mode |= pick_remove;
            // The first argument stays pick_add even when removing, because a rectangle removes by
            // its mode bit; the point pick below removes by passing -1 there.
            bc._EDIT_sellectObjectRect(pick_add, m.work(), 0, box, static_cast<int32_t>(mode), counts, &second);
            show_summary();
            host.SelectPartListRow(counts[pick_part_index]);
            host.SetCharTemplateSize(box[2] - box[0], box[3] - box[1]);
        }
    } else if (pressed_) {
        if (ctrl) {
            if (host.ImageModeShown()) host.PickColorsAtPoint(b, shift);
        } else {
            bc._EDIT_sellectObjectPoint(shift ? pick_point_remove : pick_add, m.work(), 0, &b, counts, &second);
            show_summary();
            host.SelectPartListRow(counts[pick_part_index]);
        }
    }

    // Cleared before the Redraw, so that the draw pass leaves the rectangle out and, in two-point
    // mode, the next click is a first corner again.
    pressed_ = false;
    rect_shown_ = false;
    m.Redraw();
    host.SyncLayerList();
}

void dova_doing_select::select_right_button_up(bool shift) {
    tool_manager& m = manager();
    tool_host& host = m.host();
    pressed_ = false;
    rect_shown_ = false;
    m.ClearSelection();
    {
        repaint_pause pause(host);
        m.ShowSelectionInfo();
    }
    m.Redraw();
    host.SyncLayerList();
    m.SelectDefaultTool();
    if (shift && host.ImageModeShown()) {
        host.ReloadPadImageAndClearColors();
        m.Redraw();
        host.SyncLayerList();
    }
}

// Ctrl, as the picture window's own description has it, restores the
// picture too.
void dova_doing_select::OnRButtonUp(device_point, geo_point, bool ctrl, bool shift) {
    select_right_button_up(ctrl || shift);
}

bool dova_doing_select::toggle_two_point_mode() {
    // Drops a half-made gesture, so pressing W after the first corner also cancels that corner.
    pressed_ = false;
    rect_shown_ = false;
    two_point_ = !two_point_;
    manager().Redraw();
    manager().host().SyncLayerList();
    return false;  // a shortcut bound to W still runs
}

bool dova_doing_select::OnKeyUp(uint32_t key, bool ctrl, bool shift) {
    if (key == vk_w) return toggle_two_point_mode();
    if (key == vk_escape) {
        // A virtual call, so Escape does whatever a right click does in the derived tool.
        OnRButtonUp({0, 0}, {0, 0}, ctrl, shift);
        return true;
    }
    return false;
}

void dova_doing_measureoo::Activate() {
    // Runs first because it writes the select tool's own prompt, which the text below then
    // replaces.
    select_activate();
    if (!manager().tips_on()) return;
    manager().host().SetInfoText(manager().Text(u"tipmeasuoo", u"Lfirst", u"select two objs , right press end"));
    manager().Redraw();
    manager().host().SyncLayerList();
}

void dova_doing_measureoo::OnRButtonUp(device_point, geo_point, bool, bool shift) {
    tool_manager& m = manager();
    int32_t counts[4] = {0, 0, 0, 0};
    m.boardcore()._EDIT_sellectObjectNums(m.work(), counts);
    // With nothing selected the right click leaves the tool as in plain selecting; with even one
    // object picked it only clears the selection for the next pair.
    if (counts[0] + counts[1] <= 0) {
        select_right_button_up(shift);
        return;
    }
    // Ready for the next pair; the tool stays.
    m.ClearSelection();
    m.Redraw();
    m.host().SyncLayerList();
    if (m.tips_on()) {
        m.host().SetInfoText(m.Text(u"tipmeasuoo", u"first", u"select two objs , right press end"));
        m.Redraw();
        m.host().SyncLayerList();
    }
}

void dova_doing_key_character::Activate() {
    tool_host& host = manager().host();
    if (host.ToolOptionPanelExists()) host.ShowToolOptionPanel(false);
    if (!manager().tips_on()) return;
    host.SetInfoText(manager().Text(u"doing_key_character", u"start", u"Select Character and key at board"));
    manager().Redraw();
    host.SyncLayerList();
}

void dova_doing_key_character::OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) {
    dova_doing_select::OnLButtonUp(device, board, ctrl, shift);
    // Runs after the base class has made its pick, since it grows what is selected by then. The
    // base's Redraw came before the growth, hence the RedrawBoard.
    manager().boardcore()._select_types(manager().work(), select_connected);
    manager().RedrawBoard();
}

void dova_doing_key_character::OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) {
    // Goes past dova_doing_select on purpose of the call's qualification, so neither its selection
    // clearing nor its picture reload runs from here.
    dova_doing_now::OnRButtonUp(device, board, ctrl, shift);
}

}  // namespace dova::tools
