/*
 * Draws lines, shapes, text and stretched images into small in-memory bitmaps through gdi::dc and
 * checks the resulting pixels. Where a test also makes a CGdiDC over the same dc, pens, brushes
 * and fonts chosen through that wrapper apply to what the dc draws next. Colours given to the dc
 * hold red in the low byte, unlike the qRgb values they are compared with. Several tests also save
 * a picture to look at, which plays no part in the pixel checks.
 */
#include <QFontInfo>

#include <gtest/gtest.h>

#include <cstring>

#include "common/gdi/gdi_dc.h"
#include "ui/gdi_dc.h"
#include "ui_test_support.h"

namespace {

// A picture whose every pixel differs from its neighbours, so an
// inverting figure that does not undo itself shows.
std::shared_ptr<gdi::bitmap> patterned(int w, int h) {
    auto b = gdi::make_bitmap(w, h);
    // Red changes by 7 from column to column and green by 5 from row to row, modulo 256, so the
    // pixel at (1, 1) is (7, 5, 1).
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b->image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x * y) % 256));
    return b;
}

// The box of the pixels that are not white; empty when none are.
QRect painted_box(const QImage& img) {
    // Starts as a null rectangle; uniting it with the first painted pixel gives just that pixel,
    // and later ones widen it.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
    return box;
}

TEST(GdiDc, ThinLineLeavesItsEndPixel) {
    gdi::dc dc(gdi::make_bitmap(10, 5));
    dc.MoveTo(1, 2);
    dc.LineTo(6, 2);
    const QImage& img = dc.image();
    for (int x = 1; x < 6; ++x) EXPECT_EQ(img.pixel(x, 2), qRgb(0, 0, 0)) << x;
    EXPECT_EQ(img.pixel(6, 2), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(0, 2), qRgb(255, 255, 255));
    // Five pixels wide, x 1 to 5: the start is painted and the end point 6 is not.
    EXPECT_EQ(painted_box(img), QRect(1, 2, 5, 1));
}

TEST(GdiDc, InvertingFiguresDrawnTwiceLeaveThePictureAsItWas) {
    gdi::dc dc(patterned(64, 48));
    // A deep copy, so later drawing into the dc cannot change the picture kept for comparison.
    const QImage before = dc.image().copy();
    M_USR_GDI_LIB::CGdiDC wrap(dc);
    wrap.SetPen(0, 1, 0xFFFFFF);
    wrap.SelectStock(5);  // hollow brush, as rubber bands use
    // Inverts what is already there whatever the pen's colour, so an even number of passes over a
    // pixel restores it.
    dc.SetROP2(gdi::r2_not);
    // The line crosses the rectangle's outline, so some pixels may be inverted more than once in a
    // pass; the second pass repeats exactly the same inversions. The arc's circle is centred on
    // (35, 19) and runs from three o'clock to twelve.
    auto draw = [&] {
        dc.MoveTo(3, 40);
        dc.LineTo(60, 5);
        dc.Rectangle(10, 10, 40, 30);
        dc.Arc(20, 4, 50, 34, 50, 19, 35, 4);
    };
    draw();
    const QImage once = dc.image().copy();
    EXPECT_NE(once, before);
    dova::test::save_picture(once, "gdi_dc_inverted_once");
    draw();
    const QImage& twice = dc.image();
    ASSERT_EQ(twice.sizeInBytes(), before.sizeInBytes());
    // Compares the stored bytes, which is stricter than comparing colours. The size check above
    // must stop the test first if the lengths differ.
    EXPECT_EQ(0, std::memcmp(twice.constBits(), before.constBits(), before.sizeInBytes()));
}

TEST(GdiDc, ArcRunsCounterClockwiseFromStartToEndRadial) {
    constexpr int c = 20, r = 12;
    gdi::dc dc(gdi::make_bitmap(41, 41));
    // The box runs from 8 to 32 both ways, the start point is (32, 20) and the end point (20, 8).
    // Run clockwise, the arc would cover the other three quadrants.
    dc.Arc(c - r, c - r, c + r, c + r, c + r, c, c, c - r);  // from three o'clock to twelve
    const QImage& img = dc.image();
    dova::test::save_picture(img, "gdi_dc_quarter_arc");
    const QRect box = painted_box(img);
    ASSERT_FALSE(box.isEmpty());
    // Only the upper right quadrant, reaching both ends.
    EXPECT_GE(box.left(), c - 1);
    // y grows downwards, so nothing painted may lie below the centre row.
    EXPECT_LE(box.bottom(), c);
    EXPECT_GE(box.right(), c + r - 2);
    EXPECT_LE(box.top(), c - r + 1);
}

