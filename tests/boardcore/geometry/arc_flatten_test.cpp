/*
 * Checks the code that turns arcs into points: a flattening whose angular step varies with the
 * radius, a uniform one that also gives stroked outlines and bounding boxes, and a grid of even
 * degrees. A last test checks the half circles at the ends of a track. The tests feed
 * hand-computed or fixed-seed random arcs to the library, then compare the returned count and the
 * points with the expected geometry. The library writes through a raw pointer, so a buffer must be
 * sized before the call, from a maximum constant or a count function. Angles are in degrees.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "geometry/arc_flatten.h"

using namespace dova::boardcore;

namespace {

constexpr double rad = std::numbers::pi / 180.0;

// Allocates the most points the flattening may write, then shrinks to the returned count, so
// size() is the number of points produced. The allocation has to come first because the callee
// sees only a pointer and cannot grow the vector.
std::vector<geo_point> flatten(const arc_vertex& v) {
    std::vector<geo_point> out(adaptive_max_points);
    out.resize(arc_vertex_to_points(v, out.data()));
    return out;
}

// Gives the direction from the arc's centre to the point, in degrees. atan2 yields values from
// -180 to 180, so a point at 363 reads as 3; expected angles must be written in that range.
double angle_of(const arc_vertex& v, const geo_point& p) { return std::atan2(p.y - v.y, p.x - v.x) / rad; }

TEST(AdaptiveFlattening, PointCounts) {
    struct row {
        const char* name;
        arc_vertex v;
        int32_t count;
    };
    // Counts include both ends: 90 / 0.5 + 1 = 181, 360 / 5 + 1 = 73 and 90 / 2 + 1 = 46.
    // Degenerate arcs still give one point, not none. In the last row the sweep of 1e-7 degrees on
    // radius 1 puts the ends about 1.7e-9 apart, and they merge into one.
    const std::vector<row> rows{
        {"quarter circle r=1, step 0.5", {0, 0, 0, 2, 0, 90}, 181},
        {"full circle r=0.001, step 5", {0, 0, 0, 0.002, 0, 360}, 73},
        {"clockwise 90 to 0, step 2 (start replaced by grid 90)", {0, 0, 0, 0.1, 90, 0}, 46},
        {"sweep 1e-11 is degenerate", {0, 1, 2, 2, 30, 30 + 1e-11}, 1},
        {"diameter 5e-11 is degenerate", {0, 1, 2, 5e-11, 0, 90}, 1},
        {"negative diameter is degenerate", {0, 1, 2, -1, 0, 90}, 1},
        {"10 to 10.0000001 collapses to one point", {0, 0, 0, 2, 10, 10.0000001}, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(flatten(r.v).size(), static_cast<size_t>(r.count));
    }
}

TEST(AdaptiveFlattening, GridPlacement) {
    // Quarter circle of radius 1: exact start, then the grid from 0.5.
    const arc_vertex quarter{0, 0, 0, 2, 0, 90};
    const auto q = flatten(quarter);
    EXPECT_NEAR(angle_of(quarter, q[0]), 0.0, 1e-12);
    EXPECT_NEAR(angle_of(quarter, q[1]), 0.5, 1e-9);
    EXPECT_NEAR(angle_of(quarter, q.back()), 90.0, 1e-9);

    // 3 to 363 with step 5: the grid starts at 5.
    const arc_vertex wrap{0, 0, 0, 0.002, 3, 363};
    const auto w = flatten(wrap);
    EXPECT_NEAR(angle_of(wrap, w[0]), 3.0, 1e-9);
    // Grid points are multiples of the step, not offsets from the start: the second point is at 5,
    // where start plus step would give 8.
    EXPECT_NEAR(angle_of(wrap, w[1]), 5.0, 1e-9);

    // Starting exactly at -30 on a 5-degree grid: the grid point replaces the start.
    const arc_vertex neg{0, 0, 0, 0.002, -30, 0};
    const auto n = flatten(neg);
    EXPECT_EQ(n.size(), 7u);  // -30, -25, ..., -5, 0
    EXPECT_NEAR(angle_of(neg, n[0]), -30.0, 1e-9);
    EXPECT_NEAR(angle_of(neg, n[1]), -25.0, 1e-9);
}

TEST(AdaptiveFlattening, PointsOnCircleAndChordsWithinSagitta) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> radius(1e-4, 10.0), angle(-720.0, 720.0), sweep(-400.0, 400.0);
    for (int i = 0; i < 300; ++i) {
        const double r = radius(rng);
        const double s = angle(rng);
        const arc_vertex v{0, 3.0, -2.0, 2 * r, s, s + sweep(rng)};
        const auto pts = flatten(v);
        for (size_t k = 0; k < pts.size(); ++k) {
            const double d = std::hypot(pts[k].x - v.x, pts[k].y - v.y);
            // The tolerance is relative because the radii span 1e-4 to 10. ASSERT ends the test at
            // the first bad point, which avoids a flood of failures from one arc.
            ASSERT_NEAR(d, r, 1e-9 * r) << "r=" << r << " start=" << s << " end=" << v.end_angle;
            if (k == 0) continue;
            const double chord = std::hypot(pts[k].x - pts[k - 1].x, pts[k].y - pts[k - 1].y);
            // The sagitta is the gap between chord and arc, r - sqrt(r² - (chord/2)²). For r = 1
            // and a 0.5 degree step the chord is about 0.00873 and the gap about 9.5e-6. The max
            // keeps the root's argument from going negative by rounding when a chord is close to
            // the diameter.
            const double sagitta = r - std::sqrt(std::max(0.0, r * r - chord * chord / 4));
            ASSERT_LE(sagitta, chord_sagitta_in * (1 + 1e-9)) << "r=" << r << " start=" << s;
        }
    }
}

TEST(AdaptiveFlattening, LongRunsStayWithinTheLimitAndCounts) {
    const arc_vertex many_turns{0, 0, 0, 200, 0, 36000};  // step 0.1 over 100 turns
    // Uncapped, 36000 / 0.1 + 1 would be 360001 points. The writer and the count function must
    // stop at the same limit, or a buffer sized by one would not fit the other.
    EXPECT_EQ(flatten(many_turns).size(), static_cast<size_t>(adaptive_max_points));
    EXPECT_EQ(arc_path_point_count(&many_turns, 1), adaptive_max_points);

    // The count never falls below what the path flattening writes.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-400.0, 400.0), dia(0.0, 2.0);
    std::vector<arc_vertex> path;
    for (int i = 0; i < 40; ++i) {
        const double s = u(rng);
        // Every fifth vertex has zero diameter and every seventh zero sweep, so degenerate arcs
        // are mixed with ordinary ones; vertices 0 and 35 are both. Braces evaluate their items
        // left to right, which fixes the order of the random draws.
        path.push_back({0, u(rng) / 100, u(rng) / 100, i % 5 == 0 ? 0.0 : dia(rng), s, i % 7 == 0 ? s : s + u(rng)});
    }
    const int64_t capacity = arc_path_point_count(path.data(), static_cast<int32_t>(path.size()));
    std::vector<geo_point> out(static_cast<size_t>(capacity));
    const int64_t written = arc_path_to_points(path.data(), static_cast<int32_t>(path.size()), out.data());
    EXPECT_LE(written, capacity);
    // Each vertex must contribute at least one point, even a degenerate one.
    EXPECT_GE(written, static_cast<int64_t>(path.size()));
    EXPECT_EQ(arc_path_point_count(path.data(), 0), 0);
}

TEST(UniformFlattening, CountsAndOutline) {
    struct row {
        const char* name;
        shape_arc a;
        int32_t count;
    };
    // The first two counts fit the whole degrees of the sweep plus two: 0 + 2 and 90 + 2. Unlike
    // the adaptive flattening, a zero sweep gives no points at all.
    const std::vector<row> rows{
        {"sweep 0.4", {0, 0, 0, 2, 10, 10.4}, 2},
        {"sweep 90", {0, 0, 0, 2, 0, 90}, 92},
        {"sweep 1000 capped", {0, 0, 0, 2, 0, 1000}, uniform_max_points},
        {"degenerate", {0, 0, 0, 2, 5, 5}, 0},
    };
    std::vector<geo_point> out(arc_outline_max_points);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(shape_arc_to_points(r.a, out.data()), r.count);
    }
    // Zero width: only the centre-line arc.
    const shape_arc bare{0, 1, 1, 2, 0, 90};
    // This must be an ASSERT: the buffer still holds points from the rows above, so after a wrong
    // count the checks below could read stale values.
    ASSERT_EQ(shape_arc_outline_points(bare, out.data()), 92);
    EXPECT_NEAR(out[0].x, 2.0, 1e-12);
    EXPECT_NEAR(out[91].y, 2.0, 1e-12);

    // Stroked: inner arc forward, end cap, outer arc back, start cap.
    const shape_arc stroked{0.2, 0, 0, 2, 0, 90};
    // Offsets in the outline are 0 for the inner arc, 92 for the end cap, 274 for the outer arc
    // and 366 for the start cap, with the last point at 547. A cap sweeps 180 degrees, hence 182
    // points.
    const int32_t n = shape_arc_outline_points(stroked, out.data());
    EXPECT_EQ(n, 92 + 182 + 92 + 182);
    EXPECT_NEAR(out[0].x, 0.9, 1e-12);                  // inner start
    EXPECT_NEAR(out[92 + 182].y, 1.1, 1e-12);           // outer arc begins at its end angle
    EXPECT_NEAR(out[92 + 182 + 91].x, 1.1, 1e-12);      // outer arc ends at its start angle
    EXPECT_NEAR(out[n - 1].x, 0.9, 1e-12);              // start cap closes onto the inner start
    // The caps have radius 0.1 around centres at distance 1 from the origin, so they too stay
    // between 0.9 and 1.1.
    for (int32_t i = 0; i < n; ++i) {
        const double d = std::hypot(out[i].x, out[i].y);
        ASSERT_GE(d, 0.9 - 1e-12);
        ASSERT_LE(d, 1.1 + 1e-12);
    }
}

// The box from the points near the ends and quarter turns must be the box
// of all points to the bit, or items read and drawn would move by rounding.
TEST(UniformFlattening, CentreLineBoundsEqualThoseOfAllPoints) {
    std::vector<geo_point> pts(uniform_max_points);
    // The argument order of min and max matters. With the box first, a NaN coordinate compares
    // false and leaves the box unchanged, and on a tie between 0.0 and -0.0 the earlier value
    // stays. With no points the box remains geo_rect_empty.
    const auto all_points_box = [&](const shape_arc& a) {
        geo_rect box = geo_rect_empty;
        const int32_t n = shape_arc_to_points(a, pts.data());
        for (int32_t i = 0; i < n; ++i) {
            box.x1 = std::min(box.x1, pts[i].x);
            box.y1 = std::min(box.y1, pts[i].y);
            box.x2 = std::max(box.x2, pts[i].x);
            box.y2 = std::max(box.y2, pts[i].y);
        }
        return box;
    };
    // Compares bytes because == would treat 0.0 and -0.0 as equal and a NaN as different from
    // itself.
    const auto same_bits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const auto check = [&](const shape_arc& a) {
        const geo_rect want = all_points_box(a);
        const geo_rect got = shape_arc_centre_line_bounds(a);
        const bool same = same_bits(got.x1, want.x1) && same_bits(got.y1, want.y1) && same_bits(got.x2, want.x2) &&
                          same_bits(got.y2, want.y2);
        // Seventeen significant digits let the printed arc be pasted back as a row that reproduces
        // the same doubles.
        if (!same)
            ADD_FAILURE() << std::setprecision(17) << "{0, " << a.cx << ", " << a.cy << ", " << a.diameter << ", "
                          << a.start_angle << ", " << a.end_angle << "}";
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Edge cases include negative and zero diameters, negative zeros, a tiny arc far from the
    // origin, very long sweeps, and NaN or infinite inputs.
    const std::vector<shape_arc> rows{
        {0, 0, 0, 2, 0, 360},          {0, 0, 0, 2, 0, 90},        {0, 5, -3, 2, 89.9, 90.1},
        {0, 0, 0, 2, 90, 0},           {0, 0, 0, -2, 10, 350},     {0, 0, 0, 0, 0, 270},
        {0, -0.0, -0.0, 0, 0, 180},    {0, 1e6, 1e6, 1e-6, 0, 360}, {0, 0, 0, 2, -720.5, -359.5},
        {0, 0, 0, 2, 0, 378.9},        {0, 0, 0, 2, 0, 379.5},     {0, 0, 0, 2, 0, 1e4},
        {0, 0, 0, 2, 1e7, 1e7 + 90},   {0, 0, 0, 2, 0, 0.4},       {0, 0, 0, 2, 30, 30 + 1e-11},
        {0, nan, 0, 2, 0, 90},         {0, 0, 0, inf, 0, 90},      {0, 0, 0, 2, 0, nan},
        {0, 0, 0, 2, -inf, 90},        {0, 0, 0, 2, 359.999999, 720.000001},
    };
    for (const shape_arc& a : rows) check(a);
    std::mt19937 rng(47);
    std::uniform_real_distribution<double> centre(-20, 20), diameter(-1, 4), angle(-720, 720), sweep(-400, 400);
    std::uniform_int_distribution<int> quarter(-8, 8), nudge(-3, 3);
    for (int i = 0; i < 20000; ++i) {
        shape_arc a{0, centre(rng), centre(rng), diameter(rng), angle(rng), 0};
        a.end_angle = a.start_angle + sweep(rng);
        // Every third arc starts or ends a hair from a quarter turn.
        if (i % 3 == 0) a.start_angle = quarter(rng) * 90.0 + nudge(rng) * 1e-9;
        // Moving one end after the sweep was added lifts the 400 degree limit: a start of 720 with
        // an end of -1120 sweeps 1840 degrees. A nudge of 0 lands exactly on the quarter turn.
        if (i % 3 == 1) a.end_angle = quarter(rng) * 90.0 + nudge(rng) * 1e-9;
        check(a);
    }
}

// The turned points are the uniform ones within rounding: the same count,
// each within a hair of the radius, for either direction and any length.
TEST(UniformFlattening, TurnedPointsAreTheUniformPoints) {
    std::vector<geo_point> want(uniform_max_points), got(uniform_max_points);
    std::vector<shape_arc> rows{{0, 0, 0, 2, 0, 360},   {0, 3, -4, 0.0356, 0, 360}, {0, 0, 0, 2, 90, -45},
                                {0, 0, 0, 2, 0, 379.5}, {0, 0, 0, 2, 0, 1e4},       {0, 0, 0, 2, 30, 30 + 1e-11},
                                {0, 1, 1, 1, 10, 10.5}};
    std::mt19937 rng(110);
    std::uniform_real_distribution<double> centre(-20, 20), diameter(1e-4, 4), angle(-720, 720), sweep(-400, 400);
    for (int i = 0; i < 2000; ++i) {
        shape_arc a{0, centre(rng), centre(rng), diameter(rng), angle(rng), 0};
        a.end_angle = a.start_angle + sweep(rng);
        rows.push_back(a);
    }
    for (const shape_arc& a : rows) {
        SCOPED_TRACE(std::to_string(a.start_angle) + " to " + std::to_string(a.end_angle));
        const int32_t n = shape_arc_to_points(a, want.data());
        // The counts must agree before the loop, since n bounds the reads from both buffers.
        ASSERT_EQ(shape_arc_to_points_turned(a, got.data()), n);
        // Rounding grows with the size of the coordinates, so the centre counts as well as the
        // diameter. For centre (3, -4) and diameter 0.0356 the slack is about 7e-13.
        const double slack = 1e-13 * (std::fabs(a.diameter) + std::fabs(a.cx) + std::fabs(a.cy));
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, slack) << i;
            EXPECT_NEAR(got[i].y, want[i].y, slack) << i;
        }
    }
}

TEST(TwoDegreeGrid, TableAndPoints) {
    EXPECT_EQ(cos_int_deg(0), 1.0);
    // Exact equality is intended: std::cos of 90 degrees in radians gives about 6e-17, while the
    // integer-degree functions must give a true zero.
    EXPECT_EQ(cos_int_deg(90), 0.0);
    EXPECT_EQ(cos_int_deg(180), -1.0);
    EXPECT_EQ(cos_int_deg(-90), 0.0);
    EXPECT_EQ(sin_int_deg(-90), -1.0);
    EXPECT_EQ(sin_int_deg(450), 1.0);
    EXPECT_NEAR(cos_int_deg(-721), std::cos(-721 * rad), 1e-15);
    EXPECT_NEAR(sin_int_deg(37), std::sin(37 * rad), 1e-15);

    std::vector<geo_point> pts(grid2_max_points);
    std::vector<double> angles(grid2_max_points);
    const arc_vertex no_even{0, 0, 0, 2, 0.5, 1.5};
    EXPECT_EQ(arc_point_count_2deg(no_even), 2);
    ASSERT_EQ(arc_to_points_2deg(no_even, pts.data(), angles.data()), 2);
    EXPECT_EQ(angles[0], 0.5);
    EXPECT_EQ(angles[1], 1.5);

    const arc_vertex cw{0, 0, 0, 2, 7, -3};
    // The count is a capacity and may exceed what is written: here it is the maximum, although
    // only seven points follow.
    EXPECT_EQ(arc_point_count_2deg(cw), grid2_max_points);
    const int32_t n = arc_to_points_2deg(cw, pts.data(), angles.data());
    // Both ends are kept as given, with the even degrees strictly between them in the direction of
    // travel.
    const std::vector<double> want{7, 6, 4, 2, 0, -2, -3};
    ASSERT_EQ(n, static_cast<int32_t>(want.size()));
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(angles[i], want[i]);

    const arc_vertex huge{0, 0, 0, 1e-9, 0, 1e12};  // every grid point repeats the start
    EXPECT_EQ(arc_to_points_2deg(huge, pts.data(), angles.data()), 1);
}

TEST(TrackEndArcs, TwoHalfCircles) {
    arc_vertex e[2];
    // The track runs from (0, 0) up to (0, 1) with width 0.4. The first arc is the lower half
    // circle, 180 to 360, and the second carries on to 540 instead of wrapping to 0.
    make_track_end_arcs(0, 0, 0, 1, 0.4, e);
    EXPECT_EQ(e[0].diameter, 0.4);
    EXPECT_NEAR(e[0].start_angle, 180.0, 1e-12);
    EXPECT_NEAR(e[0].end_angle, 360.0, 1e-12);
    EXPECT_EQ(e[1].y, 1.0);
    EXPECT_NEAR(e[1].start_angle, 360.0, 1e-12);
    EXPECT_NEAR(e[1].end_angle, 540.0, 1e-12);
}

}  // namespace
