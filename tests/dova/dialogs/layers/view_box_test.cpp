/*
 * Checks the layer list box in three steps: the text of a row, the picture of a layer's mark, and
 * what mouse clicks report. The widget tests share a fixture that owns four names and four layer
 * records and hands them to the box through its links. Drawing is checked on pixels grabbed from
 * the viewport, and clicks by what the link callbacks recorded.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <string>
#include <vector>

#include "dialogs/layers/layer_list_view_box.h"
#include "dialogs/layers/view_box.h"
#include "ui_test_support.h"

namespace {

TEST(ViewBoxRowText, NumberAndWorkingNameNeverPastTheList) {
    // Names are bytes in a Chinese code page: the four bytes of the second come out as two
    // characters, and the lone 0xFF, which is no valid text, as U+FFFD.
    const std::vector<std::string> names = {"top", "\xb6\xa5\xb2\xe3", "\xff"};
    struct row {
        int row;
        QString text;
    };
    const std::vector<row> rows = {
        {0, "1 top"},
        {1, QString::fromStdU16String(u"2 顶层")},
        {2, QString::fromStdU16String(u"3 \uFFFD")},
        {3, "4 "},  // the rename list is shorter than the list
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(ViewBoxRowText(r.row, names), r.text);
    }
}

// The links hold pointers into this object. The box is declared last, so it is destroyed before
// the vectors they refer to.
struct view_box_fixture {
    std::vector<std::string> names = {"pads", "ready", "top", "bottom"};
    std::vector<layer_para_ex> records = std::vector<layer_para_ex>(4);
    std::vector<int> right_clicks;
    std::vector<QPoint> left_ups;
    CVIEWBOX box{28};

    view_box_fixture() {
        box.resize(260, 160);
        records[3].colour = 0x0000FF;  // red
        records[3].extra_param = 3;
        for (const auto& n : names) box.addItem(QString::fromStdString(n));
        CVIEWBOX::links l;
        l.working_names = &names;
        // The box can hold more rows than there are records, so a row without one answers null.
        l.record = [this](int row) {
            return row >= 0 && row < int(records.size()) ? &records[std::size_t(row)] : nullptr;
        };
        l.layer_count = [this] { return int(records.size()); };
        l.right_click = [this](int row) { right_clicks.push_back(row); };
        l.left_up = [this](QPoint pos) { left_ups.push_back(pos); };
        box.set_links(std::move(l));
        box.show();
    }
};

TEST(ViewBox, DrawModeThreeIsAWhitePlusOnTheColouredMark) {
    view_box_fixture f;
    // The viewport is grabbed rather than the whole box, so that item_rect coordinates can be used
    // as pixel positions.
    const QImage img = f.box.viewport()->grab().toImage();
    dova::test::save_picture(img, "view_box");
    const QRect r = f.box.item_rect(3);
    // The check box takes the left part of the row. The mark area starts after it and is narrowed
    // by the same amount, which keeps the right edge in place.
    const QRect area(r.left() + ui::check_list::check_area_px, r.top(), r.width() - ui::check_list::check_area_px,
                     r.height());
    const layer_mark_shapes s = LayerMarkShapes(area, 3);
    EXPECT_EQ(img.pixelColor(s.bar.left(), s.bar.top()), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(s.upright.left(), s.upright.top()), QColor(Qt::white));
    // Two pixels outside the white bars the mark still shows the layer's own colour, red.
    EXPECT_EQ(img.pixelColor(s.bar.left() - 2, s.bar.top()), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(s.upright.left(), s.upright.top() - 2), QColor(255, 0, 0));
}

TEST(ViewBox, RightClickChecksLayerRowsOnlyAndLeftUpReachesTheHook) {
    view_box_fixture f;
    f.box.addItem("no layer");  // a row beyond the layer count
    // Only the first click hits a layer row: row 4 equals the layer count of 4, and the last click
    // lands near the bottom edge.
    QTest::mouseClick(f.box.viewport(), Qt::RightButton, {}, f.box.item_rect(2).center());
    QTest::mouseClick(f.box.viewport(), Qt::RightButton, {}, f.box.item_rect(4).center());
    QTest::mouseClick(f.box.viewport(), Qt::RightButton, {}, QPoint(10, f.box.viewport()->height() - 2));
    EXPECT_EQ(f.right_clicks, std::vector<int>{2});
    EXPECT_TRUE(f.box.is_checked(2));
    EXPECT_FALSE(f.box.is_checked(4));

    QTest::mouseClick(f.box.viewport(), Qt::LeftButton, {}, f.box.item_rect(1).center());
    // The hook gets the clicked point in viewport coordinates, and the right clicks before it
    // added nothing.
    EXPECT_EQ(f.left_ups, std::vector<QPoint>{f.box.item_rect(1).center()});
}

}  // namespace
