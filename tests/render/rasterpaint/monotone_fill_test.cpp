// The polygon fill's fast paths (rings crossed twice per row, thin rings
// drawn as unclipped outlines) against the general crossing walk and the
// clipped line: the same pixels, byte for byte, for small turned pads,
// random convex and concave rings, at and across the canvas edges.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "monotone_fill_p.h"
#include "polygon_fill.h"
#include "polygon_fill_p.h"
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
