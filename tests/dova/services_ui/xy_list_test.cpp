/*
 * Tests two grid lists whose headers react to mouse clicks, one opening a menu of column roles and
 * one just storing the column. A templated fixture fills either list with three columns and two
 * rows, and sends presses and releases to the header. The tests then follow the clicked column,
 * the header callback, the menu and its role_command signal. The menu and the role names are
 * reached without a list object and are shared between lists, so a test has to leave no menu open.
 * One test reads pixels to check grid lines and selection colours.
 */
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "services/xy_list.h"
#include "ui_test_support.h"

namespace {

constexpr int column_width = 60;

template <class List>
struct grid_fixture : ::testing::Test {
    List list;
    grid_fixture() {
        list.setColumnCount(3);
        list.setHeaderLabels({"", "X", "Y"});
        // Fixed widths let the tests compute pixel positions; column 1 covers x 60 to 119.
        for (int c = 0; c < 3; ++c) list.setColumnWidth(c, column_width);
        for (const char* name : {"R1", "C2"}) list.addTopLevelItem(new QTreeWidgetItem(QStringList{name, "1", "2"}));
        list.resize(240, 120);
        list.show();
        QCoreApplication::processEvents();
    }
    // The menu does not belong to one list and can outlast it, so it is hidden here for the next
    // test, which may expect none to be visible.
    ~grid_fixture() override {
        if (QMenu* menu = CxyListCtrl::role_menu()) menu->hide();
    }
    // Ten pixels in from the column's left edge, away from the border where a press would start a
    // resize.
    QPoint in_header(int column) const {
        return {list.header()->sectionViewportPosition(column) + 10, list.header()->height() / 2};
    }
    void release_on_header(int column, Qt::MouseButton button) {
        // A header view receives its mouse events through its viewport, so that is where they are
        // sent.
        QTest::mousePress(list.header()->viewport(), button, {}, in_header(column));
        QTest::mouseRelease(list.header()->viewport(), button, {}, in_header(column));
    }
};

using xy_list = grid_fixture<CxyListCtrl>;
using xyvf_list = grid_fixture<CxyvfListCtrl>;

TEST_F(xy_list, StartsWithoutRolesOrClickedColumn) {
    EXPECT_EQ(list.clicked_column, -1);
    for (const int32_t role : list.column_roles) EXPECT_EQ(role, -1);
}

TEST_F(xy_list, HeaderClicksOpenTheRoleMenuFromColumnOne) {
    // Published before the first click that opens the menu, because the menu takes its entries
    // then.
    xy_column_role_names() = {u"X", u"Y", u"Rotation", u"(none)"};
    std::vector<int> heard;
    list.set_header_callback([&heard](int column) { heard.push_back(column); });
    QSignalSpy commands(&list, &CxyListCtrl::role_command);

    release_on_header(0, Qt::LeftButton);
    // The callback hears column 0 as well, but no role can be given to it: clicked_column stays -1
    // and no menu opens.
    EXPECT_EQ(heard, std::vector<int>{0});
    EXPECT_EQ(list.clicked_column, -1);
    EXPECT_TRUE(!CxyListCtrl::role_menu() || !CxyListCtrl::role_menu()->isVisible());

    release_on_header(2, Qt::RightButton);
    EXPECT_EQ(heard, (std::vector<int>{0, 2}));
    EXPECT_EQ(list.clicked_column, 2);
    QMenu* menu = CxyListCtrl::role_menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // The menu belongs under the clicked column: the section's top left corner in screen
    // coordinates, lowered by menu_drop_px.
    const QPoint corner = list.header()->viewport()->mapToGlobal(QPoint(list.header()->sectionViewportPosition(2), 0));
    EXPECT_EQ(menu->pos(), corner + QPoint(0, CxyListCtrl::menu_drop_px));
    ASSERT_EQ(menu->actions().size(), 4);
    dova::test::save_screenshot(*menu, "xy_list_role_menu");

    // Entry 2 is "Rotation"; the signal carries the index added to role_command_first.
    menu->actions()[2]->trigger();
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0][0].toInt(), CxyListCtrl::role_command_first + 2);

    // Built once: names published later are not shown.
    menu->hide();
    xy_column_role_names().push_back(u"Side");
    release_on_header(1, Qt::LeftButton);
    EXPECT_EQ(CxyListCtrl::role_menu(), menu);
    EXPECT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(list.clicked_column, 1);
}

TEST_F(xy_list, GridLinesAreSharedAndSelectionIsHighlighted) {
    list.setCurrentItem(list.topLevelItem(1));
    // The viewport leaves the header out, so y 0 is the top of the first row.
    const QImage picture = list.viewport()->grab().toImage();
    dova::test::save_screenshot(list, "xy_list_grid");
    // A cell's line is its last pixel column and row: x 59 ends column 0 and y row_height - 1 ends
    // row 0. Neighbours share that one line instead of drawing two.
    const int row_height = list.cell_rect(0, 0).height();
    const QColor grey(QRgb(xy_grid_list::grid_grey));
    // The line between columns 0 and 1 and the one between rows 0 and 1.
    EXPECT_EQ(QColor(picture.pixel(column_width - 1, row_height / 2)), grey);
    EXPECT_EQ(QColor(picture.pixel(column_width + 40, row_height - 1)), grey);
    // This point is in the selected row, so the grid line has to stay grey across the highlight.
    EXPECT_EQ(QColor(picture.pixel(2 * column_width - 1, row_height + row_height / 2)), grey);
    // Inside the cells: window colour above, highlight on the selected row.
    EXPECT_EQ(QColor(picture.pixel(column_width + 40, row_height / 2)), list.palette().color(QPalette::Base));
    EXPECT_EQ(QColor(picture.pixel(column_width + 40, row_height + 1)), list.palette().color(QPalette::Highlight));
}

// This list reacts to the right button from column 1 on. The left button and column 0 leave
// clicked_column at -1, and the role menu stays closed throughout.
TEST_F(xyvf_list, RightReleaseStoresTheColumnWithoutAMenu) {
    release_on_header(2, Qt::LeftButton);
    EXPECT_EQ(list.clicked_column, -1);
    release_on_header(0, Qt::RightButton);
    EXPECT_EQ(list.clicked_column, -1);
    release_on_header(2, Qt::RightButton);
    EXPECT_EQ(list.clicked_column, 2);
    EXPECT_TRUE(!CxyListCtrl::role_menu() || !CxyListCtrl::role_menu()->isVisible());
}

}  // namespace
