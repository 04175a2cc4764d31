#pragma once

#include <functional>

#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

class QLineEdit;

// The small floating panel in which a drawing tool takes one number while
// it is active: the line width of the line tools, the angle of the rotate
// tool. Every change of the value goes at once to the opener's callback; keys
// that are not part of typing a number go to the main window, so shortcuts
// keep working while the value has the focus.
class CDialog_addpad_or : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 151;
    enum : int { id_label = 1090, id_value = 1226 };

    explicit CDialog_addpad_or(QWidget* parent = nullptr);

    // Called with the value after every change of its text (0 for a text
    // that is not a number); empty: nobody listens.
    std::function<void(double)> valueChanged;
    // The main window's input routing, which gets the keys the panel does
    // not keep; true when it consumed the event.
    std::function<bool(QEvent*)> main_router;
    text_lookup lookup;  // empty: the program's language table

    QLineEdit& value_edit() const;
    // The value shown "%.4f" (already in the display unit), all selected.
    void SetAddPadWidthText(double value);
    // The value's text as a plain decimal number; 0 when it is not one.
    double Value() const;

    // Whether the panel itself handles a key of this virtual-key code:
    // Enter, Backspace, Down, Insert, Delete, the digits, the full stop and
    // the keypad.
    static bool KeepsKey(int vk);

    bool pre_translate(QEvent* event) override;

protected:
    void showEvent(QShowEvent* event) override;
    // Enter and Esc leave the panel as it is: it lives as long as its tool.
    void on_ok() override {}
    void on_cancel() override {}

private:
    bool initialised_ = false;
};

// A text as a plain decimal number ("0.", ".5", "-2" too); 0 when the whole
// text is not one.
double PlainDecimalValue(const QString& text);
