#pragma once

#include <QObject>

#include <functional>

class QEvent;

// The keys of the pad editor's windows: a key released over an edit field
// or a combo box (an editable combo's own edit counts as the combo) reaches
// the board shortcuts only with Ctrl or Shift held, so typing does not run
// them; released anywhere else it always does. Escape, Return and Space
// presses are swallowed, so the keyboard never closes or presses anything
// in these windows.

// The main window's key-up handling: virtual key, Ctrl, Shift.
using edit_page_key_up = std::function<void(int vk, bool ctrl, bool shift)>;

// True when the window must swallow the event.
bool EditPageKeyFilter(QObject* receiver, QEvent* event, const edit_page_key_up& key_up);

// The same as an event filter to install on a window's controls.
class edit_page_key_filter final : public QObject {
public:
    explicit edit_page_key_filter(edit_page_key_up key_up, QObject* parent = nullptr)
        : QObject(parent), key_up_(std::move(key_up)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    edit_page_key_up key_up_;
};
