// The main window's input routing: every key of the window goes to the key
// handlers before any control sees it, so that a key never moves the layer
// list or presses a button, and Esc and Enter never close the window.
#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cstdio>
#include <cstdlib>

#include "shell/view/image_view.h"
#include "shell/window/main_window.h"
#include "shell/window/window_commands.h"
#include "shell/window/menu_records.h"
#include "shell/view/snap_points.h"
#include "services/view_toolbar.h"
#include "tools/tool_manager.h"

using dova::tools::device_point;

namespace {

// Ctrl or Shift let go this shortly before a key still counts as held with it.
constexpr std::int64_t modifier_grace_ms = 500;
// A right press held longer than this pans at the first move.
constexpr std::int64_t pan_hold_ms = 200;
constexpr int default_pan_threshold_px = 100;
// One notch of the wheel.
constexpr int wheel_step = 120;
// The border band: a left press within 4 pixels of 3 pixels left of the
// scroll bar's left edge grabs the border between view and layer panel.
constexpr int splitter_band_offset = 3;
constexpr int splitter_band_reach = 5;
// The layer panel stays wider than this and no wider than this share of
// the largest screen side.
constexpr int32_t panel_min_exclusive_px = 200;
constexpr double panel_max_screen_share = 0.4;

bool held(bool down, const std::optional<std::int64_t>& released, std::int64_t now) {
    return down || (released && now - *released < modifier_grace_ms);
}

}  // namespace

void CdovaDlg::CreateKeyHandlers() {
    ui::ensure_pre_translate_filter();
    main_key_links& k = keys_.links();
    k.fit_view = [this] { FitViewToBoard(); };
    k.run_menu_command = [this](int32_t id) {
        if (records_ == nullptr || FindMenuItem(records_->menu, id) == nullptr) return false;
        OnCommand(id);
        return true;
    };
    k.run_command = [this](int32_t id) {
        if (command_handler_) command_handler_(id);
    };
    k.cursor_point = [this] { return cursor_; };
    k.move_cursor = [this](device_point p) { MoveCursorToViewPoint(p); };
    k.view_size = [this] { return device_point{view_size_.width, view_size_.height}; };
    k.snapped = [this](geo_point p) {
        if (snap_listener_) snap_listener_(p);
    };
    k.measured_size = [this](double w, double h) { measured_edit_size_ = {w, h}; };
    // The picture's check mode pages through the control points with them.
    k.page_keys_taken = [this] {
        return tools_ != nullptr && tools_->is_current(dova::tools::tool_id::IMG_PAD) &&
               tools_->image_pad.mode == dova::tools::image_pad_adjust;
    };
    key_up_timer_ = new QTimer(this);
    key_up_timer_->setSingleShot(true);
    connect(key_up_timer_, &QTimer::timeout, this, [this] { RunKeyUp(); });
    ConnectScrollBars();
}

void CdovaDlg::SetShortcutSource(std::function<std::span<const ShortcutKey>()> source) {
    keys_.links().shortcuts = std::move(source);
}

std::int64_t CdovaDlg::Now() const { return tools_ ? tools_->clock().now_ms() : own_clock_.now_ms(); }

