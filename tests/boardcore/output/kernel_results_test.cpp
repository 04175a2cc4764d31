#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "geometry/arc_fit.h"
#include "geometry/arc_flatten.h"
#include "geometry/hull.h"
#include "geometry/shape.h"
#include "geometry/shape_measures.h"
#include "output/polycalc_operations.h"
#include "../geometry/shape_arrays.h"

using namespace dova::boardcore;

// Kernel operations whose results polycalc computes: common areas, the
// common-area check of rounded-rectangle fits and the swept union of wide
// paths, with the polycalc operations installed.

namespace {

constexpr double pi = std::numbers::pi;
using pts = std::vector<geo_point>;
using path = std::vector<arc_vertex>;

class KernelThroughPolycalc : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(bind_polycalc_operations(), 0);
        set_arc_fit_tolerance(0.0005);
        set_arc_fit_max_angle(6.0);
    }
    void TearDown() override {
        set_arc_fit_tolerance(0.0005);
        set_arc_fit_max_angle(6.0);
    }
};

using test::points_of;
using test::vertices_of;

// The area of a region shape, arcs flattened finely.
double region_area(const shape_value& s) {
    pts flat = points_of(s);
    if (flat.empty()) {
        const path v = vertices_of(s);
        append_flattened_path(v.data(), static_cast<int32_t>(v.size()), flat);
    }
    return std::fabs(polygon_area(static_cast<int32_t>(flat.size()), flat.data()));
}

double distance_to_segment(geo_point p, geo_point a, geo_point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

TEST_F(KernelThroughPolycalc, CommonAreaOfTwoShapes) {
    shape_value a, b, c;
    a.set_rect({0, 0, 2, 2});
    b.set_center_rect({1, 1}, 2, 2);
    EXPECT_NEAR(shape_xor_area(a, b), 4.0, 1e-6);
    c.set_rect({1, 0, 3, 2});
    EXPECT_NEAR(shape_xor_area(a, c), 2.0, 1e-6);
    shape_value circle;
    circle.set_circle({0, 0}, 10);
    const pts two_points{{0, 0}, {1, 1}};
    shape_value two;
    two.set_polygon(two_points.data(), 2);
    EXPECT_EQ(shape_xor_area(circle, two), 0.0);
}

// An outline flattened by the kernel's own flattening (chords within 2e-5 in)
// still fits: its area and the candidate's differ by far more than 2e-6 sq in.
TEST_F(KernelThroughPolycalc, StadiumFitsFourCornerArcs) {
    for (double turn : {0.0, 30.0}) {
        SCOPED_TRACE(turn);
        const path stadium{{0.0, 1.5, 0.0, 1.0, -90.0, 90.0}, {0.0, -1.5, 0.0, 1.0, 90.0, 270.0}};
        pts flat;
        append_flattened_path(stadium.data(), 2, flat);
        for (geo_point& p : flat) {
            const double a = turn * pi / 180;
            p = {p.x * std::cos(a) - p.y * std::sin(a) + 5.0, p.x * std::sin(a) + p.y * std::cos(a) + 1.0};
        }
        arc_fit_context ctx;
        path out;
        ASSERT_EQ(fit_arcs_to_points(ctx, flat.data(), static_cast<int32_t>(flat.size()), out), 4);
        for (const arc_vertex& v : out) {
            EXPECT_NEAR(v.diameter, 1.0, 1e-6);
            EXPECT_NEAR(std::fabs(v.end_angle - v.start_angle), 90.0, 1e-9);
            const double from_centre = std::hypot(v.x - 5.0, v.y - 1.0);
            EXPECT_NEAR(from_centre, 1.5, 1e-4);
        }
    }
}

// Paths whose outline overlaps itself become the union of their segments'
// outlines when that is one piece without holes.
TEST_F(KernelThroughPolycalc, WidePathBecomesSweptUnion) {
    // Rectangular 0.2 by 0.1 pen along an L: the run along x sweeps
    // 1.2 x 0.1, the run up 0.2 x 1.1, and they share the 0.2 x 0.1 corner.
    const pts l{{0, 0}, {1, 0}, {1, 1}};
    shape_value rect_pen;
    rect_pen.set_polyline(l.data(), 3, 0.2, 1, 0.1);
    rect_pen.to_region();
    ASSERT_EQ(rect_pen.type(), SHAPE_POLYGON);
    EXPECT_NEAR(region_area(rect_pen), 0.12 + 0.22 - 0.02, 1e-6);

    // A square pen: the union keeps the point where the two runs' outlines met.
    shape_value square_pen;
    square_pen.set_polyline(l.data(), 3, 0.1, 1, 0.1);
    square_pen.to_region();
    ASSERT_EQ(square_pen.type(), SHAPE_POLYGON);
    EXPECT_EQ(points_of(square_pen).size(), 7u);

    // A round-pen hairpin folding back within its own width: one region
    // covering what a fine raster finds within half the width of the path.
    const pts hairpin{{0, 0}, {1, 0}, {0, 0.05}};
    const double w = 0.1;
    shape_value round_pen;
    round_pen.set_polyline(hairpin.data(), 3, w, 0, 0);
    round_pen.to_region();
    ASSERT_TRUE(round_pen.type() == SHAPE_ARC_POLYGON || round_pen.type() == SHAPE_POLYGON) << round_pen.type();
    const double step = 0.0005;
    int64_t inside = 0;
    for (double x = -0.06 + step / 2; x < 1.06; x += step)
        for (double y = -0.06 + step / 2; y < 0.11; y += step) {
            const geo_point p{x, y};
            if (distance_to_segment(p, hairpin[0], hairpin[1]) <= w / 2 ||
                distance_to_segment(p, hairpin[1], hairpin[2]) <= w / 2)
                ++inside;
        }
    EXPECT_NEAR(region_area(round_pen), static_cast<double>(inside) * step * step, 2e-4);

    // A closed square path covers a ring: outer outline and hole do not fit
    // one shape, so it stays a path.
    const pts ring{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    shape_value closed;
    closed.set_polyline(ring.data(), 5, 0.1, 0, 0);
    closed.to_region();
    ASSERT_EQ(closed.type(), SHAPE_POLYLINE);
    const pts kept = points_of(closed);
    ASSERT_EQ(kept.size(), ring.size());
    for (size_t i = 0; i < ring.size(); ++i) {
        EXPECT_EQ(kept[i].x, ring[i].x);
        EXPECT_EQ(kept[i].y, ring[i].y);
    }
}

}  // namespace
