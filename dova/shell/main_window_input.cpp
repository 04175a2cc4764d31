// The main window's input routing: every key of the window goes to the key
// handlers before any control sees it, so that a key never moves the layer
// list or presses a button, and Esc and Enter never close the window.
#include <QCursor>
#include <QKeyEvent>

#include "shell/image_view.h"
#include "shell/main_window.h"
#include "shell/menu_records.h"
#include "tools/tool_manager.h"

using dova::tools::device_point;

namespace {

// Ctrl or Shift let go this shortly before a key still counts as held with it.
constexpr std::int64_t modifier_grace_ms = 500;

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
}

void CdovaDlg::SetShortcutSource(std::function<std::span<const ShortcutKey>()> source) {
    keys_.links().shortcuts = std::move(source);
}

std::int64_t CdovaDlg::Now() const { return tools_ ? tools_->clock().now_ms() : own_clock_.now_ms(); }

bool CdovaDlg::pre_translate(QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: return RouteKeyPress(*static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease: return RouteKeyRelease(*static_cast<QKeyEvent*>(event));
        default: return false;
    }
}

bool CdovaDlg::RouteKeyPress(const QKeyEvent& event) {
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
    if (m & Qt::AltModifier) return keys_.HandleSysKeyUp(ctrl, shift, vk);
    keys_.HandleKeyUp(vk, ctrl, shift);
    return vk == vk::escape || vk == vk::enter;
}

void CdovaDlg::MoveCursorToViewPoint(device_point p) {
    cursor_ = p;
    // The system cursor follows where the platform lets a program move it.
    if (view_ && view_->isVisible()) QCursor::setPos(view_->mapToGlobal(QPoint(p.x, p.y)));
    if (tools_) tools_->current().SetCursorPoint(p, tools_->to_board(p));
}
