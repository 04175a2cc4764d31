#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/annotation/pad_image.h"

namespace {

// A picture whose pixel (column, row from the top) is (column * 10 + 5,
// row * 10 + 5, 7), so every pixel has its own colour at q 10.
pad_picture Graded(int width, int height) {
    pad_picture pic;
    pic.image = image24::make(width, height);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            std::uint8_t* p = pic.image->pixel(c, r);
            p[0] = std::uint8_t(c * 10 + 5);
            p[1] = std::uint8_t(r * 10 + 5);
            p[2] = 7;
        }
    }
    return pic;
}

// Pixels painted (all three bytes the value) as (column, row) pairs.
std::set<std::pair<int, int>> Painted(const image24& image, std::uint8_t value) {
    std::set<std::pair<int, int>> out;
    for (int r = 0; r < image.height; ++r) {
        for (int c = 0; c < image.width; ++c) {
            const std::uint8_t* p = image.pixel(c, r);
            if (p[0] == value && p[1] == value && p[2] == value) out.insert({c, r});
        }
    }
    return out;
}

std::set<std::pair<int, int>> FromArt(const std::vector<std::string>& art) {
    std::set<std::pair<int, int>> out;
    for (std::size_t r = 0; r < art.size(); ++r) {
        for (std::size_t c = 0; c < art[r].size(); ++c) {
            if (art[r][c] == '#') out.insert({int(c), int(r)});
        }
    }
    return out;
}

TEST(PadImageColours, IndexAndQuantum) {
    const std::uint8_t px[3] = {255, 128, 7};
    EXPECT_EQ(ColourIndex(px, QuantumFromText("")), 17212);
    EXPECT_EQ(ColourIndex(px, QuantumFromText("999999999999")), 0);
    struct row { const char* text; int q; };
    for (const row& r : {row{"", 10}, row{"abc", 10}, row{"3", 10}, row{"25x", 25}, row{"256", 256},
                         row{"257", 256}, row{"99999999999999999999", 256}}) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(QuantumFromText(r.text), r.q);
    }
}

TEST(PadImageSettings, StoredValuesAndNames) {
    struct dpi_row { int stored; int dpi; };
    for (const dpi_row& r : {dpi_row{500, 600}, dpi_row{300, 300}, dpi_row{2800, 2800}, dpi_row{0, 600}, dpi_row{-1200, 600}}) {
        EXPECT_EQ(ImageDpiFromStored(r.stored), r.dpi) << r.stored;
    }
    EXPECT_DOUBLE_EQ(GridPitchFromStored(1.0), 1.0);
    EXPECT_DOUBLE_EQ(GridPitchFromStored(1.0009), 1.0);
    EXPECT_NEAR(GridPitchFromStored(0.9), 0.393701, 1e-6);
    EXPECT_NEAR(GridPitchFromStored(0.393701), 0.393701, 1e-6);
    struct name_row { const char* in; const char* out; };
    for (const name_row& r : {name_row{"pads", "pads.gbr"}, name_row{"a.b", "a.b.gbr"}, name_row{"pads.txt", "pads.txt"},
                              name_row{"", ".gbr"}, name_row{"x.gb", "x.gb.gbr"}}) {
        EXPECT_EQ(WithExtension(r.in, ".gbr"), r.out);
    }
}

TEST(PadImageColours, ImageRowsArePaddedToFourBytes) {
    for (int w : {1, 2, 3, 4, 5}) {
        const auto image = image24::make(w, 2);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->stride % 4, 0u);
        EXPECT_GE(image->stride, std::size_t(w) * 3);
    }
    EXPECT_FALSE(image24::make(0, 5));
    EXPECT_FALSE(image24::make(5, -1));
}

TEST(PadImageColours, PickAtPointPaintsTheFourPixelsAroundIt) {
    pad_picture pic = Graded(8, 6);
    // x = 3.2 px: fraction 0.2 takes the column to the left in; y = 2.6 px:
    // fraction 0.6 keeps its own board row 2, image row 6 - 1 - 2 = 3.
    ASSERT_TRUE(pic.PickColorsAtPoint({3.2 / 600, 2.6 / 600}));
    // Pixel (0, 0) is (5, 5, 7), black's quantised colour: it stays, as
    // black itself was not picked.
    EXPECT_EQ(Painted(*pic.image, 0), (std::set<std::pair<int, int>>{{2, 3}, {3, 3}}));

    pad_picture white = Graded(8, 6);
    white.class_b_active = true;
    ASSERT_TRUE(white.PickColorsAtPoint({4.2 / 600, 4.2 / 600}));
    EXPECT_EQ(Painted(*white.image, 255), (std::set<std::pair<int, int>>{{3, 1}, {4, 1}, {3, 2}, {4, 2}}));
}

