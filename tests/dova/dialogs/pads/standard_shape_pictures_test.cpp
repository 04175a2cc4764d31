#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "dialogs/pads/standard_shape_pictures.h"
#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "test_support.h"
#include "services/shape_order_dialog.h"
#include "ui/gdi_dc.h"
#include "ui_test_support.h"

namespace {

std::shared_ptr<gdi::bitmap> white(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return std::make_shared<gdi::bitmap>(image);
}

int inked(const QImage& image, QRect area = {}) {
    if (area.isNull()) area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

StandardShape shape_with(std::vector<int32_t> outline) {
    StandardShape s;
    s.width = 200;
    s.height = 170;
    s.outline.push_back(std::move(outline));
    return s;
}

// At scale 1 a value v lands on pixel v + 3 across and v + 10 down.
TEST(StandardShapePictures, PolylinesAndArcs) {
    gdi::dc dc(white(120, 120));
    DrawStandardShape(dc, shape_with({10, 10, 100, 10, 100}), false, 1.0);
    const QImage& line = dc.image();
    EXPECT_EQ(inked(line), 90);  // (13, 20) up to (103, 20), end pixel left
    EXPECT_EQ(inked(line, QRect(13, 20, 90, 1)), 90);

    gdi::dc arc(white(120, 120));
    DrawStandardShape(arc, shape_with({-1, 0, 0, 100, 100, 100, 50, 0, 50}), false, 1.0);
    // The upper half of the ellipse in (3, 10) .. (103, 110): ink above its middle only.
    EXPECT_GT(inked(arc.image(), QRect(0, 0, 120, 58)), 100);
    EXPECT_EQ(inked(arc.image(), QRect(0, 64, 120, 56)), 0);

    gdi::dc eight(white(120, 120));
    DrawStandardShape(eight, shape_with({-1, 0, 0, 100, 100, 100, 50, 0}), false, 1.0);
    // Eight values are a polyline: (2, 10) to (3, 10) to (103, 110) to (103, 60).
    EXPECT_GT(inked(eight.image(), QRect(60, 60, 40, 40)), 30);
}

TEST(StandardShapePictures, FrameLettersAndPictures) {
    StandardShape s = shape_with({50, 50, 150, 50});
    s.labels = {{'w', 90, 140}, {'a', 20, 20}};
    gdi::dc dc(white(170, 150));
    standard_shape_letters letters;
    DrawStandardShape(dc, s, true, standard_shape_scale, &letters);
    EXPECT_TRUE(letters.w);
    EXPECT_TRUE(letters.a);
    EXPECT_FALSE(letters.h);
    EXPECT_EQ(dc.image().pixel(4, 11), qRgb(0, 0, 0));
    EXPECT_EQ(dc.image().pixel(162, 80), qRgb(0, 0, 0));  // right edge at 200 x 0.8 + 2

    // A canvas smaller than the picture's source leaves the rest white.
    StandardShape small = shape_with({20, 60, 60, 60});
    small.width = small.height = 30;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    const auto file = folder.path() / "shape.bn";
    ASSERT_TRUE(dova::platform::save_file_atomically(
        file, "[shape1]\nname=0\n[shape2]\nname=small\nw=30\nh=30\nl1name=line1\nl1shape=0,50,30,50\n"));
    standard_shape_set set;
    set.Load(file, folder.path() / "none");
    ASSERT_EQ(set.pictures.size(), 1u);
    EXPECT_EQ(set.pictures[0].size(), QSize(standard_shape_picture_width, standard_shape_picture_height));
    EXPECT_EQ(set.pictures[0].format(), QImage::Format_RGB32);
    EXPECT_EQ(inked(set.pictures[0]), 0);
}

// The shipped shapes: one picture each, with ink, saved side by side.
TEST(StandardShapePictures, ShippedPicturesAndThumbnails) {
    standard_shape_set set;
    set.Load(dova::platform::program_folder() / "shape.bn", dova::platform::program_folder() / "no-order");
    ASSERT_EQ(set.pictures.size(), 16u);
    QImage sheet(4 * (standard_shape_picture_width + 4), 4 * (standard_shape_picture_height + 4),
                 QImage::Format_RGB32);
    sheet.fill(Qt::lightGray);
    QPainter painter(&sheet);
    for (std::size_t i = 0; i < set.pictures.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(inked(set.pictures[i]), 100);
        painter.drawImage(static_cast<int>(i % 4) * (standard_shape_picture_width + 4) + 2,
                          static_cast<int>(i / 4) * (standard_shape_picture_height + 4) + 2, set.pictures[i]);
    }
    painter.end();
    dova::test::save_picture(sheet, "standard_shapes");

    // The page picture of the slot with cut corners: frame, marks and the
    // six letters it reads.
    const StandardShape& slot = set.table.entries[12];
    ASSERT_EQ(slot.kind, 13);
    gdi::dc page(white(170, 150));
    standard_shape_letters letters;
    DrawStandardShape(page, slot, true, standard_shape_scale, &letters);
    EXPECT_TRUE(letters.w && letters.h && letters.x && letters.y && letters.a && letters.b);
    EXPECT_EQ(inked(page.image(), QRect(0, 0, 170, 10)), 0);  // nothing above the frame
    dova::test::save_picture(page.image(), "standard_shape_page");

    const std::vector<QImage> thumbs = StandardShapeThumbnails(set.table);
    ASSERT_EQ(thumbs.size(), 16u);
    for (const QImage& t : thumbs) {
        EXPECT_EQ(t.size(), QSize(CDialog_sort_init_shape::thumbnail_width, CDialog_sort_init_shape::thumbnail_height));
        EXPECT_GT(inked(t), 20);
        // Nothing outside the picture's own area at that scale.
        EXPECT_EQ(inked(t, QRect(0, 55, 85, 5)), 0);
    }
}

}  // namespace