TEST(GdiDc, FontHeightAndEscapement) {
    gdi::dc dc(gdi::make_bitmap(120, 120));
    M_USR_GDI_LIB::CGdiDC wrap(dc);
    // A negative height asks for the character height without internal leading, so -20 becomes a
    // pixel size of 20.
    ASSERT_EQ(wrap.SetFont(-20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial"), 1);
    EXPECT_EQ(dc.current_font().qt().pixelSize(), 20);
    // QFontInfo names the family really used, not the one asked for, so the test depends on the
    // fonts installed.
    EXPECT_EQ(QFontInfo(dc.current_font().qt()).family(), "Liberation Sans");

    // Angles are in tenths of a degree: 900 turns the text by 90 degrees, so it runs upwards from
    // near the bottom edge.
    ASSERT_EQ(wrap.SetFont(-20, 0, 900, 900, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"MS Sans Serif"), 1);
    EXPECT_EQ(QFontInfo(dc.current_font().qt()).family(), "DejaVu Sans");
    dc.SetBkMode(gdi::bk_transparent);
    dc.TextOut(30, 110, u"WWWW");
    const QRect box = painted_box(dc.image());
    dova::test::save_picture(dc.image(), "gdi_dc_text_up");
    EXPECT_GT(box.height(), box.width());
}

TEST(GdiDc, StockWhiteBrushFillsWhite) {
    auto target = gdi::make_bitmap(8, 8);
    // Black first, since a white fill would not show on a new white bitmap.
    target->image.fill(Qt::black);
    gdi::dc dc(target);
    dc.FillRect(QRect(2, 2, 4, 4), dc.stock_object(0));
    const QImage& img = dc.image();
    EXPECT_EQ(img.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(6, 6), qRgb(0, 0, 0));
}

TEST(GdiDc, OpaqueDrawTextFillsItsRectangle) {
    gdi::dc dc(gdi::make_bitmap(120, 40));
    dc.SetBkColor(0x00FF00);  // green
    dc.SetTextColor(0x0000FF);
    const QRect rect(5, 5, 100, 30);
    dc.DrawText(u"45%  top.gbr", rect);
    const QImage& img = dc.image();
    dova::test::save_picture(img, "gdi_dc_opaque_text");
    // The rectangle covers x 5 to 104 and y 5 to 34, so the checks below at (4, 4) and (105, 35)
    // lie just outside it.
    for (const QPoint p : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()})
        EXPECT_EQ(img.pixel(p), qRgb(0, 255, 0)) << p.x() << "," << p.y();
    EXPECT_EQ(img.pixel(4, 4), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(rect.right() + 1, rect.bottom() + 1), qRgb(255, 255, 255));
}

TEST(GdiDc, RectangleDrawsPenOutlineAndBrushInside) {
    gdi::dc dc(gdi::make_bitmap(10, 10));
    M_USR_GDI_LIB::CGdiDC wrap(dc);
    wrap.SetPen(0, 1, 0x0000FF);       // red
    wrap.SetSolidBrush(0xFF0000);      // blue
    // The right and bottom edges are exclusive: columns 1 to 5 and rows 1 to 4 are painted, a box
    // of 5 by 4.
    dc.Rectangle(1, 1, 6, 5);
    const QImage& img = dc.image();
    EXPECT_EQ(painted_box(img), QRect(1, 1, 5, 4));
    EXPECT_EQ(img.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(5, 4), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(3, 2), qRgb(0, 0, 255));
}

TEST(GdiDc, AnObjectOfAnotherDeviceIsRefused) {
    // It reports itself as a pen, so the refusal cannot rest on its kind alone.
    struct foreign_pen final : M_USR_GDI_LIB::gdi_object {
        M_USR_GDI_LIB::gdi_kind kind() const override { return M_USR_GDI_LIB::gdi_kind::pen; }
    };
    gdi::dc dc(gdi::make_bitmap(4, 4));
    M_USR_GDI_LIB::CGdiDC wrap(dc);
    EXPECT_EQ(wrap.SelectHandle(std::make_shared<foreign_pen>()), 0);
    EXPECT_EQ(wrap.RestorePen(), 0);
    dc.MoveTo(0, 1);
    dc.LineTo(3, 1);
    EXPECT_EQ(dc.image().pixel(0, 1), qRgb(0, 0, 0));  // still the black pen
}

TEST(GdiDc, HalftoneStretchingBlendsNearestCopies) {
    QImage source(2, 1, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(0, 0, 0));
    source.setPixel(1, 0, qRgb(255, 255, 255));
    // Each mode gets a fresh dc, and the copy outlives it.
    auto stretched = [&](int mode) {
        gdi::dc dc(gdi::make_bitmap(8, 1));
        dc.SetStretchBltMode(mode);
        dc.StretchBlt(QRect(0, 0, 8, 1), source, source.rect());
        return dc.image().copy();
    };
    const QImage nearest = stretched(gdi::stretch_black_on_white);
    // Each source pixel spreads over four columns: 0 to 3 black, 4 to 7 white.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(qRed(nearest.pixel(x, 0)), x < 4 ? 0 : 255) << x;
    const QImage halftone = stretched(gdi::stretch_halftone);
    // Column 4 is the first white one without blending, so a value between black and white here
    // shows that neighbours were mixed.
    const int middle = qRed(halftone.pixel(4, 0));
    EXPECT_GT(middle, 0);
    EXPECT_LT(middle, 255);
}

}  // namespace