TEST(PadImageColours, PicksOutsideThePictureChangeNothing) {
    for (const geo_point p : {geo_point{-0.1 / 600, 2.0 / 600}, geo_point{2.0 / 600, -0.5 / 600},
                              geo_point{9.5 / 600, 2.5 / 600}, geo_point{2.5 / 600, 7.5 / 600}}) {
        pad_picture pic = Graded(8, 6);
        const auto before = pic.image->bytes;
        pic.PickColorsAtPoint(p);
        EXPECT_EQ(pic.image->bytes, before) << p.x * 600 << ", " << p.y * 600;
    }
    pad_picture pic = Graded(8, 6);
    const auto before = pic.image->bytes;
    pic.PickColorsInRect({20.0 / 600, 20.0 / 600, 30.0 / 600, 30.0 / 600});
    EXPECT_EQ(pic.image->bytes, before);
    pad_picture none;
    EXPECT_FALSE(none.PickColorsAtPoint({0.001, 0.001}));
}

TEST(PadImageColours, PickInRectPaintsExactlyTheRectsPixels) {
    pad_picture pic = Graded(8, 6);
    // Columns 1..3 (3.5 px ends in column 3), board rows 0..1 (2.2 px ends
    // in row 1), image rows 4 and 5.
    pic.PickColorsInRect({1.0 / 600, -3.0 / 600, 3.5 / 600, 2.2 / 600});
    EXPECT_EQ(Painted(*pic.image, 0),
              (std::set<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {1, 5}, {2, 5}, {3, 5}}));
}

TEST(PadImageColours, MarkedColoursRepaintEverywhere) {
    pad_picture pic;
    pic.image = image24::make(6, 1);
    const std::uint8_t colours[6][3] = {{40, 40, 40}, {200, 10, 10}, {41, 49, 42}, {40, 40, 40}, {60, 40, 40}, {200, 12, 19}};
    for (int c = 0; c < 6; ++c) std::copy(colours[c], colours[c] + 3, pic.image->pixel(c, 0));
    pic.PickColorsAtPoint({0.5 / 600, 0.5 / 600});  // pixel 0 only (fraction 0.5)
    // Same quantised colour as pixel 0: 2 and 3; not 1, 4, 5.
    EXPECT_EQ(Painted(*pic.image, 0), (std::set<std::pair<int, int>>{{0, 0}, {2, 0}, {3, 0}}));

    pic.ClearColorClasses();
    pic.class_b_active = true;
    pic.quantum = QuantumFromText("256");
    pic.PickColorsAtPoint({4.5 / 600, 0.5 / 600});  // every colour is index 0: all white
    EXPECT_EQ(Painted(*pic.image, 255).size(), 6u);

    pic.ClearColorClasses();
    EXPECT_EQ(pic.class_b, colour_class{});
}

// The table-driven repaint against one colour index per pixel, over random
// pictures and marks at several quanta, both classes.
TEST(PadImageColours, RepaintMatchesThePlainRule) {
    std::mt19937 random(151);
    for (int q : {10, 13, 37, 100, 256}) {
        for (bool white : {false, true}) {
            SCOPED_TRACE(q);
            pad_picture pic;
            pic.image = image24::make(61, 17);
            for (auto& b : pic.image->bytes) b = std::uint8_t(random());
            pic.quantum = q;
            pic.class_b_active = white;
            colour_class& marks = white ? pic.class_b : pic.class_a;
            for (int i = 0; i < 40; ++i) marks[random() % colour_table_size] = 1;
            marks[ColourIndex(pic.image->pixel(5, 5), q)] = 1;
            image24 want = *pic.image;
            for (int r = 0; r < want.height; ++r) {
                for (int c = 0; c < want.width; ++c) {
                    std::uint8_t* px = want.pixel(c, r);
                    if (marks[ColourIndex(px, q)]) px[0] = px[1] = px[2] = white ? 255 : 0;
                }
            }
            pic.Repaint();
            EXPECT_EQ(pic.image->bytes, want.bytes);
        }
    }
}

