/*
 * Classifies pad outlines given as points or as arcs, and checks the flags, size, angle and area
 * that come back, with zeros for an empty outline. Each test runs on a fixture that binds the
 * polycalc operations first. A table of outlines drives the flag checks, with a helper building
 * the turned and many-sided ones, and the last test measures the common area of two polygons
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/pad_recognition.h"
#include "output/polycalc_operations.h"

using namespace dova::boardcore;

// Pad recognition with the turned copies compared by polycalc.

namespace {

using pts = std::vector<geo_point>;
constexpr double pi = std::numbers::pi;

class PadRecognition : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no outline is classified without
    // the binding.
    void SetUp() override { ASSERT_EQ(bind_polycalc_operations(), 0); }
};

// Points run counter-clockwise and the first is not repeated at the end. A side of 1 on a square
// needs radius sqrt(0.5), as the side is radius * sqrt(2).
pts regular(int n, double radius, double start_deg) {
    pts out;
    for (int i = 0; i < n; ++i) {
        const double a = (start_deg + 360.0 * i / n) * pi / 180.0;
        out.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return out;
}

TEST_F(PadRecognition, PolygonFlags) {
    struct row {
        std::string name;
        pts outline;
        uint8_t first, second;
        double area;
    } rows[] = {
        {"2 x 1 rectangle", {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 1, 0, 2},
        {"square turned 30 degrees", regular(4, std::sqrt(0.5), 75), 1, 1, 1},
        {"36-gon: equal sides", regular(36, 1, 0), 1, 1, 36 * std::sin(2 * pi / 36) / 2},
        {"L in a 3 x 2 box", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {0, 2}}, 0, 0, 4},
        // A Z: two 2 x 1 bars joined by a 1 x 1 step coincide with their half turn only.
        {"Z coincides with its half turn",
         {{0, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 2}, {1, 2}, {1, 1}, {0, 1}},
         1,
         0,
         4},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const pad_params p = polygon_classify_pad(r.outline);
        EXPECT_EQ(p.rectangular, r.first);
        EXPECT_EQ(p.square, r.second);
        EXPECT_NEAR(p.area, r.area, 1e-9);
    }
    // Corners at 75, 165, 255 and 345 degrees put the edge normals at 120, 210, 300 and 30, which
    // all give 30 modulo 90, so it does not matter which edge is followed.
    const pts sq = regular(4, std::sqrt(0.5), 75);
    pad_params p = polygon_classify_pad(sq);
    // The rectangle follows the square's edges (normal of one edge, turned by 90).
    const double a = std::fmod(p.angle + 360.0, 90.0);
    EXPECT_NEAR(a, 30.0, 1e-9);
    p = polygon_classify_pad({});
    EXPECT_EQ(p.width + p.height + p.angle + p.area + p.rectangular + p.square, 0.0);
}

TEST_F(PadRecognition, ObroundArcPathCoincidesWithItsHalfTurn) {
    // A 2 x 1 rectangle with half-circle ends: 3 long, 1 high.
    const arc_vertex obround[2] = {{0, 1, 0, 1, 270, 450}, {0, -1, 0, 1, 90, 270}};
    pad_params p = arc_path_classify_pad(obround);
    EXPECT_EQ(p.rectangular, 1);
    EXPECT_EQ(p.square, 0);
    // max() leaves open which of the two sides is the long one.
    EXPECT_NEAR(std::max(p.width, p.height), 3.0, 1e-6);
    EXPECT_NEAR(p.area, 2 + pi / 4, 1e-3);

    const arc_vertex circle[2] = {{0, 0, 0, 1, 0, 180}, {0, 0, 0, 1, 180, 360}};
    p = arc_path_classify_pad(circle);
    EXPECT_EQ(p.rectangular + p.square, 2);

    p = arc_path_classify_pad({});
    EXPECT_EQ(p.width + p.area + p.rectangular, 0.0);
}

TEST_F(PadRecognition, CommonAreaOfTwoPolygons) {
    const polycalc_polygon_operations ops;
    const pts a{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_NEAR(ops.common_area(a, a), 4.0, 1e-6);
    // The squares share only (1, 1) .. (2, 2), an area of 1.
    const pts b{{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    EXPECT_NEAR(ops.common_area(a, b), 1.0, 1e-6);
}

}  // namespace
