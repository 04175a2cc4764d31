#pragma once

#include <QLineEdit>
#include <QPointer>

#include "ui/report_list.h"

// The in-place editor of CEditListCtrl. Losing the focus hands its text to
// the list once the event loop runs again.
class CListCtrlEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int control_id = 1001;
    explicit CListCtrlEdit(QWidget* parent);

signals:
    void focus_lost();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// A list whose cells from column 1 on are edited in place: a double click
// on such a cell puts an editor over it, and the text goes into the cell
// when the editor loses the focus. Column 0 is not editable, and a double
// click on it does nothing at all.
class CEditListCtrl : public ui::report_list {
    Q_OBJECT
public:
    explicit CEditListCtrl(QWidget* parent = nullptr);

    int edit_row() const { return edit_row_; }
    int edit_column() const { return edit_column_; }
    // Null until the first edit.
    CListCtrlEdit* editor() const { return editor_; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void commit(int row, int column, const QString& text);

    int edit_row_ = -1;
    int edit_column_ = -1;
    QPointer<CListCtrlEdit> editor_;
};