bool CdovaDlg::pre_translate(QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: return RouteKeyPress(*static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease: return RouteKeyRelease(*static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: return RouteMouse(*static_cast<QMouseEvent*>(event));
        case QEvent::Wheel: return RouteWheel(*static_cast<QWheelEvent*>(event));
        default: return false;
    }
}

bool CdovaDlg::RouteKeyPress(const QKeyEvent& event) {
    // X11 leaves some auto-repeat releases unmarked: such a release and the
    // next press of the key share a timestamp. The waiting key-up was one.
    if (pending_up_ && pending_up_->scan_code == event.nativeScanCode() && pending_up_->timestamp == event.timestamp()) {
        pending_up_.reset();
        key_up_timer_->stop();
    }
    RunKeyUp();
    const int vk = vk_.on_press(event);
    // Keys with Alt are the menu bar's (its mnemonics).
    if (event.modifiers() & Qt::AltModifier) return false;
    ctrl_release_.reset();
    shift_release_.reset();
    keys_.HandleKeyDown(vk, (event.modifiers() & Qt::ControlModifier) != 0, (event.modifiers() & Qt::ShiftModifier) != 0);
    return true;
}

bool CdovaDlg::RouteKeyRelease(const QKeyEvent& event) {
    if (event.isAutoRepeat()) {
        const int key = event.key();
        return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    const int vk = vk_.on_release(event);
    const std::int64_t now = Now();
    if (vk == vk::control) ctrl_release_ = now;
    if (vk == vk::shift) shift_release_ = now;
    const Qt::KeyboardModifiers m = event.modifiers();
    const bool ctrl = held((m & Qt::ControlModifier) != 0, ctrl_release_, now);
    const bool shift = held((m & Qt::ShiftModifier) != 0, shift_release_, now);
    const bool alt = (m & Qt::AltModifier) != 0;
    RunKeyUp();  // keys go up in order
    const key_up k{vk, ctrl, shift, alt, event.nativeScanCode(), event.timestamp()};
    if (key_up_wait_ms_ <= 0) {
        const bool ran = HandleKeyUpNow(k);
        if (alt) return ran;
    } else {
        // Waited for, a system key-up that runs a command has already gone
        // on to the framework, which does nothing with it.
        pending_up_ = k;
        key_up_timer_->start(key_up_wait_ms_);
    }
    return vk == vk::escape || vk == vk::enter;
}

bool CdovaDlg::HandleKeyUpNow(const key_up& k) {
    if (k.alt) return keys_.HandleSysKeyUp(k.ctrl, k.shift, k.vk);
    keys_.HandleKeyUp(k.vk, k.ctrl, k.shift);
    return false;
}

void CdovaDlg::RunKeyUp() {
    if (!pending_up_) return;
    const key_up k = *pending_up_;
    pending_up_.reset();
    key_up_timer_->stop();
    HandleKeyUpNow(k);
}

void CdovaDlg::PutCursor(device_point p) {
    cursor_ = p;
    // The system cursor follows where the platform lets a program move it.
    if (view_->isVisible()) QCursor::setPos(view_->mapToGlobal(QPoint(p.x, p.y)));
}

void CdovaDlg::MoveCursorToViewPoint(device_point p) {
    PutCursor(p);
    if (tools_ == nullptr) return;
    tools_->current().SetCursorPoint(p, tools_->to_board(p));
    // A moved cursor is followed by one mouse move at its new place, later,
    // as the window system reports a move it made. A release already queued
    // behind the press must not overtake it: the tool would finish on the
    // point before the snap (a measurement showing the unsnapped distance).
    owed_move_ = QPoint(p.x, p.y);
    QMetaObject::invokeMethod(this, [this] { DeliverOwedMove(); }, Qt::QueuedConnection);
}

void CdovaDlg::DeliverOwedMove() {
    if (!owed_move_) return;
    const QPoint at = *owed_move_;
    owed_move_.reset();
    view_->OnMouseMove(at, QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
}

bool CdovaDlg::SnapToObjectPoint(device_point device, geo_point& board) {
    return tools_ != nullptr && ::SnapToObjectPoint(*tools_, device, board, snap_listener_);
}

bool CdovaDlg::AddSnapPoint(geo_point board) { return tools_ != nullptr && AddSnapMarker(*tools_, board); }

bool CdovaDlg::InSplitterBand(const QPointF& global) const {
    const int left = vertical_->mapToGlobal(QPoint(0, 0)).x();
    return std::abs(static_cast<int>(global.x()) - left + splitter_band_offset) < splitter_band_reach;
}

CdovaDlg::resize_cursor::~resize_cursor() {
    if (shown) QGuiApplication::restoreOverrideCursor();
}

void CdovaDlg::ShowResizeCursor(bool shown) {
    if (shown == resize_cursor_.shown) return;
    resize_cursor_.shown = shown;
    if (shown) QGuiApplication::setOverrideCursor(Qt::SizeHorCursor);
    else QGuiApplication::restoreOverrideCursor();
}

void CdovaDlg::DragSplitter(const QPointF& global) {
    ShowResizeCursor(true);
    const int dx = static_cast<int>(global.x()) - vertical_->mapToGlobal(QPoint(0, 0)).x();
    if (dx == 0) return;
    const int32_t width = env_.panel_width - dx;
    if (width <= panel_min_exclusive_px || width > panel_max_screen_share * view_->picture().side()) return;
    env_.panel_width = width;
    if (store_panel_width_) store_panel_width_(width);
    LayoutAll();
}

void CdovaDlg::ApplyToolTips() {
    if (records_ == nullptr) return;
    for (CViewToolBar_adbmp* bar : {top_bar_, left_bar_})
        for (const std::vector<dova_instance_item>* list : {&records_->top, &records_->left})
            for (const dova_instance_item& r : *list) {
                if (r.closes_list()) break;
                std::u16string tip;
                if (QAction* a = bar->action_of(r.command_id); a != nullptr && OnToolTipText(r.command_id, tip))
                    a->setToolTip(QString::fromStdU16String(tip));
            }
}

bool CdovaDlg::OnToolTipText(int32_t command_id, std::u16string& text) const {
    if (records_ == nullptr) return false;
    for (const std::vector<dova_instance_item>* list : {&records_->top, &records_->left})
        for (const dova_instance_item& r : *list) {
            if (r.closes_list()) break;
            if (r.command_id != command_id || r.label.empty()) continue;
            text = r.label;
            return true;
        }
    return false;
}

bool CdovaDlg::ViewPoint(const QPointF& global, QPoint& p) {
    const QPoint at = view_->mapFromGlobal(global.toPoint());
    // An event at the previous event's place keeps a point the program set
    // since; any other moves the logical cursor.
    if (at != last_event_point_) cursor_ = {at.x(), at.y()};
    last_event_point_ = at;
    p = QPoint(cursor_.x, cursor_.y);
    return p.x() > 0 && p.y() > 0 && p.x() < view_size_.width && p.y() < view_size_.height;
}

bool CdovaDlg::RouteMouse(const QMouseEvent& event) {
    if (tools_ == nullptr) return false;
    // A press the receiver ignores comes again, as a new event, through each
    // parent; it is one press.
    const mouse_mark mark{event.type(), event.button(), event.timestamp(), event.globalPosition().toPoint()};
    if (mark == last_mouse_) return false;
    last_mouse_ = mark;
    DeliverOwedMove();
    QPoint p;
    const bool inside = ViewPoint(event.globalPosition(), p);
    const bool ctrl = (event.modifiers() & Qt::ControlModifier) != 0;
    const bool shift = (event.modifiers() & Qt::ShiftModifier) != 0;
    device_point d;
    geo_point b;
    if (inside) tools_->SnapMousePoint(p.x(), p.y(), d, b);
    // Qt turns the second of two quick presses at one spot into a double
    // click, which widgets get in place of that press; the board view takes
    // no double clicks, so it is the press it was.
    const QEvent::Type type = event.type() == QEvent::MouseButtonDblClick ? QEvent::MouseButtonPress : event.type();
    const Qt::MouseButton button = event.button();
    if (type == QEvent::MouseMove) {
        if (splitter_mode_ == 2 && (event.buttons() & Qt::LeftButton)) {
            DragSplitter(event.globalPosition());
            return false;
        }
        if (InSplitterBand(event.globalPosition())) {
            ShowResizeCursor(true);
            return false;
        }
        splitter_mode_ = 0;
        ShowResizeCursor(false);
        if (pan_state_ != 0 && inside && (event.buttons() & Qt::RightButton)) PanTo(p);
    } else if (type == QEvent::MouseButtonPress && button == Qt::LeftButton) {
        // The border's press is the border's alone: the scroll bar under
        // its right edge does not page.
        if (InSplitterBand(event.globalPosition())) {
            ShowResizeCursor(true);
            splitter_mode_ = 2;
            return true;
        }
        if (inside && ((ctrl && !shift) || tools_->object_snap)) {
            // Onto the nearest snap point or object: the event is the
            // cursor's new place.
            geo_point found = b;
            if (SnapToObjectPoint(d, found)) {
                d = cursor_;
                b = tools_->to_board(d);
            }
        }
        if (inside) tools_->current().OnLButtonDown(d, b, ctrl, shift);
    } else if (type == QEvent::MouseButtonRelease && button == Qt::LeftButton) {
        // The release of a border drag is the border's, as its press was.
        const bool dragged = splitter_mode_ == 2;
        splitter_mode_ = 0;
        if (!InSplitterBand(event.globalPosition())) ShowResizeCursor(false);
        if (dragged) return true;
        if (inside) tools_->current().OnLButtonUp(d, b, ctrl, shift);
    } else if (type == QEvent::MouseButtonPress && button == Qt::RightButton) {
        if (inside) {
            tools_->OnRButtonDown(d, b, ctrl, shift);
            pan_anchor_ = p;
            pan_state_ = 1;
            right_press_ms_ = Now();
        }
    } else if (type == QEvent::MouseButtonRelease && button == Qt::RightButton) {
        // The release of a pan is the pan's: the tool never saw a click.
        const int was = pan_state_;
        pan_state_ = 0;
        if (was != 2 && inside) tools_->OnRButtonUp(d, b, ctrl, shift);
    } else if (type == QEvent::MouseButtonPress && button == Qt::MiddleButton) {
        if (inside && view_->links().frames != nullptr) {
            print_frame_drag& f = *view_->links().frames;
            f.shown = !f.frames.empty();
            if (f.shown) f.last = b;
        }
    } else if (type == QEvent::MouseButtonRelease && button == Qt::MiddleButton) {
        if (inside) std::printf("middle up %.3f,%.3f\n", b.x, b.y);
    }
    return false;
}

void CdovaDlg::PanTo(QPoint p) {
    const int dx = p.x() - pan_anchor_.x();
    const int dy = p.y() - pan_anchor_.y();
    if (dx == 0 && dy == 0) return;
    if (pan_state_ == 1) {
        const int t = std::abs(tools_->ReadSettingInt("DOVA_MAIN", "right_btnmouse_exp", default_pan_threshold_px));
        if (std::abs(dx) <= t && std::abs(dy) <= t && Now() - right_press_ms_ <= pan_hold_ms) return;
    }
    pan_state_ = 2;
    // The mirrored view moves the other way; an odd width keeps its centre
    // column, one pixel off the plain negation.
    const int w = view_size_.width;
    const int sx = BottomSideView() ? w - (dx + w / 2) - w / 2 : dx;
    env_.core->_moveOffsetDP(work_, 1, sx);
    env_.core->_moveOffsetDP(work_, 2, -dy);
    pan_anchor_ = p;
    tools_->RedrawBoard();
}

bool CdovaDlg::RouteWheel(const QWheelEvent& event) {
    if (tools_ == nullptr) return false;
    // Horizontal scrolling zooms nothing.
    if (event.angleDelta().y() == 0) return true;
    wheel_sum_ += event.angleDelta().y();
    QPoint p;
    const bool inside = ViewPoint(event.globalPosition(), p);
    bool stepped = false;
    while (std::abs(wheel_sum_) >= wheel_step) {
        const bool in = wheel_sum_ > 0;
        wheel_sum_ -= in ? wheel_step : -wheel_step;
        device_point d;
        geo_point b;
        tools_->SnapMousePoint(p.x(), p.y(), d, b);
        if (inside && d.x > 0 && d.y > 0 && d.x < view_size_.width && d.y < view_size_.height)
            in ? tools_->ZoomInAt(d) : tools_->ZoomOutAt(d);
        stepped = true;
    }
    if (stepped) {
        PutCursor({view_size_.width / 2, view_size_.height / 2});
        tools_->Redraw();
    }
    return true;
}
