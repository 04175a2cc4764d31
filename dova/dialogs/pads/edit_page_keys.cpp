/*
 * Sorts the key events of the pad editor's controls: presses are either swallowed or let through,
 * and shortcuts run from releases alone, through the key_up callback. The filter class only
 * forwards to the free function.
 */
#include "dialogs/pads/edit_page_keys.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "ui/vk_map.h"

namespace {

bool is_typing_field(QObject* receiver) {
    if (qobject_cast<QComboBox*>(receiver)) return true;
    return qobject_cast<QLineEdit*>(receiver) != nullptr;
}

}  // namespace

bool EditPageKeyFilter(QObject* receiver, QEvent* event, const edit_page_key_up& key_up) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyPress) {
        const int k = key->key();
        return k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space;
    }
    // A held key sends repeated releases too; only the real one may run a shortcut.
    if (key->isAutoRepeat()) return false;
    const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
    const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
    if ((!is_typing_field(receiver) || ctrl || shift) && key_up) {
        const int vk = ui::vk_from_qt(key->key(), key->modifiers(), key->nativeScanCode());
        if (vk != 0) key_up(vk, ctrl, shift);
    }
    // A release is never swallowed, so it is passed on even after a shortcut ran.
    return false;
}

bool edit_page_key_filter::eventFilter(QObject* watched, QEvent* event) {
    return EditPageKeyFilter(watched, event, key_up_);
}
