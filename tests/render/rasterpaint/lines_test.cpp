/*
 * Draws one-pixel lines, wide strokes with round and rectangular pens, and their outlines through
 * the function table that raster() returns, and checks which pixels got ink. Shapes go in as flat
 * x, y arrays with a count of points, so a vector's size is halved before the call. Some tests pin
 * exact pixel sets, counts or row extents; others draw one shape by two routes and compare the
 * canvases byte for byte. Ink adds up on a canvas, so separate shapes get fresh ones, except in
 * the thread test, which layers two strokes on the same pair.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "raster_api.h"
#include "render/rasterpaint/lines.h"

using namespace dova::test;
using pixel_set = std::set<std::pair<int, int>>;

namespace {

// Both end rows belong to the set: column(5, 35, 39) is five pixels, the part of a line down to
// row 45 that a 40-row canvas can show.
pixel_set column(int x, int y0, int y1) {
    pixel_set s;
    for (int y = y0; y <= y1; ++y) s.insert({x, y});
    return s;
}

}  // namespace

// The minor coordinate is cut down, not rounded: from (0, 0) to (5, 2) it runs 0, 0.4, 0.8, 1.2,
// 1.6, 2 and gives rows 0, 0, 0, 1, 1, 2. Drawn from the other end, the shallow line must give the
// same pixels. Clipping must not shift the slope either: the line from (0, -3) enters at (3, 0).
TEST(RasterLine, OnePixelLinesStepLateAndClipAtTheRows) {
    const auto& api = raster();
    struct row {
        const char* name;
        std::vector<int32_t> points;
        pixel_set expected;
    } rows[] = {
        {"shallow", {0, 0, 3, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
        {"shallow reversed", {3, 1, 0, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
        {"two steps", {0, 0, 5, 2}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}}},
        {"steep", {0, 0, 2, 5}, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}}},
        {"cut at row 0", {0, -3, 6, 3}, {{3, 0}, {4, 1}, {5, 2}, {6, 3}}},
        {"column through row 0", {5, -10, 5, 10}, column(5, 0, 10)},
        {"column past the top", {5, 35, 5, 45}, column(5, 35, 39)},
        {"one point", {7, 7, 7, 7}, {{7, 7}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        test_canvas c(48, 40);
        auto p = r.points;
        api.lineOnly(c, p.data(), static_cast<int32_t>(p.size() / 2));
        EXPECT_EQ(c.pixels(), r.expected);
    }
    // The line passes both side edges, so exactly the 48 columns of row 5 are inked; the total
    // count shows that nothing spilled into another row.
    test_canvas c(48, 40);
    int32_t across[] = {-5, 5, 60, 5};
    api.lineOnly(c, across, 2);
    EXPECT_EQ(c.count(), 48);
    EXPECT_EQ(c.row_count(5), 48);
}

// The ends lie 2^32 - 1 apart, more than a 32-bit difference can hold, so slope and clipping need
// wider arithmetic.
TEST(RasterLine, LinesFromFarBeyondTheCanvasDrawOnlyTheirVisiblePart) {
    const auto& api = raster();
    test_canvas c(48, 40);
    int32_t diagonal[] = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    api.lineOnly(c, diagonal, 2);
    for (const auto& [x, y] : c.pixels()) EXPECT_LE(std::abs(x - y), 1) << x << "," << y;
    // The loop over inked pixels would also pass on an empty canvas; this one demands ink on every
    // row.
    for (int y = 0; y < 40; ++y) EXPECT_GE(c.row_count(y), 1) << y;
    test_canvas d(48, 40);
    int32_t flat[] = {INT_MIN, 3, INT_MAX, 3};
    api.lineOnly(d, flat, 2);
    EXPECT_EQ(d.row_count(3), 48);
}

// sideP writes into the caller's array, which therefore needs room for one point more than the
// count passed: eight values for a triangle. The -1 pair shows that the slot was overwritten, and
// lineOnly then draws the closed ring from those four points.
TEST(RasterLine, ClosedOutlineStoresTheFirstPointBehindTheLast) {
    const auto& api = raster();
    test_canvas c(48, 40), ref(48, 40);
    int32_t tri[8] = {5, 5, 15, 5, 15, 10, -1, -1};
    api.sideP(c, tri, 3);
    EXPECT_EQ(tri[6], 5);
    EXPECT_EQ(tri[7], 5);
    api.lineOnly(ref, tri, 4);
    EXPECT_EQ(c.bytes(), ref.bytes());
}

// Along a row, a stroke's count is the pen's dot plus the pen width per pixel of length: 61 + 20 *
// 9 = 241 for width 9, 52 + 20 * 8 = 212 for width 8. Three equal points are a case of their own,
// with 37 pixels where a single point gives 61.
TEST(RasterWideLine, RoundPenStrokes) {
    const auto& api = raster();
    struct row {
        const char* name;
        std::vector<int32_t> points;
        int width;
        int pixels;
    } rows[] = {
        // A pen of 2r + 1 pixels is the midpoint disc of radius r; an even
        // pen is the disc one size smaller grown by a row and a column.
        {"width 9", {10, 20, 30, 20}, 9, 241},
        {"width 8", {10, 20, 30, 20}, 8, 212},
        {"width 7", {10, 20, 30, 20}, 7, 177},
        {"one point", {20, 20}, 9, 61},
        {"one point, even width", {20, 20}, 8, 52},
        {"three equal points", {20, 20, 20, 20, 20, 20}, 9, 37},
        {"from left of the canvas", {-3, 20, 30, 20}, 9, 305},
        {"near the bottom", {10, 1, 30, 1}, 9, 164},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        test_canvas c(48, 40);
        auto p = r.points;
        api.solidLineC(c, p.data(), static_cast<int32_t>(p.size() / 2), r.width);
        EXPECT_EQ(c.count(), r.pixels);
    }
    test_canvas c(48, 40);
    int32_t p[] = {10, 20, 30, 20};
    api.solidLineC(c, p, 2, 9);
    // A pen of 9 reaches 4 pixels to either side of row 20. The ends are round, so the overhang
    // past x = 10 and x = 30 shrinks from 4 on the middle row to 1 on the outermost.
    EXPECT_EQ(c.rows_used(), std::make_pair(16, 24));
    EXPECT_EQ(c.row_extent(20), std::make_pair(6, 34));
    EXPECT_EQ(c.row_extent(17), std::make_pair(7, 33));
    EXPECT_EQ(c.row_extent(18), std::make_pair(7, 33));
    EXPECT_EQ(c.row_extent(16), std::make_pair(9, 31));

    test_canvas left(48, 40);
    int32_t q[] = {-3, 20, 30, 20};
    api.solidLineC(left, q, 2, 9);
    for (int y = 16; y <= 24; ++y) EXPECT_EQ(left.row_extent(y).first, 0) << y;
    // Centred on row 1, the pen would cover rows -3 to 5; the rows below 0 are cut off.
    test_canvas low(48, 40);
    int32_t b[] = {10, 1, 30, 1};
    api.solidLineC(low, b, 2, 9);
    EXPECT_EQ(low.rows_used(), std::make_pair(0, 5));
}

TEST(RasterWideLine, NarrowPensFallBackToTheOnePixelLine) {
    const auto& api = raster();
    int32_t p[] = {3, 4, 30, 17, 40, 2};
    test_canvas line(48, 40), round(48, 40), rect(48, 40);
    api.lineOnly(line, p, 3);
    api.solidLineC(round, p, 3, 1);
    api.solidLineR(rect, p, 3, 1, 1);
    EXPECT_EQ(round.bytes(), line.bytes());
    EXPECT_EQ(rect.bytes(), line.bytes());
    test_canvas outline(48, 40);
    api.sideLineC(outline, p, 3, 2);  // width 2 is already a pen outline
    test_canvas two(48, 40);
    api.solidLineC(two, p, 3, 2);
    EXPECT_GT(two.count(), line.count());
    EXPECT_NE(outline.bytes(), line.bytes());
}

// A pen of 7 by 5 at (10, 10) covers columns 7 to 13 and rows 8 to 12; moved 10 pixels along the
// row, it covers 7 + 10 = 17 columns.
TEST(RasterWideLine, RectangularPenSweepsSixSides) {
    const auto& api = raster();
    test_canvas dot(48, 40);
    int32_t one[] = {10, 10};
    api.solidLineR(dot, one, 1, 7, 5);
    EXPECT_EQ(dot.count(), 7 * 5);
    EXPECT_EQ(dot.rows_used(), std::make_pair(8, 12));
    EXPECT_EQ(dot.row_extent(8), std::make_pair(7, 13));

    test_canvas flat(48, 40);
    int32_t h[] = {10, 10, 20, 10};
    api.solidLineR(flat, h, 2, 7, 5);
    EXPECT_EQ(flat.count(), 17 * 5);
    EXPECT_EQ(flat.row_extent(12), std::make_pair(7, 23));

    // The lower slanted side starts at the corner (13.5, 6.5) and rises by half a pixel per
    // column. At x = 14 it is at 6.75, under the centre of row 7, but at x = 15 it is at 7.25, so
    // that row ends at 14.
    test_canvas slope(48, 40);
    int32_t d[] = {10, 10, 20, 15};
    api.solidLineR(slope, d, 2, 7, 7);
    // The sweep of the pen's squares (edges half a pixel beyond its outer
    // pixels) takes in the centre (14, 7) below its lower side, and
    // (16, 18) likewise above the upper one.
    EXPECT_EQ(slope.row_extent(7), std::make_pair(7, 14));
    EXPECT_EQ(slope.row_extent(12), std::make_pair(7, 23));
    EXPECT_EQ(slope.row_extent(13), std::make_pair(7, 23));
    EXPECT_EQ(slope.row_extent(18), std::make_pair(16, 23));
    EXPECT_EQ(slope.rows_used(), std::make_pair(7, 18));
    // An extent only knows the outermost pixels; matching it with the count proves each row solid.
    for (int y = 7; y <= 18; ++y) {
        const auto [a, b] = slope.row_extent(y);
        EXPECT_EQ(slope.row_count(y), b - a + 1) << "row " << y << " has a gap";
    }
}

// A rectangular pen outlines nothing for a single point, but two equal points give its border: 2 *
// 9 + 2 * 5 = 28 pixels. The round pen does draw an outline for a single point.
TEST(RasterWideLine, StrokeOutlines) {
    const auto& api = raster();
    test_canvas single(48, 40);
    int32_t one[] = {20, 20};
    api.sideLineR(single, one, 1, 9, 7);
    EXPECT_EQ(single.count(), 0);
    test_canvas twice(48, 40);
    int32_t two[] = {20, 20, 20, 20};
    api.sideLineR(twice, two, 2, 9, 7);
    EXPECT_EQ(twice.count(), 28);
    EXPECT_EQ(twice.row_extent(17), std::make_pair(16, 24));
    EXPECT_EQ(twice.row_extent(23), std::make_pair(16, 24));
    test_canvas round(48, 40);
    api.sideLineC(round, one, 1, 9);
    EXPECT_EQ(round.count(), 24);
}

TEST(RasterWideLine, ThreadFormsDrawTheSameStrokes) {
    const auto& api = raster();
    std::mt19937 rng(7);
    // Points fall outside the 100 by 90 canvas on every side, and widths include 0 and 1, so
    // clipping and the narrowest pens are compared too.
    std::uniform_int_distribution<int> coord(-20, 120), width(0, 25);
    for (int i = 0; i < 50; ++i) {
        std::vector<int32_t> p(8);
        for (auto& v : p) v = coord(rng);
        const int w = width(rng), h = width(rng);
        test_canvas plain(100, 90), threaded(100, 90);
        ASSERT_EQ(api.xxa(threaded, 4), 4);
        // Copied before the first draw, so that neither form sees points the other may have
        // changed.
        auto q = p;
        api.solidLineC(plain, p.data(), 4, w);
        api.xxb(3, threaded, q.data(), 4, w);
        ASSERT_EQ(plain.bytes(), threaded.bytes()) << i;
        // Drawn over the round stroke on both canvases, so this second comparison covers the two
        // strokes together.
        api.solidLineR(plain, p.data(), 4, w, h);
        api.xxc(2, threaded, q.data(), 4, w, h);
        ASSERT_EQ(plain.bytes(), threaded.bytes()) << i;
    }
}
