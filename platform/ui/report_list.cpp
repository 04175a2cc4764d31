/*
 * Makes a tree widget behave as a flat table and converts between viewport points and cells.
 */
#include "ui/report_list.h"

#include <QHeaderView>

namespace ui {

report_list::report_list(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
}

report_list::cell report_list::hit_test(QPoint pos) const {
    const QModelIndex index = indexAt(pos);
    // A point off the cells, such as below the last row, gives -1 for both row and column.
    if (!index.isValid()) return {};
    return {index.row(), index.column()};
}

QRect report_list::cell_rect(int row, int column) const {
    QTreeWidgetItem* row_item = topLevelItem(row);
    // topLevelItem gives null for a row out of range, negative ones included; the column needs its
    // own check.
    if (!row_item || column < 0 || column >= columnCount()) return {};
    return visualRect(indexFromItem(row_item, column));
}

}  // namespace ui
