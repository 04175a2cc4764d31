/*
 * Fills polygons through the loaded raster library and checks the pixels against hand-worked
 * figures, against an even-odd test computed point by point, and by comparing the plain fills with
 * their thread forms. A ring goes through with_spare before it is drawn, and the count handed to
 * the fill leaves that extra point out. Fills write into the extra point, so drawing changes the
 * ring, and tests that still need the input keep a copy. Canvases start erased, so a nonzero pixel
 * was put there by the fill under test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "raster_api.h"

using namespace dova::test;

namespace {

// A polygon with the spare point the fills write behind the last one.
std::vector<int32_t> with_spare(std::vector<int32_t> p) {
    // INT_MIN is a marker that no ring here uses as a coordinate. If a fill did not store the
    // first point in this place, the comparison after drawing would see the marker.
    p.push_back(INT_MIN);
    p.push_back(INT_MIN);
    return p;
}

// Leaves out the spare point, so it holds only for rings that went through with_spare: a square
// has 8 + 2 values, and 10 / 2 - 1 gives 4.
int32_t points_of(const std::vector<int32_t>& p) { return static_cast<int32_t>(p.size() / 2 - 1); }

// Extent and count are separate because a row may have gaps: first 2, last 20 and count 12 means 7
// of the 19 columns are empty. A row without pixels is written -1, -1, 0.
struct span_check {
    int row;
    int first;
    int last;
    int count;  // pixels on the row
};

struct polygon_case {
    const char* name;
    std::vector<std::vector<int32_t>> rings;
    int pixels;
    std::vector<span_check> rows;
};

// Takes the rings by reference because the fill writes through these pointers, and the caller
// looks at the stored points afterwards.
void draw(const raster_api& api, raster_canvas* c, std::vector<std::vector<int32_t>>& rings) {
    if (rings.size() == 1) {
        api.solidP(c, rings[0].data(), points_of(rings[0]));
        return;
    }
    std::vector<int32_t*> ptrs;
    std::vector<int32_t> counts;
    for (auto& r : rings) {
        ptrs.push_back(r.data());
        counts.push_back(points_of(r));
    }
    api.solidP_s(c, ptrs.data(), counts.data(), static_cast<int32_t>(rings.size()));
}

}  // namespace

TEST(RasterPolygonFill, ShapesFromTheirCrossings) {
    const auto& api = raster();
    // Both borders are filled, so the square from 10 to 20 has 11 x 11 = 121 pixels. A row that
    // only touches an upper tip stays empty, as row 5 of the triangle does. For the square with a
    // ring, 19 x 19 = 361 loses rows 9 to 13 over columns 8 to 14, which is 5 x 7 = 35, and leaves
    // 326. Rows 8 and 14 of that shape stay full.
    const polygon_case cases[] = {
        {"square", {{10, 10, 20, 10, 20, 20, 10, 20}}, 121, {{10, 10, 20, 11}, {20, 10, 20, 11}}},
        {"triangle", {{10, 5, 20, 15, 0, 15}}, 120, {{5, -1, -1, 0}, {6, 9, 11, 3}, {15, 0, 20, 21}}},
        {"diamond", {{10, 2, 18, 10, 10, 18, 2, 10}}, 144, {{2, -1, -1, 0}, {18, 10, 10, 1}, {10, 2, 18, 17}}},
        {"U shape in parity mode",
         {{2, 2, 8, 2, 8, 14, 14, 14, 14, 2, 20, 2, 20, 20, 2, 20}},
         301,
         {{2, 2, 20, 14}, {13, 2, 20, 14}, {14, 2, 20, 19}, {20, 2, 20, 19}}},
        {"bow tie", {{2, 2, 20, 20, 20, 2, 2, 20}}, 178, {{2, -1, -1, 0}, {20, -1, -1, 0}, {19, 2, 20, 2}}},
        {"one pixel wide box", {{5, 5, 6, 5, 6, 15, 5, 15}}, 22, {{10, 5, 6, 2}}},
        {"three equal points", {{7, 7, 7, 7, 7, 7}}, 1, {}},
        {"square with a ring",
         {{2, 2, 20, 2, 20, 20, 2, 20}, {8, 8, 14, 8, 14, 14, 8, 14}},
         326,
         {{8, 2, 20, 19}, {14, 2, 20, 19}, {9, 2, 20, 12}, {13, 2, 20, 12}}},
        {"square with a reversed ring",
         {{2, 2, 20, 2, 20, 20, 2, 20}, {8, 8, 8, 14, 14, 14, 14, 8}},
         326,
         {{8, 2, 20, 19}, {11, 2, 20, 12}}},
        {"two overlapping squares",
         {{2, 2, 12, 2, 12, 12, 2, 12}, {8, 8, 18, 8, 18, 18, 8, 18}},
         202,
         {{8, 2, 18, 17}, {12, 2, 18, 17}, {10, 2, 18, 12}}},
        {"two polygons on different rows",
         {{2, 2, 10, 2, 10, 6, 2, 6}, {2, 10, 10, 10, 6, 16}},
         45 + 35,
         {{4, 2, 10, 9}, {11, 2, 9, 8}, {16, 6, 6, 1}}},
    };
    // Each case is copied, since the table is const and both with_spare and the fill change the
    // rings.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& r : c.rings) r = with_spare(r);
        test_canvas canvas(40, 40);
        draw(raster(), canvas, c.rings);
        EXPECT_EQ(canvas.count(), c.pixels);
        for (const auto& s : c.rows) {
            EXPECT_EQ(canvas.row_extent(s.row), std::make_pair(s.first, s.last)) << "row " << s.row;
            EXPECT_EQ(canvas.row_count(s.row), s.count) << "row " << s.row;
        }
        for (auto& r : c.rings) {
            const int32_t n = points_of(r);
            EXPECT_EQ(r[2 * n], r[0]) << "the first point is stored behind the last";
            EXPECT_EQ(r[2 * n + 1], r[1]);
        }
    }
    (void)api;
}

TEST(RasterPolygonFill, HoleColumnsStayEmptyInTheSets) {
    const auto& api = raster();
    std::vector<std::vector<int32_t>> ring = {with_spare({2, 2, 20, 2, 20, 20, 2, 20}),
                                              with_spare({8, 8, 14, 8, 14, 14, 8, 14})};
    test_canvas c(40, 40);
    draw(api, c, ring);
    // The hole includes its border columns 8 and 14 but not its border rows 8 and 14, which are
    // filled across; the loop therefore starts at 9 and ends at 13.
    for (int y = 9; y <= 13; ++y)
        for (int x = 8; x <= 14; ++x) EXPECT_EQ(c.at(x, y), 0) << x << "," << y;
    std::vector<std::vector<int32_t>> overlap = {with_spare({2, 2, 12, 2, 12, 12, 2, 12}),
                                                 with_spare({8, 8, 18, 8, 18, 18, 8, 18})};
    test_canvas d(40, 40);
    draw(api, d, overlap);
    for (int y = 9; y <= 11; ++y)
        for (int x = 8; x <= 12; ++x) EXPECT_EQ(d.at(x, y), 0) << x << "," << y;
}

TEST(RasterPolygonFill, FewPointsAndPolygonsReachingOffTheCanvas) {
    const auto& api = raster();
    // A single point draws nothing, while two points on one row draw the line between them with
    // both ends: columns 2 to 9 are 8 pixels.
    test_canvas one(40, 40);
    auto p1 = with_spare({5, 5});
    api.solidP(one, p1.data(), 1);
    EXPECT_EQ(one.count(), 0);
    test_canvas two(40, 40);
    auto p2 = with_spare({2, 3, 9, 3});
    api.solidP(two, p2.data(), 2);
    EXPECT_EQ(two.count(), 8);

    // Rows -10 to -1 are cut off, which leaves rows 0 to 8 with columns 5 to 25, or 9 x 21 pixels.
    test_canvas low(30, 12);
    auto rect = with_spare({5, -10, 25, -10, 25, 8, 5, 8});
    api.solidP(low, rect.data(), 4);
    EXPECT_EQ(low.rows_used(), std::make_pair(0, 8));
    for (int y = 0; y <= 8; ++y) EXPECT_EQ(low.row_extent(y), std::make_pair(5, 25)) << y;
    EXPECT_EQ(low.count(), 9 * 21);

    test_canvas left(30, 20);
    auto tri = with_spare({-10, 2, 10, 17, -10, 17});
    api.solidP(left, tri.data(), 3);
    // Rows 3 to 8 lie wholly left of the canvas: their spans are dropped,
    // not clamped into column 0. Row 9 crosses at -0.67, truncated to 0.
    for (int y = 3; y <= 8; ++y) EXPECT_EQ(left.row_count(y), 0) << "row " << y;
    EXPECT_EQ(left.row_extent(9), std::make_pair(0, 0));
    EXPECT_EQ(left.row_extent(17), std::make_pair(0, 10));

    // The slanted edge moves 4/3 of a column per row and crosses row 9 at 30.67, past the last
    // column 29, so rows 3 to 9 must be empty. Row 17 starts at 20 and is cut at 29.
    test_canvas right(30, 20);
    auto beyond = with_spare({40, 2, 20, 17, 40, 17});
    api.solidP(right, beyond.data(), 3);
    for (int y = 3; y <= 9; ++y) EXPECT_EQ(right.row_count(y), 0) << "row " << y;
    EXPECT_EQ(right.row_extent(17), std::make_pair(20, 29));
}

TEST(RasterPolygonFill, RandomPolygonsCoverTheEvenOddInsideAwayFromTheirEdges) {
    const auto& api = raster();
    std::mt19937 rng(20261213);
    std::uniform_int_distribution<int> coord(-20, 84), count(3, 9);
    constexpr double edge_band = 1.5;  // pixels this close to the outline may go either way
    for (int trial = 0; trial < 400; ++trial) {
        const int n = count(rng);
        std::vector<int32_t> p(2 * n);
        for (auto& v : p) v = coord(rng);
        // The fill gets its own copy, so the reference outline and the failure message below use
        // the generated points.
        auto q = with_spare(p);
        test_canvas c(64, 64);
        api.solidP(c, q.data(), n);
        outline poly;
        for (int i = 0; i < n; ++i) poly.emplace_back(p[2 * i], p[2 * i + 1]);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                // Near an edge the fill's rounding and inclusive borders may differ from the exact
                // test, so only pixels at least edge_band away are compared.
                if (outline_distance(poly, x, y) < edge_band) continue;
                const bool want = even_odd_inside(poly, x, y);
                ASSERT_EQ(c.at(x, y) != 0, want) << "trial " << trial << " pixel " << x << "," << y
                                                 << " polygon " << ::testing::PrintToString(p);
            }
        }
    }
}

TEST(RasterPolygonFill, ThreadFormsFillTheSamePixels) {
    const auto& api = raster();
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> coord(-30, 130), count(1, 12);
    for (int trial = 0; trial < 100; ++trial) {
        std::vector<std::vector<int32_t>> rings(3);
        for (auto& r : rings) {
            r.resize(2 * count(rng));
            for (auto& v : r) v = coord(rng);
            r = with_spare(r);
        }
        // Copied before any drawing, so that both forms start from identical rings, spare points
        // included.
        auto copy = rings;
        test_canvas plain(100, 100), threaded(100, 100);
        // Must come before the thread forms. The indices 5 and 7 used below both lie under the 8
        // requested here.
        ASSERT_EQ(api.xxa(threaded, 8), 8);
        api.solidP(plain, rings[0].data(), points_of(rings[0]));
        api.xxd(5, threaded, copy[0].data(), points_of(copy[0]));
        ASSERT_EQ(plain.bytes(), threaded.bytes()) << trial;
        std::vector<int32_t*> a, b;
        std::vector<int32_t> counts;
        for (int i = 0; i < 3; ++i) {
            a.push_back(rings[i].data());
            b.push_back(copy[i].data());
            counts.push_back(points_of(rings[i]));
        }
        // Drawn over the picture of the single fill without erasing, so the second comparison
        // covers both calls together.
        api.solidP_s(plain, a.data(), counts.data(), 3);
        api.xxe(7, threaded, b.data(), counts.data(), 3);
        ASSERT_EQ(plain.bytes(), threaded.bytes()) << trial;
    }
}