TEST(PadImageColours, CountAndPosterise) {
    pad_picture pic = Graded(3, 2);
    const colour_counts counts = CountColours(*pic.image);
    EXPECT_EQ(counts.colours, 6);
    EXPECT_EQ(counts.first, 3);
    EXPECT_EQ(counts.second, 2);
    EXPECT_EQ(counts.third, 1);
    pic.image->pixel(1, 1)[0] = 255;
    Posterise(*pic.image);
    for (int r = 0; r < 2; ++r) {
        for (int i = 0; i < 9; ++i) EXPECT_EQ(pic.image->pixel(0, r)[i] % 50, 0);
    }
    EXPECT_EQ(pic.image->pixel(1, 1)[0], 250);
}

TEST(PadImageMask, CirclesLeaveOutTheirRightAndBottomEdges) {
    struct row { int r; std::vector<std::string> art; };
    const std::vector<row> rows = {
        {0, {}},
        {1, {"##", "##"}},
        {2, {".##.", "####", "####", ".##."}},
        {3, {".####.", "######", "######", "######", "######", ".####."}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.r);
        pad_picture pic = Graded(20, 20);
        ASSERT_TRUE(pic.PreparePadMask());
        pic.DrawMaskCircle(10, 10, r.r);
        std::set<std::pair<int, int>> want;
        for (auto [c, y] : FromArt(r.art)) want.insert({c + 10 - r.r, y + 10 - r.r});
        EXPECT_EQ(Painted(*pic.mask, 255), want);
        EXPECT_EQ(Painted(*pic.mask, 255).size() + Painted(*pic.mask, 0).size(), 400u);
    }
    // Radii 4 and 5 by count against the pixel-centre rule: symmetric in
    // the four quadrants and inside the half-open square.
    for (int r : {4, 5}) {
        pad_picture pic = Graded(20, 20);
        ASSERT_TRUE(pic.PreparePadMask());
        pic.DrawMaskCircle(10, 10, r);
        const auto got = Painted(*pic.mask, 255);
        for (auto [c, y] : got) {
            EXPECT_GE(c, 10 - r);
            EXPECT_LT(c, 10 + r);
            EXPECT_TRUE(got.count({19 - c, y}) && got.count({c, 19 - y}));
        }
        EXPECT_EQ(got.size(), r == 4 ? 52u : 80u);
    }
}

TEST(PadImageMask, SelfCrossingStarFillsEvenOdd) {
    pad_picture pic = Graded(12, 12);
    ASSERT_TRUE(pic.PreparePadMask());
    // A five-pointed star drawn point to point: its centre pentagon is
    // crossed twice and stays empty.
    const std::vector<std::array<int, 2>> star = {{6, 0}, {10, 11}, {0, 4}, {12, 4}, {2, 11}};
    pic.DrawMaskPolygon(star);
    const auto got = Painted(*pic.mask, 255);
    EXPECT_FALSE(got.count({5, 6}));
    EXPECT_FALSE(got.count({6, 6}));
    EXPECT_TRUE(got.count({5, 2}));   // top point
    EXPECT_TRUE(got.count({1, 4}));   // left arm
    EXPECT_TRUE(got.count({10, 4}));  // right arm
    EXPECT_FALSE(got.count({0, 0}));
    EXPECT_EQ(pic.box.min_x, 0);
    EXPECT_EQ(pic.box.max_x, 12);
    EXPECT_EQ(pic.box.min_y, 0);
    EXPECT_EQ(pic.box.max_y, 11);
}

