// Alone in its program: the role menu is built once per process, and here
// the first header click comes before any role names are published.
#include <QHeaderView>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "services/xy_list.h"

TEST(xy_role_menu, EmptyAtTheFirstClickStaysEmpty) {
    ASSERT_TRUE(xy_column_role_names().empty());
    CxyListCtrl list;
    list.setColumnCount(2);
    list.setHeaderLabels({"", "X"});
    list.resize(200, 100);
    list.show();
    QCoreApplication::processEvents();
    const QPoint in_column_1(list.header()->sectionViewportPosition(1) + 10, list.header()->height() / 2);
    QTest::mouseClick(list.header()->viewport(), Qt::LeftButton, {}, in_column_1);
    ASSERT_NE(CxyListCtrl::role_menu(), nullptr);
    EXPECT_TRUE(CxyListCtrl::role_menu()->actions().empty());
    CxyListCtrl::role_menu()->hide();

    xy_column_role_names() = {u"X", u"(none)"};
    QTest::mouseClick(list.header()->viewport(), Qt::LeftButton, {}, in_column_1);
    EXPECT_TRUE(CxyListCtrl::role_menu()->actions().empty());
    EXPECT_EQ(list.clicked_column, 1);
    CxyListCtrl::role_menu()->hide();
}
