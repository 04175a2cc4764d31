/*
 * Checks rectangles and circles at the canvas borders and at extreme sizes, by pixel counts and by
 * comparison with a plain midpoint walk. The walk is written out twice, once for the half-width of
 * each row and once for outline pixels, and takes one step per column of an eighth of the circle.
 * The library is expected to give the same pixels for radii and positions where most of the circle
 * is off the canvas. circle_half_width is called directly, while the drawing goes through the
 * loaded library.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "raster_api.h"
#include "render/rasterpaint/shapes.h"

using namespace dova::test;

namespace {

// The half-widths of the midpoint rule, computed the plain way.
std::vector<int64_t> midpoint_half_widths(int64_t r) {
    // One entry per row offset from the centre, 0 to r. Each step fills two rows by symmetry, and
    // the maximum is needed because y can stay the same over several steps. Radius 6 gives 6, 6,
    // 6, 5, 4, 3, 2 for offsets 0 to 6, so the filled circle has 13 + 2 x (13 + 13 + 11 + 9 + 7 +
    // 5) = 129 pixels.
    std::vector<int64_t> h(static_cast<std::size_t>(r) + 1, -1);
    int64_t x = 0, y = r, d = 3 - 2 * r;
    while (x <= y) {
        h[y] = std::max(h[y], x);
        h[x] = std::max(h[x], y);
        if (d < 0) {
            d += 4 * x + 6;
        } else {
            d += 4 * (x - y) + 10;
            --y;
        }
        ++x;
    }
    return h;
}

}  // namespace

TEST(RasterRect, FilledRectangleIsClippedNotReordered) {
    const auto& api = raster();
    // Corners are inclusive: -5 to 2 leaves columns and rows 0 to 2, hence 9 pixels. Swapped
    // corners are an empty rectangle. In the last case the width does not fit in 32 bits, so
    // clipping has to come before any such subtraction.
    struct row {
        const char* name;
        int x0, y0, x1, y1;
        int pixels;
    } rows[] = {
        {"reaches below and left", -5, -5, 2, 2, 9},
        {"corners swapped", 8, 2, 2, 8, 0},
        {"wholly left", -9, 2, -1, 8, 0},
        {"covers the canvas", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 400},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        test_canvas c(20, 20);
        api.solidR(c, r.x0, r.y0, r.x1, r.y1);
        EXPECT_EQ(c.count(), r.pixels);
    }
}

TEST(RasterRect, OutlineDrawsOnlyTheEdgesOnTheCanvas) {
    const auto& api = raster();
    test_canvas c(20, 20);
    // Each row spans columns 2 to 8, so two rows make 14 pixels.
    api.sideR(c, 2, 12, 8, 4);  // y0 > y1: only the two rows
    EXPECT_EQ(c.count(), 14);
    EXPECT_EQ(c.row_extent(12), std::make_pair(2, 8));
    EXPECT_EQ(c.row_extent(4), std::make_pair(2, 8));

    test_canvas d(20, 20);
    api.sideR(d, -3, 2, 5, 6);  // no left side; rows start at column 0
    EXPECT_EQ(d.row_extent(2), std::make_pair(0, 5));
    EXPECT_EQ(d.row_extent(4), std::make_pair(5, 5));
    // Rows 2 and 6 have 6 visible pixels each, and the right side adds rows 3 to 5.
    EXPECT_EQ(d.count(), 6 + 6 + 3);
}

TEST(RasterCircle, PixelCountsOfCirclesWhollyInside) {
    const auto& api = raster();
    struct row {
        int r;
        int filled;
        int outline;
    } rows[] = {{0, 1, 1}, {1, 5, 4}, {2, 21, 12}, {3, 37, 16}, {6, 129, 32}, {10, 349, 56}, {-1, 0, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.r);
        test_canvas filled(40, 40), outline(40, 40);
        api.colidC(filled, 20, 20, r.r);
        api.sideC(outline, 20, 20, r.r);
        EXPECT_EQ(filled.count(), r.filled);
        EXPECT_EQ(outline.count(), r.outline);
    }
}

TEST(RasterCircle, HalfWidthsFollowTheMidpointRuleForEveryRadius) {
    using dova::raster::circle_half_width;
    EXPECT_EQ(circle_half_width(6, 3), 5);
    const std::vector<int64_t> r10 = {10, 10, 10, 10, 9, 9, 8, 7, 6, 5, 3};
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(circle_half_width(10, k), r10[k]);
    for (int64_t r = 1; r <= 3000; ++r) {
        const auto h = midpoint_half_widths(r);
        for (int64_t k = 0; k <= r; ++k) {
            ASSERT_EQ(circle_half_width(r, k), h[k]) << "radius " << r << " row " << k;
        }
    }
}

TEST(RasterCircle, PartlyOutsideGivesTheSamePixelsAsWhollyInside) {
    const auto& api = raster();
    for (int r = 1; r <= 80; ++r) {
        test_canvas whole(200, 200), cut(200, 200);
        api.colidC(whole, 100, 100, r);
        api.colidC(cut, r / 2, 100, r);  // the left part hangs off the canvas
        // Moves a column of the cut circle to its place in the whole one; columns of the whole
        // circle below shift are off the cut canvas. The first loop shows that no extra pixel was
        // drawn and the equal counts that none was lost, so together they prove the sets equal.
        const int shift = 100 - r / 2;
        for (const auto& [x, y] : cut.pixels()) ASSERT_NE(whole.at(x + shift, y), 0) << r;
        int visible = 0;
        for (const auto& [x, y] : whole.pixels()) visible += x >= shift;
        ASSERT_EQ(cut.count(), visible) << r;
    }
    test_canvas c(10, 10);
    api.colidC(c, 0, 5, 1);
    EXPECT_EQ(c.pixels(), (std::set<std::pair<int, int>>{{0, 4}, {0, 5}, {1, 5}, {0, 6}}));
}

TEST(RasterCircle, LargeOutlinesShowTheMidpointPixelsOnTheCanvas) {
    const auto& api = raster();
    for (int64_t r : {4095, 4096, 5000, 123457}) {
        // The three centres bring different parts of the circle into view: its rightmost point at
        // column 20, its topmost point at row 10, and the diagonal near (20, 20), where the walk
        // changes from one eighth to the next.
        for (auto [cx, cy] : {std::pair<int64_t, int64_t>{-r + 20, 20}, {24, r + 10}, {20 - r * 7071 / 10000, 20 - r * 7071 / 10000}}) {
            SCOPED_TRACE(::testing::Message() << r << " " << cx << "," << cy);
            test_canvas c(48, 40);
            api.sideC(c, static_cast<int32_t>(cx), static_cast<int32_t>(cy), static_cast<int32_t>(r));
            // A set, because the mirrored points coincide when x is 0 or equals y.
            std::set<std::pair<int, int>> want;
            int64_t x = 0, y = r, d = 3 - 2 * r;
            const auto put = [&](int64_t px, int64_t py) {
                if (px >= 0 && px < 48 && py >= 0 && py < 40) want.insert({int(px), int(py)});
            };
            while (x <= y) {
                for (int sx : {-1, 1})
                    for (int sy : {-1, 1}) {
                        put(cx + sx * x, cy + sy * y);
                        put(cx + sx * y, cy + sy * x);
                    }
                if (d < 0) {
                    d += 4 * x + 6;
                } else {
                    d += 4 * (x - y) + 10;
                    --y;
                }
                ++x;
            }
            // Guards against a centre that shows no outline, where two empty sets would agree.
            EXPECT_FALSE(want.empty());
            EXPECT_EQ(c.pixels(), want);
        }
    }
}

TEST(RasterCircle, HugeCirclesCostOnlyWhatTheCanvasShows) {
    const auto& api = raster();
    test_canvas c(50, 40);
    api.colidC(c, 10, 10, INT_MAX);
    EXPECT_EQ(c.count(), 2000);
    test_canvas d(50, 40);
    api.sideC(d, 10, 10, INT_MAX);  // the canvas lies inside: no outline on it
    // The rightmost column this circle reaches is INT_MIN + INT_MAX = -1, one short of the canvas.
    // The sum has to be formed without overflow for that to come out.
    api.colidC(d, INT_MIN, INT_MIN, INT_MAX);  // cannot reach the canvas
    api.sideC(d, INT_MAX, INT_MAX, INT_MAX);
    EXPECT_EQ(d.count(), 0);
}