TEST(PadImageMask, BoardShapesUseTheirOwnRowRulesAndBox) {
    pad_picture pic = Graded(10, 10);
    pic.dpi = 100;
    // 0.0351 in is 3.51 px: a circle centre truncates the product (row 10 -
    // 3 - 1 = 6), a polygon vertex the difference (int(10 - 3.51) = 6); at
    // 0.03 in exactly they part: 6 against 7.
    EXPECT_EQ(pic.CirclePixel({0.0351, 0.0351}), (std::array<int, 2>{3, 6}));
    EXPECT_EQ(pic.PolygonPixel({0.0351, 0.0351}), (std::array<int, 2>{3, 6}));
    EXPECT_EQ(pic.CirclePixel({0.03, 0.03}), (std::array<int, 2>{3, 6}));
    EXPECT_EQ(pic.PolygonPixel({0.03, 0.03}), (std::array<int, 2>{3, 7}));

    const double square[] = {0.02, 0.02, 0.02, 0.05, 0.05, 0.05, 0.05, 0.02};
    EXPECT_EQ(pic.RasterizeShape(square, 4, 6), -1);  // no mask yet
    ASSERT_TRUE(pic.PreparePadMask());
    EXPECT_EQ(pic.box.min_x, 9);
    EXPECT_EQ(pic.box.max_x, 0);
    EXPECT_EQ(pic.RasterizeShape(square, 4, 6), 0);
    EXPECT_EQ(Painted(*pic.mask, 255).size(), 9u);
    EXPECT_EQ(pic.box.min_x, 2);
    EXPECT_EQ(pic.box.max_x, 5);
    EXPECT_EQ(pic.box.min_y, 5);
    EXPECT_EQ(pic.box.max_y, 8);
    EXPECT_EQ(pic.RasterizeShape(square, 5, 6), -1);  // data shorter than the count
    const double circle[] = {0.05, 0.05, 0.05, 0.07};
    EXPECT_EQ(pic.RasterizeShape(circle, 2, 1), 0);
    EXPECT_EQ(pic.box.min_y, 2);
    EXPECT_EQ(pic.RasterizeShape(circle, 2, 42), 0);
    pad_picture none;
    EXPECT_EQ(none.RasterizeShape(circle, 2, 1), -1);

    // Board values far outside any picture, or not numbers, stay defined.
    ASSERT_TRUE(pic.PreparePadMask());
    const double far[] = {-1e300, 1e300, 1e300, 1e300, 1e300, -1e300, NAN, 0};
    EXPECT_EQ(pic.RasterizeShape(far, 4, 6), 0);
    const double huge_circle[] = {1e300, 0, -1e300, 0};
    EXPECT_EQ(pic.RasterizeShape(huge_circle, 2, 1), 0);
    EXPECT_FALSE(pic.PickColorsAtPoint({1e300, 1e300}));
    EXPECT_FALSE(pic.PickColorsAtPoint({NAN, 0}));
}


TEST(PadImageMask, ArcPathsFillAsTheirPolygon) {
    pad_picture pic = Graded(40, 40);
    pic.dpi = 100;
    // Plain nodes only: the same pixels as the polygon of their points.
    const double square[] = {0.05, 0.05, 0.05, 0.30, 0.30, 0.30, 0.30, 0.05};
    ASSERT_TRUE(pic.PreparePadMask());
    ASSERT_EQ(pic.RasterizeShape(square, 4, 6), 0);
    const auto polygon = Painted(*pic.mask, 255);
    std::vector<double> nodes;
    for (int i = 0; i < 4; ++i) nodes.insert(nodes.end(), {0.0, square[2 * i], square[2 * i + 1], 0.0, 0.0, 0.0});
    ASSERT_TRUE(pic.PreparePadMask());
    ASSERT_EQ(pic.RasterizeShape(nodes, 4, 9), 0);
    EXPECT_EQ(Painted(*pic.mask, 255), polygon);
    EXPECT_EQ(pic.box.min_x, 5);
    EXPECT_EQ(pic.box.max_x, 30);

    // A half disc: one arc node of diameter 0.3 from 0 to 180 degrees about
    // (0.2, 0.1), closed by its chord. About pi r^2 / 2 = 353 pixels, all
    // above the chord (rows 29 and up from the top are below it).
    const double half[] = {0.0, 0.2, 0.1, 0.3, 0.0, 180.0};
    ASSERT_TRUE(pic.PreparePadMask());
    ASSERT_EQ(pic.RasterizeShape(half, 1, 9), 0);
    const auto disc = Painted(*pic.mask, 255);
    EXPECT_NEAR(double(disc.size()), 3.14159265 * 15 * 15 / 2, 20.0);
    for (const auto& [c, r] : disc) EXPECT_LE(r, 30 - 1) << c;
    // Fewer records than the count: nothing drawn.
    ASSERT_TRUE(pic.PreparePadMask());
    EXPECT_EQ(pic.RasterizeShape(half, 2, 9), -1);
    EXPECT_TRUE(Painted(*pic.mask, 255).empty());
}

}  // namespace
