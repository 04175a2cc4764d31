#pragma once

#include <QTest>

#include <vector>

#include "ui/check_list.h"

namespace dova::test {

// A user's click in the row's check area: flips the check, moves no selection.
inline void tick(ui::check_list& list, int row) {
    const QRect r = list.item_rect(row);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(r.left() + ui::check_list::check_area_px / 2, r.center().y()));
}

// A user's click on the row's text: selects it.
inline void select(ui::check_list& list, int row) {
    const QRect r = list.item_rect(row);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(r.left() + 40, r.center().y()));
}

inline std::vector<int> checked_rows(const ui::check_list& list) {
    std::vector<int> rows;
    for (int i = 0; i < list.count(); ++i)
        if (list.is_checked(i)) rows.push_back(i);
    return rows;
}

inline std::vector<QString> row_texts(const ui::check_list& list) {
    std::vector<QString> texts;
    for (int i = 0; i < list.count(); ++i) texts.push_back(list.item(i)->text());
    return texts;
}

}  // namespace dova::test
