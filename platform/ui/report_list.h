#pragma once

#include <QTreeWidget>

namespace ui {

// A list of rows with columns under a header: flat, whole rows selected, no
// editing of its own. Each cell is drawn by the delegate alone (no focus
// frame over the row), so owner-drawn lists show only their own drawing. Positions are in the coordinates of its viewport,
// where the rows are drawn and clicked.
class report_list : public QTreeWidget {
    Q_OBJECT
public:
    struct cell {
        int row = -1;     // -1: no row there
        int column = -1;  // -1: no column there
    };

    explicit report_list(QWidget* parent = nullptr);

    cell hit_test(QPoint pos) const;
    // The rectangle of a cell, empty when the row or column does not exist.
    QRect cell_rect(int row, int column) const;
};

}  // namespace ui
