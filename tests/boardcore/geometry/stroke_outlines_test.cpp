#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/plane.h"
#include "geometry/stroke_outlines.h"

using namespace dova::boardcore;

namespace {

void expect_point(geo_point got, geo_point want, double tol = 1e-12) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

double angle_about(geo_point c, geo_point p) {
    double a = std::atan2(p.y - c.y, p.x - c.x) * 180 / std::numbers::pi;
    return a < 0 ? a + 360 : a;
}

double signed_area(const geo_point* p, int n) {
    double a = 0;
    for (int i = 0; i < n; ++i) {
        const geo_point& u = p[i];
        const geo_point& v = p[(i + 1) % n];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}

TEST(TrackOutline, AlignedGeneralAndPointCases) {
    geo_point out[track_outline_max_points];

    ASSERT_EQ(track_outline_points(out, 0, 0, 1, 0, 0.2), 74);
    expect_point(out[0], {0, 0.1});
    expect_point(out[36], {0, -0.1});
    expect_point(out[37], {1, -0.1});
    expect_point(out[73], {1, 0.1});

    const double a = std::numbers::pi / 180;
    ASSERT_EQ(track_outline_points(out, 0, 0, std::cos(a), std::sin(a), 0.2), 76);
    EXPECT_NEAR(angle_about({0, 0}, out[0]), 91, 1e-9);
    EXPECT_NEAR(angle_about({0, 0}, out[1]), 95, 1e-9);
    EXPECT_NEAR(angle_about({0, 0}, out[37]), 271, 1e-9);
    EXPECT_NEAR(angle_about({std::cos(a), std::sin(a)}, out[75]), 91, 1e-9);
    EXPECT_GT(signed_area(out, 76), 0);  // counter-clockwise
    // The area is that of the stadium: rectangle plus one full disc, less the chord losses.
    const double stadium = 0.2 * 1 + std::numbers::pi * 0.01;
    EXPECT_NEAR(signed_area(out, 76), stadium, stadium * 2e-3);

    // Within 0.001 degree of the grid counts as aligned.
    const double near = (45 + 0.0005) * a;
    EXPECT_EQ(track_outline_points(out, 0, 0, std::cos(near), std::sin(near), 0.2), 74);

    ASSERT_EQ(track_outline_points(out, 2, 3, 2, 3, 1), 72);
    expect_point(out[0], {2.5, 3});
    expect_point(out[18], {2, 3.5});
}

TEST(RectPenSweep, FourAndSixPointOutlines) {
    struct row {
        const char* name;
        geo_point p1, p2;
        int32_t count;
        geo_point first, third;
        geo_point p1_after;
    };
    const std::vector<row> rows{
        {"vertical given top first", {0, 1}, {0, 0}, 4, {-0.1, -0.05}, {0.1, 1.05}, {0, 0}},
        {"single point", {2, 2}, {2, 2}, 4, {1.9, 1.95}, {2.1, 2.05}, {2, 2}},
        {"horizontal given right first", {1, 0}, {0, 0}, 4, {-0.1, 0.05}, {1.1, -0.05}, {0, 0}},
        {"rising", {1, 1}, {0, 0}, 6, {-0.1, 0.05}, {0.1, -0.05}, {0, 0}},
        {"falling", {0, 1}, {1, 0}, 6, {-0.1, 0.95}, {0.1, 1.05}, {0, 1}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        geo_point out[6];
        geo_point p1 = r.p1, p2 = r.p2;
        ASSERT_EQ(rect_pen_sweep_outline(out, p1, p2, 0.2, 0.1), r.count);
        expect_point(out[0], r.first);
        expect_point(out[2], r.third);
        expect_point(p1, r.p1_after);
    }
    // The 0.2 by 0.2 pen along (0,0)-(1,1) starts at (-0.1, 0.1) and covers the swept area.
    geo_point out[6];
    geo_point p1{0, 0}, p2{1, 1};
    ASSERT_EQ(rect_pen_sweep_outline(out, p1, p2, 0.2, 0.2), 6);
    expect_point(out[0], {-0.1, 0.1});
    EXPECT_NEAR(signed_area(out, 6), 0.04 + 2 * 0.2 * 1, 1e-12);
}

TEST(SquareBand, CasesAndSides) {
    geo_point out[4];
    ASSERT_TRUE(segment_square_band({0, 0}, {2, 0}, 0.5, out));
    expect_point(out[0], {-0.5, -0.5});  // right of A' seen from A to B
    expect_point(out[1], {-0.5, 0.5});
    expect_point(out[2], {2.5, 0.5});
    expect_point(out[3], {2.5, -0.5});

    segment_square_band({1, 1}, {1 + 4e-6, 1 + 4e-6}, 0.25, out);  // a point: the square about A
    expect_point(out[0], {0.75, 0.75});
    expect_point(out[2], {1.25, 1.25});

    segment_square_band({1, 1}, {3, 3}, 5e-7, out);  // no width: the segment itself
    expect_point(out[1], {1, 1});
    expect_point(out[2], {3, 3});

    geo_point right{9, 9}, left{9, 9};
    EXPECT_FALSE(segment_end_normals({0, 0}, {5e-7, 0}, 1, right, left));
    EXPECT_EQ(right.x, 9);
    EXPECT_TRUE(segment_end_normals({0, 0}, {0, 2}, 1, right, left));
    expect_point(right, {1, 0});
    expect_point(left, {-1, 0});
}

TEST(BoxCrossings, EdgesAndCorners) {
    const geo_rect box{0, 0, 2, 1};
    geo_point out[4];
    ASSERT_EQ(rect_segment_crossings(box, {-1, 0.5}, {3, 0.5}, out), 2);
    expect_point(out[0], {0, 0.5});  // left edge first
    expect_point(out[1], {2, 0.5});
    EXPECT_EQ(rect_segment_crossings(box, {0.5, 0.2}, {1, 0.8}, out), 0);
    // Through the corner (2, 1) only: an end lying on an edge is no crossing.
    EXPECT_EQ(rect_segment_crossings(box, {1, 2}, {3, 0}, out), 0);
}

TEST(GapMarkers, AcrossTheGap) {
    const geo_rect left{0, 0, 1, 1};
    const geo_rect right{1.1, 0, 2.1, 1};
    geo_point m1[4], m2[4];
    for (auto& p : m1) p = {7, 7};
    // Too far apart for the clearance: nothing written.
    EXPECT_EQ(segment_gap_markers(left, right, {1, 0.5}, {1.3, 0.5}, m1, m2, 0.2), 0);
    EXPECT_EQ(m1[0].x, 7);

    // 0.1 apart, clearance 0.2: the line through P' (x = 0.95) crosses the first
    // box and the one through Q' (x = 1.15) the second; both move onto x = 1.05.
    // The exchanged pairing finds no crossings, so only marker 2 is written.
    const int32_t bits = segment_gap_markers(left, right, {1, 0.5}, {1.1, 0.5}, m1, m2, 0.2);
    EXPECT_EQ(bits, 2);
    EXPECT_EQ(m1[0].x, 7);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(m2[i].x, 1.05, 1e-12);
    EXPECT_NEAR(std::fabs(m2[0].y - m2[1].y), 1 + 2e-5, 1e-9);
    // Equal nearest points give no direction: nothing.
    EXPECT_EQ(segment_gap_markers(left, right, {1, 0.5}, {1, 0.5}, m1, m2, 0.2), 0);
}

}  // namespace
