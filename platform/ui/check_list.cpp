/*
 * Draws list rows with a check box at the left and turns mouse and key input into check flips,
 * selection changes and calls to the owner's hooks. The check state lives in each item's
 * Qt::CheckStateRole data, which the delegate reads back through the list when it paints. Flips by
 * the user go through toggle(), which also emits check_changed. Drawing and clicks both split a
 * row at check_area_px and must keep doing so.
 */
#include "ui/check_list.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace ui {

namespace {

// Whole rows of the viewport's width: the check box in the check area, the
// rest by the owner's draw hook (the row's text without one).
class check_row_delegate : public QStyledItemDelegate {
public:
    explicit check_row_delegate(check_list& list) : QStyledItemDelegate(&list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The width is nominal: painting takes its width from item_rect(), and a hint this narrow
        // calls for no horizontal scrolling.
        return {1, list_.row_height()};
    }

    // The list flips checks itself; Qt's own handling of checkable items
    // would flip them a second time.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override {
        return false;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int row = index.row();
        const QRect whole = list_.item_rect(row);
        const check_list::row_states states{list_.is_checked(row), (option.state & QStyle::State_Selected) != 0,
                                            (option.state & QStyle::State_HasFocus) != 0};
        const QPalette& palette = list_.palette();
        painter->save();
        painter->fillRect(whole, states.selected ? palette.highlight() : palette.base());

        QStyleOptionViewItem box;
        box.initFrom(&list_);
        // The box is a centred square with at least a pixel free on each side: a 16 px row gives
        // min(12, 14) = 12, placed 1 px from the left and 2 px from the top.
        const int side = std::min(check_list::check_area_px - 2, whole.height() - 2);
        box.rect = QRect(whole.left() + (check_list::check_area_px - side) / 2,
                         whole.top() + (whole.height() - side) / 2, side, side);
        // initFrom() copies the list's own focus state, which would otherwise reach the box of
        // each row.
        box.state = (box.state & ~QStyle::State_HasFocus) | (states.checked ? QStyle::State_On : QStyle::State_Off);
        list_.style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, &list_);

        const QRect area = whole.adjusted(check_list::check_area_px, 0, 0, 0);
        if (list_.drawer()) {
            list_.drawer()(*painter, area, row, states);
        } else {
            painter->setPen(states.selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
            painter->drawText(area.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              index.data().toString());
        }
        painter->restore();
    }

private:
    check_list& list_;
};

}  // namespace

check_list::check_list(int row_height_px, QWidget* parent) : QListWidget(parent), row_height_(row_height_px) {
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new check_row_delegate(*this));
}

bool check_list::is_checked(int row) const {
    const QListWidgetItem* it = item(row);
    // A missing row, or an item whose check state was not set, reads as unchecked.
    return it && it->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void check_list::set_checked(int row, bool on) {
    if (QListWidgetItem* it = item(row)) it->setData(Qt::CheckStateRole, on ? Qt::Checked : Qt::Unchecked);
}

QRect check_list::item_rect(int row) const {
    const QListWidgetItem* it = item(row);
    if (!it) return {};
    // visualItemRect() follows the scroll position, so the result holds only until the list
    // scrolls.
    return {0, visualItemRect(it).top(), viewport()->width(), row_height_};
}

int check_list::row_at(QPoint pos) const {
    const QListWidgetItem* it = itemAt(pos);
    return it ? row(it) : -1;
}

void check_list::toggle(int row) {
    // The state changes before the signal, so a slot that calls is_checked() sees the new value.
    // Callers pass existing rows only, since the signal goes out even when no item was found.
    set_checked(row, !is_checked(row));
    emit check_changed(row);
}

void check_list::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int row = row_at(pos);
    if (event->button() == Qt::RightButton) {
        // A right click selects nothing; the owner decides what it does.
        if (right_down_) right_down_(pos);
        event->accept();
        return;
    }
    // Returning without the base handler is what keeps the selection: with a width of 14, a press
    // at x = 13 flips the check and one at x = 14 selects the row.
    if (event->button() == Qt::LeftButton && row >= 0 && pos.x() < check_area_px) {
        toggle(row);
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
    // Sent after the base handler, so the selection is already up to date; it also fires for a row
    // that was selected before.
    if (event->button() == Qt::LeftButton && row >= 0) emit user_selection(row);
}

void check_list::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    // The hook runs for releases anywhere in the list, also after a press that only flipped a
    // check.
    if (event->button() == Qt::LeftButton && left_up_) left_up_(event->position().toPoint());
}

void check_list::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int row = row_at(pos);
    if (event->button() == Qt::LeftButton) {
        // The second press of a double click flips a check like the first.
        if (row >= 0 && pos.x() < check_area_px) toggle(row);
        if (double_click_) double_click_(pos);
    }
    // The base handler is not called, so QListWidget's own double-click signals do not fire.
    event->accept();
}

void check_list::keyPressEvent(QKeyEvent* event) {
    if (keys_enabled_ && event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        // Without a current row the key is still consumed, and nothing flips.
        if (currentRow() >= 0) toggle(currentRow());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace ui
