// The polygon fill's fast paths (rings crossed twice per row, thin rings
// drawn as unclipped outlines) against the general crossing walk and the
// clipped line: the same pixels, byte for byte, for small turned pads,
// random convex and concave rings, at and across the canvas edges.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "monotone_fill_p.h"
#include "polygon_fill.h"
#include "polygon_fill_p.h"
#include "quad_fill_p.h"
#include "raster_api.h"

using namespace dova::test;

namespace {

using ring = std::vector<int32_t>;  // int32 pairs with room for the closing point

// Points about (cx, cy) turned by `deg` and rounded, as a drawn flash's
// pixels are.
ring turned(const std::vector<std::pair<double, double>>& pts, double cx, double cy, double deg) {
    const double a = deg * std::numbers::pi / 180.0, c = std::cos(a), s = std::sin(a);
    ring p;
    for (const auto& [x, y] : pts) {
        p.push_back(static_cast<int32_t>(std::lround(cx + x * c - y * s)));
        p.push_back(static_cast<int32_t>(std::lround(cy + x * s + y * c)));
    }
    p.resize(p.size() + 2);
    return p;
}

// A rectangle, a convex ring of points on an ellipse, or a star (concave,
// crossed four times on some rows), at a random angle.
ring random_ring(std::mt19937& rng, int kind) {
    // Half the rectangles are pads of a few pixels: thin ones are drawn as
    // outlines.
    const double most = kind == 0 && rng() % 2 ? 4 : 24;
    std::uniform_real_distribution<double> pos(-12, 76), size(0.3, most), angle(0, 360), unit(0, 1);
    const double cx = pos(rng), cy = pos(rng), w = size(rng), h = size(rng), deg = angle(rng);
    std::vector<std::pair<double, double>> pts;
    if (kind == 0) {
        pts = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    } else {
        const int n = 3 + static_cast<int>(rng() % 14);
        std::vector<double> at(static_cast<std::size_t>(n));
        for (double& t : at) t = unit(rng);
        std::sort(at.begin(), at.end());
        for (int i = 0; i < n; ++i) {
            const double t = 2 * std::numbers::pi * at[static_cast<std::size_t>(i)];
            const double r = kind == 1 ? 1.0 : (i % 2 ? 0.2 + 0.6 * unit(rng) : 1.0);
            pts.emplace_back(r * w * std::cos(t), r * h * std::sin(t));
        }
    }
    return turned(pts, cx, cy, deg);
}

int32_t points_of(const ring& p) { return static_cast<int32_t>(p.size() / 2 - 1); }

}  // namespace

TEST(MonotoneFill, PaintsTheGeneralFillsPixelsForRandomRings) {
    std::mt19937 rng(31031);
    int fast = 0, refused = 0;
    for (int trial = 0; trial < 30000; ++trial) {
        const int kind = trial % 3;  // rectangles, convex rings, stars
        ring p = random_ring(rng, kind), q = p;
        test_canvas a(64, 48), b(64, 48);
        dova::raster::fill_polygon(*a.get(), p.data(), points_of(p));
        dova::raster::fill_polygon_general(*b.get(), q.data(), points_of(q));
        ASSERT_EQ(a.bytes(), b.bytes()) << "trial " << trial << " ring " << ::testing::PrintToString(q);
        test_canvas probe(64, 48);
        (dova::raster::fill_monotone_ring(*probe.get(), p.data(), points_of(p)) ? fast : refused) += 1;
    }
    // Both roads were taken many times.
    EXPECT_GT(fast, 15000);
    EXPECT_GT(refused, 1000);
}

