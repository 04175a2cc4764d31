/*
 * Checks picture comparison on drawn discs, then the gerbv rendering of a file with one flash.
 * Both end in mask_of, which gets a picture and its background colour and yields the mask of inked
 * pixels; the discs are black on white to match the white passed each time.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "image_compare.h"
#include "test_support.h"

using namespace dova::test;

namespace {
// The edge is hard: a pixel is black when its squared distance from the centre is at most r * r. A
// centre far enough outside leaves the picture blank.
QImage disc(int size, int cx, int cy, int r) {
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) img.setPixel(x, y, qRgb(0, 0, 0));
    return img;
}
}  // namespace

TEST(ImageCompare, OnePixelShiftIsAnEdgeDifferenceOnly) {
    const auto a = mask_of(disc(64, 32, 32, 20), qRgb(255, 255, 255));
    const auto b = mask_of(disc(64, 33, 32, 20), qRgb(255, 255, 255));
    const auto d = compare_masks(a, b);
    ASSERT_TRUE(d.same_size);
    EXPECT_GT(d.compared, 3000);
    EXPECT_EQ(d.differing, 0);
    // Radius 10 inside radius 20 leaves a ring of about 940 pixels (pi * 300), ten wide, so over
    // 500 count even with its edges let off.
    const auto c = mask_of(disc(64, 32, 32, 10), qRgb(255, 255, 255));
    EXPECT_GT(compare_masks(a, c).differing, 500);
}

// A drawing that is wrong must not pass by being small against the window:
// the share counts over the pixels inked in either picture.
TEST(ImageCompare, ShareIsOfTheInkedPixels) {
    const auto a = mask_of(disc(400, 100, 100, 10), qRgb(255, 255, 255));
    const auto b = mask_of(disc(400, 300, 300, 10), qRgb(255, 255, 255));
    const auto d = compare_masks(a, b);
    EXPECT_GT(d.compared, 150000);
    EXPECT_EQ(d.inked, d.differing);  // no pixel inked in both
    EXPECT_NEAR(d.share(), 1.0, 1e-12);
    EXPECT_EQ(compare_masks(a, a).share(), 0.0);
    // Nothing is inked here, so the share would be 0 / 0 and has to come out as 0.
    const auto blank = mask_of(disc(400, -100, -100, 1), qRgb(255, 255, 255));
    EXPECT_EQ(compare_masks(blank, blank).inked, 0);
    EXPECT_EQ(compare_masks(blank, blank).share(), 0.0);
}

TEST(ImageCompare, GerbvRendersAFlashWhereItIs) {
    auto t = make_test_folder();
    const auto gbr = t.path() / "disc.gbr";
    std::ofstream(gbr) << "%FSLAX26Y26*%\n%MOIN*%\n%ADD10C,0.5*%\nD10*\nX500000Y500000D03*\nM02*\n";
    render_window w{100, 0, 0, 100, 100};
    const auto png = t.path() / "disc.png";
    std::string error;
    ASSERT_TRUE(render_with_gerbv(gbr, w, png, &error)) << error;
    QImage img(QString::fromStdString(png.string()));
    ASSERT_FALSE(img.isNull());
    ASSERT_EQ(img.width(), 100);
    const auto m = mask_of(img, qRgb(255, 255, 255));
    // 0.5 inch disc at (0.5, 0.5) at 100 dpi: centre inked, corners not; rows run downwards.
    EXPECT_TRUE(m.at(50, 50));
    EXPECT_FALSE(m.at(5, 5));
    // 30 pixels from the centre, beyond the radius of 25; the next point is 20 away.
    EXPECT_FALSE(m.at(50, 20));
    EXPECT_TRUE(m.at(50, 30));
}
