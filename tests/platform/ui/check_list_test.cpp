/*
 * Drives the check list with simulated mouse and key input and watches what comes out by two ways:
 * Qt signals, caught by spies, and hooks, which the fixture records in its members. A row has a
 * check area at its left, where a click toggles, and the rest, which the draw hook paints and
 * where a click selects. Each test gets a fresh list, already shown.
 */
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/check_list.h"
#include "ui_test_support.h"

namespace {

constexpr int row_height = 18;

// Three rows with only row 1 checked, so one picture shows both states.
struct check_list_fixture : ::testing::Test {
    ui::check_list list{row_height};
    QRect drawn_area;
    std::vector<QPoint> double_clicks, right_downs, left_ups;

    check_list_fixture() {
        for (const char* name : {"top", "bottom", "drill"}) list.addItem(QString::fromUtf8(name));
        list.set_checked(1, true);
        list.resize(200, 120);
        // The hook paints the check state as a colour, inset 4 pixels at the left and 3 at top and
        // bottom. The area is kept for row 0 only, or painting the later rows would overwrite it.
        list.set_draw_hook([this](QPainter& p, const QRect& area, int row, const ui::check_list::row_states& s) {
            if (row == 0) drawn_area = area;
            p.fillRect(area.adjusted(4, 3, -100, -3), s.checked ? Qt::darkGreen : Qt::darkRed);
        });
        list.set_double_click_hook([this](QPoint p) { double_clicks.push_back(p); });
        list.set_right_down_hook([this](QPoint p) { right_downs.push_back(p); });
        list.set_left_up_hook([this](QPoint p) { left_ups.push_back(p); });
        list.show();
        QCoreApplication::processEvents();
    }
    // The row must exist, as the height comes from its item_rect; x counts from the viewport's
    // left edge.
    QPoint in_row(int row, int x) const { return {x, list.item_rect(row).center().y()}; }
};

TEST_F(check_list_fixture, ClickInTheCheckAreaOnlyToggles) {
    // Made current before the spies are attached, so that this change is not counted.
    list.setCurrentRow(1);
    QSignalSpy checks(&list, &ui::check_list::check_changed);
    QSignalSpy selections(&list, &ui::check_list::user_selection);
    QSignalSpy qt_selections(&list, &QListWidget::itemSelectionChanged);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, in_row(0, 5));
    EXPECT_TRUE(list.is_checked(0));
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks[0][0].toInt(), 0);
    EXPECT_EQ(selections.size(), 0);
    EXPECT_EQ(qt_selections.size(), 0);
    EXPECT_EQ(list.currentRow(), 1);
    // The left-up hook runs even for a click that only toggled.
    EXPECT_EQ(left_ups.size(), 1u);

    // x = 40 lies past the check area: the row is selected and its check stays as the first click
    // left it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, in_row(0, 40));
    EXPECT_TRUE(list.is_checked(0));
    EXPECT_EQ(checks.size(), 1);
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections[0][0].toInt(), 0);
    EXPECT_EQ(list.currentRow(), 0);
}

TEST_F(check_list_fixture, RowsStackAndTheDrawHookGetsTheRestOfTheRow) {
    const QRect first = list.item_rect(0), second = list.item_rect(1);
    EXPECT_EQ(first.height(), row_height);
    EXPECT_EQ(first.left(), 0);
    EXPECT_EQ(first.width(), list.viewport()->width());
    // QRect::bottom() is the last pixel row inside, top + height - 1, so the next row starts one
    // further with no gap.
    EXPECT_EQ(second.top(), first.bottom() + 1);
    EXPECT_TRUE(list.item_rect(3).isNull());

    // Grabbing paints the viewport, so the hook has run and drawn_area is filled before the checks
    // below.
    const QImage picture = list.viewport()->grab().toImage();
    dova::test::save_screenshot(list, "check_list");
    EXPECT_EQ(drawn_area.left(), ui::check_list::check_area_px);
    EXPECT_EQ(drawn_area.top(), first.top());
    EXPECT_EQ(drawn_area.right(), first.right());
    // The hook's drawing lands where it drew: unchecked row 0 red, checked row 1 green.
    EXPECT_EQ(QColor(picture.pixel(ui::check_list::check_area_px + 10, list.item_rect(0).center().y())),
              QColor(Qt::darkRed));
    EXPECT_EQ(QColor(picture.pixel(ui::check_list::check_area_px + 10, list.item_rect(1).center().y())),
              QColor(Qt::darkGreen));
}

TEST_F(check_list_fixture, SpaceTogglesUnlessKeysAreOff) {
    list.setFocus();
    list.setCurrentRow(2);
    QSignalSpy checks(&list, &ui::check_list::check_changed);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_TRUE(list.is_checked(2));
    EXPECT_EQ(checks.size(), 1);
    list.set_keys_enabled(false);
    QTest::keyClick(&list, Qt::Key_Space);
    // Still checked from the first key press; a second toggle would have cleared it.
    EXPECT_TRUE(list.is_checked(2));
    EXPECT_EQ(checks.size(), 1);
}

TEST_F(check_list_fixture, HooksGetListPositions) {
    QSignalSpy selections(&list, &ui::check_list::user_selection);
    list.setCurrentRow(0);
    QTest::mousePress(list.viewport(), Qt::RightButton, {}, in_row(2, 60));
    QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, in_row(2, 60));
    ASSERT_EQ(right_downs.size(), 1u);
    EXPECT_EQ(right_downs[0], in_row(2, 60));
    EXPECT_EQ(list.currentRow(), 0);  // a right click selects nothing
    EXPECT_TRUE(left_ups.empty());

    // The current row is 0 and this is row 1 past the check area, yet no user_selection follows,
    // unlike the single click at x = 40 in the first test.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, in_row(1, 70));
    ASSERT_EQ(double_clicks.size(), 1u);
    EXPECT_EQ(double_clicks[0], in_row(1, 70));
    EXPECT_EQ(selections.size(), 0);
}

}  // namespace
