/*
 * Runs one select-then-place cycle for move, copy, rotate and mirror. While placing_ is false,
 * clicks and drawing go to the select tool's code; a right click with a usable selection box lets
 * start_placing fix base_ and the box and set placing_. From then on each left release calls the
 * virtual place(), which sends the edit to boardcore, and draw_placing() shows the figure from the
 * same base_, box and axis_. Another right click clears the selection and runs the tool's own
 * Activate() again. Activation must come first, since it sets relative_box_ and axis_, which the
 * later steps read.
 */
#include "tools/move_tools.h"

#include <charconv>
#include <cmath>
#include <string>

#include "services/main_settings.h"
#include "tools/tool_manager.h"
#include "tools/wide_format_p.h"

namespace dova::tools {

namespace {

// Operations of _EDIT_sellecDO.
constexpr int32_t op_move = 1001;
constexpr int32_t op_copy = 1002;
constexpr int32_t op_rotate = 1003;
constexpr int32_t op_mirror = 1004;
// The mirror direction travels in the argument of _EDIT_sellecDO that carries the angle for a
// rotation.
constexpr double mirror_about_horizontal = 1.0;
constexpr double mirror_about_vertical = -1.0;

// The mirror line's reach each side of the cursor [pixels].
constexpr int32_t mirror_line_reach_px = 2000;

// One stored value serves as the starting axis_ of move, copy, rotate and mirror alike.
constexpr std::string_view lock_section = "MAIN_DO_MOV_DIRECT";
constexpr std::string_view lock_key = "xydirect";

// The largest double has 309 digits before the point, so sign, point and six decimals still fit in
// 400 characters. to_chars ignores the locale and writes no terminating zero, hence the string is
// built from the pointer range.
std::string six_decimals(double v) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return r.ec == std::errc{} ? std::string(buf, r.ptr) : std::string("0.000000");
}

geo_point add(geo_point a, geo_point b) { return {a.x + b.x, a.y + b.y}; }
geo_point sub(geo_point a, geo_point b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace

dova_doing_move::prompt_texts dova_doing_move::prompts() const {
    return {u"tipdomove", u"Select Objs then right button start move.",
            u"space to lock directory. press to setdown. right press to restart select."};
}

// The section comes from the virtual prompts(), so shared code shows each tool its own texts.
std::u16string dova_doing_move::prompt_text(std::u16string_view key, std::u16string_view default_text) const {
    return manager().TipText(prompts().section, key, default_text);
}

// Common start of move, copy and mirror. It rereads the stored lock, so a lock switched with Space
// in one tool holds in the next.
void dova_doing_move::move_activate() {
    select_activate();
    relative_box_ = true;
    placing_ = false;
    axis_ = manager().ReadSettingInt(lock_section, lock_key, 0);
    prompt_ = prompt_text(u"first", prompts().first);
    manager().ShowSelectionPrompt(*prompt_);
}

void dova_doing_move::Activate() { move_activate(); }

// With base (1,1), the point (4,2) becomes (4,1). Equal offsets fall to the vertical: (3,3)
// becomes (1,3).
geo_point dova_doing_move::locked(geo_point p) const {
    if (std::abs(p.x - base_.x) > std::abs(p.y - base_.y)) return {p.x, base_.y};
    return {base_.x, p.y};
}

void dova_doing_move::SetCursorPoint(device_point device, geo_point board) {
    if (placing_ && axis_ == 1) {
        board = locked(board);
        // The pixel is derived again from the locked point, so the cross, drawn from the pixel,
        // and the box, drawn from the board point, stay together.
        device = manager().to_device(board);
    }
    current_device_ = device;
    current_board_ = board;
}

void dova_doing_move::OnMouseMove(device_point device, geo_point board, bool, bool) {
    if (placing_ && follows_lock() && axis_ == 1) {
        board = locked(board);
        device = manager().to_device(board);
    }
    select_mouse_move(device, board);
}

void dova_doing_move::OnLButtonDown(device_point device, geo_point board, bool ctrl, bool shift) {
    // The edit happens on release; swallowing the press keeps the select tool from starting its
    // own action under it.
    if (placing_ || two_point_) return;
    dova_doing_select::OnLButtonDown(device, board, ctrl, shift);
}

void dova_doing_move::OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) {
    if (placing_) place(board);
    else dova_doing_select::OnLButtonUp(device, board, ctrl, shift);
}

void dova_doing_move::OnRButtonUp(device_point, geo_point board, bool, bool shift) {
    if (placing_) end_placing();
    else start_placing(board, shift);
}

void dova_doing_move::DrawOverlay() {
    if (placing_) draw_placing();
    else select_draw_overlay();
}

void dova_doing_move::draw_relative_box() {
    // Erasing draws the same rectangle once more, so it must reuse the stored corners; fresh ones
    // could miss the old pixels.
    if (overlay_phase != overlay_erase) {
        box_device_min_ = manager().to_device(add(current_board_, box_min_));
        box_device_max_ = manager().to_device(add(current_board_, box_max_));
    }
    manager().overlay().DrawRubberRect(box_device_min_, box_device_max_);
}

void dova_doing_move::draw_placing() {
    manager().overlay().DrawCursorCross(current_device_);
    draw_relative_box();
}

void dova_doing_move::start_placing(geo_point board, bool shift) {
    tool_manager& m = manager();
    double r[4] = {0, 0, 0, 0};
    m.boardcore()._EDIT_sellecGetRect(m.work(), r);
    const geo_point centre{(r[0] + r[2]) / 2, (r[1] + r[3]) / 2};
    // A point the user made snappable is a deliberate base; anywhere else
    // the selection's centre is.
    const bool on_snap_point = m.IsKnownSnapPoint(board);
    base_ = on_snap_point ? board : centre;
    // When the user's own snap point is the base, copy, rotate and mirror leave last_snap_point
    // alone; move sets it in both cases.
    if (base_always_snaps_ || !on_snap_point) m.last_snap_point = base_;
    geo_point lo{r[0], r[1]};
    geo_point hi{r[2], r[3]};
    // A relative box only needs the cursor added: (2,1)-(6,3) around base (4,2) becomes
    // (-2,-1)-(2,1). Rotate and mirror keep board coordinates.
    if (relative_box_) {
        lo = sub(lo, base_);
        hi = sub(hi, base_);
    }
    // A maximum below its minimum marks an empty selection. A box without width or height still
    // passes, as for a single straight line.
    if (hi.x >= lo.x && hi.y >= lo.y) {
        box_min_ = lo;
        box_max_ = hi;
        placing_ = true;
        // Leaving the erase phase makes the first draw compute new corner pixels instead of
        // reusing those of an earlier placing.
        overlay_phase = overlay_idle;
        m.host().MoveCursorToViewPoint(m.to_device(base_));
        DrawOverlay();
        prompt_ = prompt_text(u"second", prompts().second);
        m.ShowSelectionPrompt(*prompt_);
        return;
    }
    // Nothing selected.
    prompt_ = prompt_text(u"first", prompts().first);
    m.ShowSelectionPrompt(*prompt_);
    select_right_button_up(shift);
}

// Activate() is virtual, so rotate and mirror restart with their own settings. With once_do_yfxj
// set, the same right click is also passed on to the select tool.
void dova_doing_move::end_placing() {
    tool_manager& m = manager();
    m.ClearSelection();
    {
        repaint_pause pause(m.host());
        m.ShowSelectionInfo();
    }
    Activate();
    if (m.settings().once_do_yfxj != 0) {
        m.ShowSelectionPrompt(prompt_text(u"first", prompts().first));
        select_right_button_up(false);
    }
}

bool dova_doing_move::OnKeyUp(uint32_t key, bool ctrl, bool shift) {
    if (key == vk_space && placing_) {
        // Any stored value other than 1 counts as off, so the first Space turns the lock on.
        axis_ = axis_ == 1 ? 0 : 1;
        manager().WriteSetting(lock_section, lock_key, std::to_string(axis_));
        // Replaying the last mouse position applies the new lock without waiting for the mouse to
        // move.
        OnMouseMove(current_device_, current_board_, false, false);
        return true;
    }
    if (key == vk_w) return toggle_two_point_mode();
    if (key == vk_escape) {
        OnRButtonUp({0, 0}, {0, 0}, ctrl, shift);
        return true;
    }
    return false;
}

// base_ advances to the placed point, so offsets don't add up twice. With the lock on and base
// (1,1), a click at (4,2) sends (3,0) and leaves base (4,1); a next click at (4,6) sends (0,5).
// The box is relative to base_ and needs no change.
void dova_doing_move::move_or_copy(geo_point board, int32_t op) {
    tool_manager& m = manager();
    current_board_ = board;
    const geo_point p = lock_if_on(board);
    const double offset[2] = {p.x - base_.x, p.y - base_.y};
    m.boardcore()._EDIT_sellecDO(m.work(), op, offset, 0.0);
    base_ = p;
    m.last_snap_point = p;
    m.host().UpdateUndoRedoItems();
    m.Redraw();
    m.host().SyncLayerList();
}

void dova_doing_move::place(geo_point board) { move_or_copy(board, op_move); }

// --- copy ---

dova_doing_move::prompt_texts dova_doing_copy::prompts() const {
    return {u"tipdocopy", u"Select Objs then right button start copy.",
            u"space to lock directory. press to setdown. right press to restart select."};
}

void dova_doing_copy::place(geo_point board) { move_or_copy(board, op_copy); }

// --- rotate ---

dova_doing_move::prompt_texts dova_doing_rotate::prompts() const {
    return {u"tipdorotate", u"Select Objs then right button start rotate.",
            u"left press to rotate.  right press to restart select."};
}

void dova_doing_rotate::Activate() {
    tool_manager& m = manager();
    tool_host& host = m.host();
    select_activate();
    relative_box_ = false;
    placing_ = false;
    axis_ = m.ReadSettingInt(lock_section, lock_key, 0);
    host.ShowToolOptionPanel(true);
    // The panel is filled only if it exists after the show call. place() reads the angle back from
    // it at each click, so a changed entry counts from the next click on.
    if (host.ToolOptionPanelExists()) {
        const double angle = m.ReadSettingDouble("DOVA_MAIN", "default_addline_angle", 0.0);
        host.SetToolOptionPanel(m.Text(u"CDialog_addpad_or", u"angle_1", u"\u89d2\u5ea6"), fixed_text(angle, 4));
    }
    prompt_ = prompt_text(u"first", prompts().first);
    m.ShowSelectionPrompt(*prompt_);
}

void dova_doing_rotate::place(geo_point board) {
    tool_manager& m = manager();
    current_board_ = board;
    const double angle = m.host().ReadToolOptionAngle();
    // boardcore refuses a turn by an angle that is not finite; the tool
    // says so instead of leaving the board unchanged without a word.
    if (!std::isfinite(angle)) {
        m.host().SetInfoText(m.Text(u"tipdorotate", u"not_finite", u"The angle is not a number: nothing turned."));
        return;
    }
    // Stored only after the finite check, so the next activation gets a usable number.
    m.WriteSetting("DOVA_MAIN", "default_addline_angle", six_decimals(angle));
    // The turn is about base_, not about the click, and base_ stays put: three clicks at 30
    // degrees turn the selection by 90 about one centre.
    const double centre[2] = {base_.x, base_.y};
    m.boardcore()._EDIT_sellecDO(m.work(), op_rotate, centre, angle);
    m.host().UpdateUndoRedoItems();
    m.Redraw();
    m.host().SyncLayerList();
}

// No rectangle is drawn, as a turn does not update box_min_ and box_max_.
void dova_doing_rotate::draw_placing() { manager().overlay().DrawCursorCross(current_device_); }

// --- mirror ---

dova_doing_move::prompt_texts dova_doing_mirror::prompts() const {
    return {u"tipdomirror", u"Select Objs then right button start mirror.",
            u"left press to mirror.  right press to restart select."};
}

void dova_doing_mirror::Activate() {
    move_activate();
    // Must follow move_activate(), which sets it to true.
    relative_box_ = false;
}

void dova_doing_mirror::place(geo_point p) {
    tool_manager& m = manager();
    const bool about_horizontal = axis_ == 1;
    const double at[2] = {p.x, p.y};
    m.boardcore()._EDIT_sellecDO(m.work(), op_mirror, at,
                                 about_horizontal ? mirror_about_horizontal : mirror_about_vertical);
    base_ = p;
    m.host().UpdateUndoRedoItems();
    // The box follows the selection, so a second mirror at the same point
    // gives back the first box.
    if (about_horizontal) {
        // Mirroring swaps the two edges, so the new low edge comes from the old high one and is
        // computed before that is overwritten. With y from 1 to 3 and the click at 5, the box
        // becomes 7 to 9; a second click there gives 1 to 3 again.
        const double lo = 2 * p.y - box_max_.y;
        box_max_.y = 2 * p.y - box_min_.y;
        box_min_.y = lo;
    } else {
        const double lo = 2 * p.x - box_max_.x;
        box_max_.x = 2 * p.x - box_min_.x;
        box_min_.x = lo;
    }
    m.Redraw();
    m.host().SyncLayerList();
}

// The rectangle is the selection's present box, not a preview of the result. The cross and line
// come straight from current_device_ and axis_, so both must be unchanged between a draw and its
// erase.
void dova_doing_mirror::draw_placing() {
    overlay_surface& o = manager().overlay();
    const device_point c = current_device_;
    o.DrawCursorCross(c);
    if (axis_ == 1) o.DrawRubberLine({c.x - mirror_line_reach_px, c.y}, {c.x + mirror_line_reach_px, c.y});
    else o.DrawRubberLine({c.x, c.y - mirror_line_reach_px}, {c.x, c.y + mirror_line_reach_px});
    if (overlay_phase != overlay_erase) {
        box_device_min_ = manager().to_device(box_min_);
        box_device_max_ = manager().to_device(box_max_);
    }
    o.DrawRubberRect(box_device_min_, box_device_max_);
}

// Space switches the axis for this activation only and, unlike the base version, leaves the stored
// lock as it is.
bool dova_doing_mirror::OnKeyUp(uint32_t key, bool ctrl, bool shift) {
    if (key == vk_space && placing_) {
        axis_ = axis_ == 0 ? 1 : 0;
        // The view is repainted before the mouse move is replayed: with axis_ already switched, an
        // erase would trace the new line, not the one on the screen.
        manager().Redraw();
        manager().host().SyncLayerList();
        OnMouseMove(current_device_, current_board_, false, false);
        return true;
    }
    return dova_doing_move::OnKeyUp(key, ctrl, shift);
}

}  // namespace dova::tools
