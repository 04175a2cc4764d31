/*
 * Draws arcs, wide arcs and closed paths through the table that raster() returns and checks which
 * pixels come out set. Each case builds raster_arc records with vertex and arc, draws them on
 * fresh canvases, and compares the result with fixed counts, with the same shape composed from
 * simpler calls, or with a geometric model: band for wide arcs, flatten for filled paths. A
 * diameter d stands for the whole-number radius (d + 1) / 2 throughout, and y grows upwards. The
 * thread forms draw into planes that xxa has to make on the canvas first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "raster_api.h"

using namespace dova::test;
using pixel_set = std::set<std::pair<int, int>>;

namespace {

// Draws a single record as an open path (last argument 0) and returns the number of pixels set;
// out, if given, is overwritten rather than added to. The default canvas of 24 by 24 holds radius
// 8 about (12, 12), which spans 4 to 20; larger arcs need their own w and h, or the clipped pixels
// go missing from the count.
int one_pixel_arc(int cx, int cy, int d, double a, double b, pixel_set* out = nullptr, int w = 24, int h = 24) {
    test_canvas c(w, h);
    raster_arc r = arc(cx, cy, d, a, b);
    raster().lineonlyarc(c, &r, 1, 0);
    if (out) *out = c.pixels();
    return c.count();
}

}  // namespace

TEST(RasterArc, OnePixelArcs) {
    pixel_set full;
    EXPECT_EQ(one_pixel_arc(12, 12, 16, 0, 360, &full), 44);
    test_canvas ref(24, 24);
    raster().sideC(ref, 12, 12, 8);
    EXPECT_EQ(full, ref.pixels()) << "a full turn is the circle outline";

    // Angles run from the positive x axis towards larger y, so with radius 8 the quarter ends at
    // (20, 12) and (12, 20). It has 12 pixels, a quarter of the circle's 44 plus one, because both
    // end points are drawn. Swapping the angles must not select the other three quarters.
    pixel_set up, down;
    EXPECT_EQ(one_pixel_arc(12, 12, 16, 0, 90, &up), 12);
    EXPECT_EQ(one_pixel_arc(12, 12, 16, 90, 0, &down), 12);
    EXPECT_EQ(up, down);
    EXPECT_TRUE(up.count({20, 12}) && up.count({12, 20}));

    // Odd and even diameters pair up through the whole-number radius: 1 and 2 both give radius 1
    // and 4 pixels, 3 and 4 both give radius 2 and 12 pixels. A sweep of 355 degrees already sets
    // all 44 pixels, while one of 1e-11 degrees counts as none.
    struct row {
        const char* name;
        int d;
        double a, b;
        int pixels;
    } rows[] = {
        {"start and end in one octant row", 16, 80, 85, 1},
        {"over a full turn from one octant", 16, 10, 365, 44},
        {"diameter 1", 1, 0, 360, 4},
        {"diameter 2", 2, 0, 360, 4},
        {"diameter 3", 3, 0, 360, 12},
        {"diameter 4", 4, 0, 360, 12},
        {"no sweep", 16, 30, 30 + 1e-11, 0},
        {"diameter 0", 0, 0, 90, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(one_pixel_arc(12, 12, r.d, r.a, r.b), r.pixels);
    }
    // Both ends round to the same pixel: 8 cos 80 is 1.39 and 8 cos 85 is 0.70, so each lies one
    // column right of the centre, on row 12 + 8.
    pixel_set one;
    one_pixel_arc(12, 12, 16, 80, 85, &one);
    EXPECT_EQ(one, (pixel_set{{13, 20}}));

    // Diameter 200 about (30, 10): the until match lets an arc end up to
    // one column past its end point.
    pixel_set big;
    // The ends round to columns 30 + 9 and 30 + 2, yet the arc from 85 to 89 keeps just its start
    // pixel. From 80 to 89 the rounded ends are columns 47 and 32, and the arc covers 31 to 48,
    // one pixel in each of 18 columns.
    EXPECT_EQ(one_pixel_arc(30, 10, 200, 85, 89, &big, 140, 120), 1);
    EXPECT_EQ(big, (pixel_set{{39, 110}}));
    EXPECT_EQ(one_pixel_arc(30, 10, 200, 80, 89, &big, 140, 120), 18);
    EXPECT_TRUE(big.count({31, 110}) && big.count({48, 108}));
}

TEST(RasterArc, PathsOfArcsAndLines) {
    const auto& api = raster();
    // The arc starts on the vertex at (8, 20) and runs clockwise through the right side to (8, 4),
    // so the join between the records adds nothing. Closing draws column 8 over rows 4 to 20, 17
    // pixels of which the two ends are already set: 23 + 15 = 38.
    raster_arc half[] = {vertex(8, 20), arc(8, 12, 16, 90, -90)};
    test_canvas closed(24, 24), open(24, 24);
    api.lineonlyarc(closed, half, 2, 1);
    api.lineonlyarc(open, half, 2, 0);
    EXPECT_EQ(closed.count(), 38);
    EXPECT_EQ(open.count(), 23);
    for (int y = 4; y <= 20; ++y) EXPECT_EQ(closed.at(8, y), 1) << "closing column, row " << y;

    // A record without sweep is a corner at its centre.
    raster_arc corner[] = {vertex(2, 2), arc(20, 2, 16, 45, 45), vertex(20, 20)};
    test_canvas c(24, 24), ref(24, 24);
    api.lineonlyarc(c, corner, 3, 0);
    int32_t line[] = {2, 2, 20, 2, 20, 20};
    api.lineOnly(ref, line, 3);
    EXPECT_EQ(c.bytes(), ref.bytes());
}

TEST(RasterArc, WideArcOutline) {
    const auto& api = raster();
    // Width 7 reaches 3 pixels to each side of radius 10. The edges are therefore the arcs of
    // radius 7 and 13, given below as diameters 14 and 26, and the round ends are circles of
    // radius 3 about (20, 10) and (10, 20).
    raster_arc a = arc(10, 10, 20, 0, 90, 7);
    test_canvas c(40, 40), ref(40, 40);
    api.sideonlyarc(c, &a);
    api.sideC(ref, 20, 10, 3);
    api.sideC(ref, 10, 20, 3);
    raster_arc inner = arc(10, 10, 14, 0, 90), outer = arc(10, 10, 26, 0, 90);
    api.lineonlyarc(ref, &inner, 1, 0);
    api.lineonlyarc(ref, &outer, 1, 0);
    EXPECT_EQ(c.pixels(), ref.pixels());
    EXPECT_TRUE(c.pixels().count({23, 10}) && c.pixels().count({10, 23}));
}

TEST(RasterWideArc, QuarterBandWithRoundEnds) {
    const auto& api = raster();
    raster_arc a = arc(16, 16, 20, 0, 90, 7);
    test_canvas c(32, 32);
    api.solidonlyarc(c, &a);
    EXPECT_EQ(c.count(), 145);
    // The round end about (26, 16) reaches down to row 16 - 3 = 13, and the outer edge up to row
    // 16 + 10 + 3 = 29.
    EXPECT_EQ(c.rows_used(), std::make_pair(13, 29));
    // Each row of this quarter is one unbroken run, so its pixel count must equal its extent; a
    // smaller count means the band and a round end failed to meet.
    for (int y = 13; y <= 29; ++y) {
        const auto [lo, hi] = c.row_extent(y);
        EXPECT_EQ(c.row_count(y), hi - lo + 1) << "row " << y << " has a gap";
    }
}

TEST(RasterWideArc, SmallArcsFallBack) {
    const auto& api = raster();
    for (int w : {0, 1}) {
        raster_arc a = arc(16, 16, 20, 10, 130, w);
        test_canvas c(32, 32), ref(32, 32);
        api.solidonlyarc(c, &a);
        api.lineonlyarc(ref, &a, 1, 0);
        EXPECT_EQ(c.bytes(), ref.bytes()) << "width " << w;
    }
    // Width 11 on diameter 4: the round ends of radius 5 about (18, 16) and
    // (16, 18), and the quarter of radius r + h = 7 between them.
    raster_arc discs = arc(16, 16, 4, 0, 90, 11);
    test_canvas c(32, 32), ref(32, 32);
    api.solidonlyarc(c, &discs);
    api.colidC(ref, 18, 16, 5);
    api.colidC(ref, 16, 18, 5);
    // The comparison runs both ways: first both discs must be covered, then nothing may be set
    // beyond them and the quarter. The limit of 7.5 is the outer radius 7 plus half a pixel for
    // rounding.
    for (const auto& p : ref.pixels()) EXPECT_NE(c.at(p.first, p.second), 0) << p.first << "," << p.second;
    for (const auto& [x, y] : c.pixels()) {
        EXPECT_TRUE(ref.at(x, y) != 0 || (x >= 16 && y >= 16 && std::hypot(x - 16, y - 16) <= 7.5)) << x << "," << y;
    }

    // Radius 1 is smaller than the half width 3, so there is no inner edge. For a full turn only
    // the one-pixel circle of radius 1 is expected, not a filled disc.
    raster_arc tiny = arc(16, 16, 2, 0, 360, 7);
    test_canvas t(32, 32);
    api.solidonlyarc(t, &tiny);
    EXPECT_EQ(t.pixels(), (pixel_set{{15, 16}, {17, 16}, {16, 15}, {16, 17}}));
}

namespace {

// Whether a point lies in the band of a wide arc: between the radii of its
// edges inside the sweep, or within a round end.
struct band {
    // r is the radius of the band's middle line and h half its thickness, so the edges lie at r -
    // h and r + h.
    double cx, cy, r, h, a, b;  // a < b, degrees

    bool inside(double x, double y) const {
        const double dx = x - cx, dy = y - cy, rho = std::hypot(dx, dy);
        const double t = std::atan2(dy, dx) * 180 / std::numbers::pi;
        // Moves t by whole turns to the first angle at or after a, then compares it with b. The
        // second fmod is needed because fmod keeps the sign of its argument: with a = 300, b = 400
        // and t = 30, the difference -270 becomes 90, and 390 lies within the sweep.
        const bool in_sweep = a + std::fmod(std::fmod(t - a, 360) + 360, 360) <= b;
        if (in_sweep && rho >= r - h && rho <= r + h) return true;
        for (double e : {a, b}) {
            const double ex = cx + r * std::cos(e * std::numbers::pi / 180);
            const double ey = cy + r * std::sin(e * std::numbers::pi / 180);
            if (std::hypot(x - ex, y - ey) <= h) return true;
        }
        return false;
    }
    // Inside or outside with room to spare on every side.
    bool settled(double x, double y, bool& in) const {
        in = inside(x, y);
        // Nine samples up to 1.5 pixels away must agree with the point itself. The in argument is
        // written even when they don't, so it may be used only after a true result.
        for (double ox : {-1.5, 0.0, 1.5})
            for (double oy : {-1.5, 0.0, 1.5})
                if (inside(x + ox, y + oy) != in) return false;
        return true;
    }
};

}  // namespace

TEST(RasterWideArc, RandomArcsCoverTheirBandAwayFromItsEdges) {
    const auto& api = raster();
    std::mt19937 rng(31);
    std::uniform_int_distribution<int> centre(-20, 100), diameter(8, 120), width(3, 30);
    std::uniform_real_distribution<double> angle(-400, 400), sweep(-380, 380);
    for (int trial = 0; trial < 300; ++trial) {
        const double s = angle(rng), e = s + sweep(rng);
        // The order in which the arguments draw from rng is up to the compiler, so a trial number
        // can mean another arc elsewhere; the failure message prints the arc itself.
        raster_arc a = arc(centre(rng), centre(rng), diameter(rng), s, e, width(rng));
        test_canvas c(80, 80);
        api.solidonlyarc(c, &a);
        // The band's pixels lie from radius r - lo to r + lo (+ 1 for an
        // even width); its middle and half width, in pixel centres.
        const double lo = (a.width - 1) / 2, extra = 1 - a.width % 2;
        // For diameter 20, width 7 gives r = 10 and h = 3, a band from 7 to 13. Width 8 has the
        // same lo of 3 but extra = 1, so r = 10.5 and h = 3.5, and the added pixel goes outside: 7
        // to 14.
        const double r = (a.diameter + 1) / 2 + extra / 2, h = lo + extra / 2;
        band b{double(a.x), double(a.y), r, h, std::min(s, e), std::max(s, e)};
        // Sweeps go up to 380 degrees. Cutting them to one turn keeps the angle test true
        // everywhere and puts both round ends at the same place.
        if (b.b - b.a >= 360) b.b = b.a + 360;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 80; ++x) {
                bool in;
                if (!b.settled(x, y, in)) continue;
                ASSERT_EQ(c.at(x, y) != 0, in) << "trial " << trial << " pixel " << x << "," << y << " arc about "
                                               << a.x << "," << a.y << " d " << a.diameter << " w " << a.width
                                               << " from " << s << " to " << e;
            }
        }
    }
}

TEST(RasterWideArc, CutByTheCanvasEdgesAndRings) {
    const auto& api = raster();
    raster_arc right = arc(24, 16, 20, -60, 60, 9);  // row 16 of the band: columns 30 to 38
    test_canvas r(32, 32);
    api.solidonlyarc(r, &right);
    EXPECT_EQ(r.row_extent(16).second, 31);
    raster_arc left = arc(8, 16, 20, 120, 240, 9);  // row 16: columns -6 to 2
    test_canvas l(32, 32);
    api.solidonlyarc(l, &left);
    EXPECT_EQ(l.row_extent(16).first, 0);

    // The band runs from radius 8 - 3 = 5 to 8 + 3 = 11. Pixels between 4.5 and 6 or between 10
    // and 11.5 depend on rounding and are not judged; the hole and the outside must stay empty.
    raster_arc ring = arc(20, 20, 16, 0, 360, 7);
    test_canvas c(40, 40);
    api.solidonlyarc(c, &ring);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const double rho = std::hypot(x - 20, y - 20);
            if (rho < 4.5 || (rho > 6 && rho < 10) || rho > 11.5) {
                EXPECT_EQ(c.at(x, y) != 0, rho > 6 && rho < 10) << x << "," << y;
            }
        }
    }
}

TEST(RasterWideArc, SwappedAnglesAndThreadForm) {
    const auto& api = raster();
    // The arc covers the angles between the smaller and the larger value, whichever comes first.
    // Running from 250 on through 360 to 20 would draw the other part of the ring.
    raster_arc a = arc(30, 30, 40, 20, 250, 9), b = arc(30, 30, 40, 250, 20, 9);
    test_canvas ca(64, 64), cb(64, 64), ct(64, 64);
    api.solidonlyarc(ca, &a);
    api.solidonlyarc(cb, &b);
    EXPECT_EQ(ca.bytes(), cb.bytes());
    // This call has to come before xxa, since it checks that drawing without a plane leaves the
    // canvas blank.
    api.solidonlyarc_thread(0, ct, &a);
    EXPECT_EQ(ct.count(), 0) << "no plane made for thread 0 yet";
    ASSERT_EQ(api.xxa(ct, 2), 2);
    api.solidonlyarc_thread(1, ct, &a);
    EXPECT_EQ(ct.bytes(), ca.bytes());
}

TEST(RasterArcPolygon, StraightAndArcEdges) {
    const auto& api = raster();
    // Both side columns are filled but the lowest row is not: the rectangle from (4, 2) to (20,
    // 10) has 17 columns and rows 3 to 10. With its base at -4, rows 0 to 10 remain on the canvas.
    // The half discs and the arch likewise start at row 5, though their outlines reach down to row
    // 4.
    struct row {
        const char* name;
        std::vector<raster_arc> path;
        int pixels;
        std::pair<int, int> rows;
    } rows[] = {
        {"rectangle", {vertex(4, 2), vertex(20, 2), vertex(20, 10), vertex(4, 10)}, 8 * 17, {3, 10}},
        {"rectangle below the canvas", {vertex(4, -4), vertex(20, -4), vertex(20, 10), vertex(4, 10)}, 11 * 17, {0, 10}},
        {"half disc downwards", {vertex(8, 20), arc(8, 12, 16, 90, -90)}, 116, {5, 20}},
        {"half disc upwards", {vertex(8, 4), arc(8, 12, 16, -90, 90)}, 116, {5, 20}},
        {"arch", {vertex(4, 4), vertex(20, 4), arc(12, 12, 16, 0, 180)}, 238, {5, 20}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The table row is const here; the copy supplies records that can be passed through a
        // non-const pointer.
        auto path = r.path;
        test_canvas c(32, 32);
        api.solidarcPol(c, path.data(), static_cast<int32_t>(path.size()));
        EXPECT_EQ(c.count(), r.pixels);
        EXPECT_EQ(c.rows_used(), r.rows);
    }
    raster_arc down[] = {vertex(8, 20), arc(8, 12, 16, 90, -90)};
    raster_arc up[] = {vertex(8, 4), arc(8, 12, 16, -90, 90)};
    test_canvas a(32, 32), b(32, 32);
    api.solidarcPol(a, down, 2);
    api.solidarcPol(b, up, 2);
    EXPECT_EQ(a.bytes(), b.bytes());
    raster_arc arch[] = {vertex(4, 4), vertex(20, 4), arc(12, 12, 16, 0, 180)};
    test_canvas ac(32, 32);
    api.solidarcPol(ac, arch, 3);
    for (int y = 5; y <= 20; ++y) {
        const auto [lo, hi] = ac.row_extent(y);
        EXPECT_EQ(ac.row_count(y), hi - lo + 1) << "row " << y;
    }
    EXPECT_EQ(ac.row_extent(5), std::make_pair(4, 20));
}

TEST(RasterArcPolygon, SectorInEitherDirectionAndOrder) {
    const auto& api = raster();
    // With the vertex at the arc's centre, closing the path adds the two straight sides of the
    // sector. Reversing the sweep or listing the vertex last traces the same outline, so the fill
    // must match byte for byte.
    raster_arc ccw[] = {vertex(12, 12), arc(12, 12, 16, 30, 150)};
    raster_arc cw[] = {vertex(12, 12), arc(12, 12, 16, 150, 30)};
    raster_arc first[] = {arc(12, 12, 16, 30, 150), vertex(12, 12)};
    test_canvas a(32, 32), b(32, 32), c(32, 32);
    api.solidarcPol(a, ccw, 2);
    api.solidarcPol(b, cw, 2);
    api.solidarcPol(c, first, 2);
    // Without this check, three blank canvases would pass the comparisons.
    EXPECT_GT(a.count(), 0);
    EXPECT_EQ(a.bytes(), b.bytes());
    EXPECT_EQ(a.bytes(), c.bytes());
}

TEST(RasterArcPolygon, ThinPathsAndTheTopRow) {
    const auto& api = raster();
    // The arc has radius 1 and both its ends round to (6, 11), so the whole path stays within
    // columns 5 and 6. For something this thin the fill must equal the closed outline.
    raster_arc thin[] = {vertex(5, 5), vertex(6, 5), arc(6, 10, 1, 80, 100), vertex(5, 15)};
    test_canvas c(32, 32), ref(32, 32);
    api.solidarcPol(c, thin, 4);
    api.lineonlyarc(ref, thin, 4, 1);
    EXPECT_EQ(c.bytes(), ref.bytes());

    // The canvas ends at row 19, but the path rises to row 30. The arc of radius 7 comes down from
    // (3, 26) and touches row 19 at its lowest point (10, 19), where the slanted side begins, so
    // the row must be filled from column 0 to at least 10.
    raster_arc top[] = {vertex(0, 5), vertex(0, 30), arc(10, 26, 14, 180, 270), vertex(20, 5)};
    test_canvas t(32, 20);
    api.solidarcPol(t, top, 4);
    EXPECT_EQ(t.row_extent(19).first, 0);
    EXPECT_GE(t.row_extent(19).second, 10);
    const auto [lo, hi] = t.row_extent(19);
    EXPECT_EQ(t.row_count(19), hi - lo + 1) << "no gap on the top row";
}

TEST(RasterArcPolygon, ThreadFormFillsTheSamePixels) {
    const auto& api = raster();
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> pos(-10, 70), dia(0, 60);
    std::uniform_real_distribution<double> ang(-200, 400);
    // This shows only that the two forms agree, on paths that may leave the canvas or hold arcs of
    // diameter 0; whether the shape is right is left to the random test against flatten.
    for (int trial = 0; trial < 100; ++trial) {
        std::vector<raster_arc> path;
        const int n = 1 + static_cast<int>(rng() % 5);
        for (int i = 0; i < n; ++i) {
            const double s = ang(rng);
            path.push_back(rng() % 2 ? vertex(pos(rng), pos(rng)) : arc(pos(rng), pos(rng), dia(rng), s, s + ang(rng)));
        }
        test_canvas plain(64, 64), threaded(64, 64);
        ASSERT_EQ(api.xxa(threaded, 3), 3);
        api.solidarcPol(plain, path.data(), n);
        api.solidarcPol_thread(2, threaded, path.data(), n);
        ASSERT_EQ(plain.bytes(), threaded.bytes()) << trial;
    }
}

namespace {

// The path as a polygon: arcs flattened finely between the rounded end
// points that the fill joins with straight edges.
outline flatten(const std::vector<raster_arc>& path) {
    outline out;
    for (const auto& a : path) {
        // Diameter 0 marks a plain vertex, so the point is taken unrounded and without angles.
        if (a.diameter == 0) {
            out.emplace_back(a.x, a.y);
            continue;
        }
        const double r = (a.diameter + 1) / 2;
        const auto at = [&](double deg) {
            const double t = deg * std::numbers::pi / 180;
            return std::make_pair(a.x + std::round(r * std::cos(t)), a.y + std::round(r * std::sin(t)));
        };
        out.push_back(at(a.start));
        // At the longest sweep used, 300 degrees, a step is about 4.7 degrees, and at radius 30
        // the chord strays about 0.03 pixels from the arc, far less than the edge band skipped by
        // the test.
        const int steps = 64;
        for (int i = 1; i < steps; ++i) {
            const double deg = a.start + (a.end - a.start) * i / steps, t = deg * std::numbers::pi / 180;
            out.emplace_back(a.x + r * std::cos(t), a.y + r * std::sin(t));
        }
        out.push_back(at(a.end));
    }
    return out;
}

}  // namespace

TEST(RasterArcPolygon, RandomPathsCoverTheEvenOddInsideAwayFromTheirEdges) {
    const auto& api = raster();
    std::mt19937 rng(2024);
    // Diameters start at 4 and sweeps at 10 degrees, so no arc turns into a corner; positions
    // beyond 0 to 63 bring in clipping.
    std::uniform_int_distribution<int> pos(-10, 74), dia(4, 60), count(2, 5);
    std::uniform_real_distribution<double> start(-360, 360), sweep(10, 300);
    constexpr double edge_band = 2.0;  // rounded arc ends and the midpoint circle stray this far
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<raster_arc> path;
        const int n = count(rng);
        for (int i = 0; i < n; ++i) {
            if (rng() % 2) {
                path.push_back(vertex(pos(rng), pos(rng)));
            } else {
                const double s = start(rng), w = sweep(rng) * (rng() % 2 ? 1 : -1);
                path.push_back(arc(pos(rng), pos(rng), dia(rng), s, s + w));
            }
        }
        test_canvas c(64, 64);
        api.solidarcPol(c, path.data(), n);
        const auto poly = flatten(path);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                if (outline_distance(poly, x, y) < edge_band) continue;
                // Random paths often cross themselves, so the rule matters: an area enclosed twice
                // counts as outside and must stay empty.
                ASSERT_EQ(c.at(x, y) != 0, even_odd_inside(poly, x, y))
                    << "trial " << trial << " pixel " << x << "," << y << " first record " << path[0].x << ","
                    << path[0].y << " d " << path[0].diameter << " " << path[0].start << ".." << path[0].end;
            }
        }
    }
}