TEST(MonotoneFill, RefusesRingsCrossedMoreThanTwicePerRow) {
    struct row {
        const char* name;
        ring p;
        bool taken;
    };
    const row rows[] = {
        {"triangle", {10, 5, 20, 15, 0, 15, 0, 0}, true},
        {"notch in a side keeps two crossings", {2, 2, 20, 2, 12, 10, 20, 18, 2, 18, 0, 0}, true},
        {"flat bottom and top", {2, 2, 6, 2, 9, 2, 9, 9, 5, 9, 2, 9, 0, 0}, true},
        {"U: four crossings on the upper rows", {2, 2, 20, 2, 20, 20, 14, 20, 14, 8, 8, 8, 8, 20, 2, 20, 0, 0}, false},
        {"bow tie", {2, 2, 20, 20, 20, 2, 2, 20, 0, 0}, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        test_canvas c(40, 40);
        EXPECT_EQ(dova::raster::fill_monotone_ring(*c.get(), r.p.data(), points_of(r.p)), r.taken);
        if (!r.taken) {
            EXPECT_EQ(c.count(), 0) << "a refused ring draws nothing";
        }
    }
}

// Four-point rings take their own road (turned pads by the thousand); it
// must paint what the general crossing walk paints, for pads of every size
// down to below a pixel, at and across every canvas edge, and refuse, with
// nothing drawn, the rings crossed four times per row and those taller than
// its row store.
TEST(QuadFill, PaintsTheGeneralFillsPixels) {
    struct row {
        const char* name;
        ring p;
        bool taken;
    };
    const row rows[] = {
        {"axis-parallel rectangle", {3, 3, 12, 3, 12, 8, 3, 8, 0, 0}, true},
        {"square turned 45 degrees", {10, 2, 18, 10, 10, 18, 2, 10, 0, 0}, true},
        {"thin turned bar", {2, 2, 30, 9, 30, 10, 2, 3, 0, 0}, true},
        {"two rows high", {5, 5, 9, 6, 8, 7, 4, 6, 0, 0}, true},
        {"sub-pixel: four equal points", {7, 7, 7, 7, 7, 7, 7, 7, 0, 0}, true},
        {"sub-pixel: one step", {7, 7, 8, 7, 8, 8, 7, 8, 0, 0}, true},
        {"across the left edge", {-6, 4, 5, 1, 9, 12, -2, 15, 0, 0}, true},
        {"across the right and bottom edges", {35, -3, 44, 6, 37, 13, 28, 4, 0, 0}, true},
        {"wholly left of the canvas, rows on it", {-9, 4, -3, 4, -3, 9, -9, 9, 0, 0}, true},
        {"spans on every row of the canvas", {-50, -50, 90, -50, 90, 90, -50, 90, 0, 0}, false},
        {"spans on 32 rows", {-5, -3, 60, -3, 60, 31, -5, 31, 0, 0}, true},
        {"spans on 33 rows", {-5, -3, 60, -3, 60, 32, -5, 32, 0, 0}, false},
        {"huge coordinates", {-2000000000, 5, 2000000000, 6, 2000000000, 20, -2000000000, 19, 0, 0}, true},
        {"triangle with a doubled point", {3, 3, 20, 8, 20, 8, 6, 17, 0, 0}, true},
        {"notch in the right side: still two crossings", {2, 2, 20, 2, 10, 8, 20, 16, 0, 0}, true},
        {"dart: a notch from the top", {2, 2, 20, 20, 11, 8, 2, 20, 0, 0}, false},
        {"bow tie", {2, 2, 20, 20, 20, 2, 2, 20, 0, 0}, false},
        {"zigzag: two tops", {2, 2, 8, 20, 14, 4, 20, 20, 0, 0}, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ring p = r.p, q = r.p, s = r.p;
        test_canvas a(40, 40), b(40, 40), c(40, 40);
        dova::raster::fill_polygon(*a.get(), p.data(), 4);
        dova::raster::fill_polygon_general(*b.get(), q.data(), 4);
        EXPECT_EQ(a.bytes(), b.bytes());
        EXPECT_EQ(dova::raster::fill_quad(*c.get(), s.data()), r.taken);
        if (!r.taken) {
            EXPECT_EQ(c.count(), 0) << "a refused ring draws nothing";
        }
    }
}

TEST(QuadFill, PaintsTheGeneralFillsPixelsForRandomFourPointRings) {
    // Turned rectangles and squares of 0.1 to 20 pixels, and arbitrary
    // four-point rings (convex, dart, bow tie, doubled points), centred
    // anywhere from outside the canvas to its middle.
    std::mt19937 rng(3104);
    std::uniform_real_distribution<double> pos(-14, 54), angle(0, 360), unit(0, 1);
    int taken = 0, refused = 0;
    for (int trial = 0; trial < 60000; ++trial) {
        const double cx = pos(rng), cy = pos(rng), deg = angle(rng);
        const double w = 0.1 * std::pow(200.0, unit(rng)), h = trial % 4 == 1 ? w : 0.1 * std::pow(200.0, unit(rng));
        ring p;
        if (trial % 4 < 3) {
            p = turned({{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}}, cx, cy, deg);
        } else {
            std::uniform_int_distribution<int32_t> near(-3, 6);
            for (int i = 0; i < 4; ++i) {
                p.push_back(static_cast<int32_t>(cx) + near(rng) * static_cast<int32_t>(1 + w / 4));
                p.push_back(static_cast<int32_t>(cy) + near(rng) * static_cast<int32_t>(1 + w / 4));
            }
            p.resize(10);
        }
        ring q = p, s = p;
        test_canvas a(40, 30), b(40, 30), c(40, 30);
        dova::raster::fill_polygon(*a.get(), p.data(), 4);
        dova::raster::fill_polygon_general(*b.get(), q.data(), 4);
        ASSERT_EQ(a.bytes(), b.bytes()) << "trial " << trial << " ring " << ::testing::PrintToString(q);
        const bool fast = dova::raster::fill_quad(*c.get(), s.data());
        (fast ? taken : refused) += 1;
        if (!fast) {
            ASSERT_EQ(c.count(), 0) << "trial " << trial << " ring " << ::testing::PrintToString(q);
        }
    }
    EXPECT_GT(refused, 200);
    EXPECT_GT(taken, 50000);
}

TEST(QuadFill, EveryRingInAFourPixelBoxPaintsTheGeneralFillsPixels) {
    // Small rings on the canvas take a table (corners within 3 x 3 pixels)
    // or masks of a 4 x 4 box: every ring of corners in such a box, at a
    // canvas corner, inside and against the far edges, against the general
    // walk.
    test_canvas a(12, 10), b(12, 10);
    const std::size_t bytes = static_cast<std::size_t>(a->stride) * static_cast<std::size_t>(a->height);
    const std::pair<int32_t, int32_t> places[] = {{0, 0}, {5, 3}, {8, 6}};
    for (int key = 0; key < 1 << 16; ++key) {
        for (const auto& [px, py] : places) {
            ring p(10), q;
            for (int i = 0; i < 4; ++i) {
                const int cell = key >> (4 * i) & 15;
                p[2 * i] = px + cell % 4;
                p[2 * i + 1] = py + cell / 4;
            }
            q = p;
            std::memset(a->bits, 0, bytes);
            std::memset(b->bits, 0, bytes);
            dova::raster::fill_polygon(*a.get(), p.data(), 4);
            dova::raster::fill_polygon_general(*b.get(), q.data(), 4);
            ASSERT_EQ(a.bytes(), b.bytes()) << "ring " << ::testing::PrintToString(q);
        }
    }
}
