#pragma once

#include <Qt>

#include <QtGlobal>

#include <optional>
#include <span>
#include <unordered_map>

class QKeyEvent;

namespace ui {

// One key: a Qt key code (with the keypad modifier or not) and the Windows
// virtual-key code the program's key handling is written in.
struct vk_row {
    int qt_key;
    bool keypad;
    int vk;
};

// Every key the table knows, each Qt key and each virtual-key code once.
std::span<const vk_row> vk_table();

// The virtual-key code of a key, 0 when it has none. Shifted symbols count
// as their key (Shift+1 gives '!' but is the key 1). x_keycodes: the scan
// code is an X keycode, whose 10 to 19 are the digit row on any layout.
int vk_from_qt(int qt_key, Qt::KeyboardModifiers modifiers, quint32 scan_code = 0, bool x_keycodes = false);

// The Qt key of a virtual-key code, with keypad set for the keypad's codes.
std::optional<vk_row> qt_from_vk(int vk);

// Whether scan codes of this session are X keycodes.
bool x_keycodes_in_use();

// Virtual-key codes of key events. A release takes the code of the press
// with the same scan code: with Shift let go first, X reports Shift+1 as
// '!' going down and '1' coming up.
class vk_tracker {
public:
    int on_press(const QKeyEvent& event);
    int on_release(const QKeyEvent& event);

private:
    std::unordered_map<quint32, int> pressed_;
};

}  // namespace ui
