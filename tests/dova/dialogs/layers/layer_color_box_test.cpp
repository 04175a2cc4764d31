/*
 * Draws a three-row colour list offscreen and compares the pixels of each row's mark with the
 * colour served by a linked callback, then sends a mouse click and two keys to the same box. Mark
 * positions come from LayerMarkShapes, so the pixel checks follow its geometry and hold no fixed
 * coordinates.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <vector>

#include "dialogs/layers/layer_color_box.h"
#include "dialogs/layers/layer_list_view_box.h"
#include "ui_test_support.h"

namespace {

TEST(LayerColorBox, MarkSquareIsTheTableColourToItsCornersAndLeftUpReachesTheHook) {
    const std::vector<uint32_t> table = {0x0000FF, 0x00FF00, 0xFF0000};  // 0x00BBGGRR
    CLayerColorBox box(28);
    box.resize(240, 120);
    for (const char* text : {"pad", "smd", "via"}) box.addItem(QString::fromLatin1(text));
    std::vector<QPoint> released;
    // at() throws for a row outside 0 to 2, so a wrong row from the box can't read past the table.
    box.set_links({[&](int row) { return table.at(static_cast<std::size_t>(row)); },
                   [&](QPoint pos) { released.push_back(pos); }});
    box.setCurrentRow(1);  // the selected row keeps its table colour
    box.show();
    const QImage img = box.viewport()->grab().toImage();
    dova::test::save_picture(img, "layer_color_box");
    // The low byte is red, so 0x0000FF for row 0 must show as QColor(255, 0, 0).
    const QColor expected[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QRect r = box.item_rect(row);
        const QRect area(r.left() + ui::check_list::check_area_px, r.top(), r.width() - ui::check_list::check_area_px,
                         r.height());
        const QRect mark = LayerMarkShapes(area, 0).mark;
        for (const QPoint corner : {mark.topLeft(), mark.topRight(), mark.bottomLeft(), mark.bottomRight(), mark.center()})
            EXPECT_EQ(img.pixelColor(corner), expected[row]) << corner.x() << "," << corner.y();
        // Just outside the square the row's own background shows.
        EXPECT_NE(img.pixelColor(mark.topLeft() - QPoint(1, 1)), expected[row]);
    }

    const QPoint on_row_2 = box.item_rect(2).center();
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, on_row_2);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0], on_row_2);

    // Read after the click, so the keys are judged against whatever row the click left current.
    const int before = box.currentRow();
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_EQ(box.currentRow(), before);
    EXPECT_FALSE(box.is_checked(before));
}

}  // namespace
