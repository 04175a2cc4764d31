#include "services/edit_list.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QTimer>

namespace {

// The editor stands this much above the cell and is that much taller [px].
constexpr int editor_raise_px = 2;

}  // namespace

CListCtrlEdit::CListCtrlEdit(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("id_%1").arg(control_id));
    setFrame(true);
    hide();
}

void CListCtrlEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    emit focus_lost();
}

CEditListCtrl::CEditListCtrl(QWidget* parent) : ui::report_list(parent) {}

void CEditListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        ui::report_list::mouseDoubleClickEvent(event);
        return;
    }
    const cell hit = hit_test(event->position().toPoint());
    edit_row_ = hit.row;
    edit_column_ = hit.column;
    if (hit.row < 0 || hit.column <= 0) {
        event->accept();
        return;
    }
    if (!editor_) {
        editor_ = new CListCtrlEdit(viewport());
        // The text and the cell are those of the moment the focus left: a
        // double click on another cell may come before the queued commit.
        connect(editor_, &CListCtrlEdit::focus_lost, this, [this] {
            if (editor_->isHidden()) return;
            QTimer::singleShot(0, this, [this, row = edit_row_, column = edit_column_, text = editor_->text()] {
                commit(row, column, text);
            });
        });
    }
    const QRect box = cell_rect(hit.row, hit.column);
    editor_->setGeometry(box.left(), box.top() - editor_raise_px, box.width(), box.height() + editor_raise_px);
    editor_->setText(topLevelItem(hit.row)->text(hit.column));
    editor_->show();
    editor_->setFocus(Qt::MouseFocusReason);
    editor_->deselect();
    editor_->end(false);
    ui::report_list::mouseDoubleClickEvent(event);
}

void CEditListCtrl::commit(int row, int column, const QString& text) {
    if (QTreeWidgetItem* item = topLevelItem(row); item && column >= 0 && column < columnCount()) {
        item->setText(column, text);
    }
    // An editor opened on another cell meanwhile stays.
    if (editor_ && row == edit_row_ && column == edit_column_) editor_->hide();
}
