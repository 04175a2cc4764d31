#pragma once

#include <QLineEdit>

#include <string_view>

// An edit for lengths, angles and counts: typing passes only the characters
// of an arithmetic expression (digits, ". ( ) * + - /") and Backspace;
// Ctrl+letter combinations (copy, paste, cut, select all among them) do
// nothing. Keys that type nothing (arrows, Home, End, Delete, Tab, Enter)
// edit as usual. Paste from the context menu and text set by the program
// are not filtered.
class cEdit_setx : public QLineEdit {
    Q_OBJECT
public:
    explicit cEdit_setx(QWidget* parent = nullptr);

    // For a dialog's control table (control_kind::custom).
    static QWidget* make(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The number a control's text stands for (see window_number_from_text). A
// field whose text does not evaluate is marked (red frame, the evaluator's
// code as tool tip) until its text evaluates; the value is the text's
// leading number all the same.
double GetWindowNumber(QWidget* window);
// The control's text joined with a second expression (window_number_combined).
double GetWindowNumberCombined(QWidget* window, std::u16string_view second);

// Whether the field is marked as not evaluating, and with which code.
int number_field_mark(const QWidget& window);
