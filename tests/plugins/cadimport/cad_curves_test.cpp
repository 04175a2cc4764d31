// Curve geometry of the conversion: bulges, wide segments, B-splines, the
// arc-trace stand-in, and cadimport's arc flattening against the board
// library's.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "cad_arc_flatten.h"
#include "cad_curves.h"
#include "cad_dashes.h"
#include "fake_host.h"
#include "geometry/arc_flatten.h"
#include "geometry/shape.h"

namespace dova::cad {
namespace {

// Absolute tolerance, in the units of the coordinates, used by expect_point and for diameters.
constexpr double tol = 1e-9;

void expect_point(const geo_point& p, double x, double y) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

// A bulge is the tangent of a quarter of the sweep, and its sign gives the direction. A 90 degree
// arc therefore has bulge tan(pi/8), and a half circle has bulge 1. The fourth row has chord 2 and
// sweep -90, so the radius is 1 / sin 45 = sqrt(2). Seen from centre (1,1), the start lies at 225
// degrees and the end at 135.
TEST(CadCurves, BulgeToArc) {
    struct row {
        const char* name;
        geo_point p1, p2;
        double bulge;
        geo_point centre;
        // Direction is carried by the order of the angles: end above start runs counter-clockwise,
        // end below start clockwise. The end is not reduced to one turn, so the lower half circle
        // ends at 360 while the upper one ends at 0.
        double d, start, end;
    };
    const row rows[] = {
        {"half circle counter-clockwise: below", {0, 0}, {2, 0}, 1, {1, 0}, 2, 180, 360},
        {"half circle clockwise: above", {0, 0}, {2, 0}, -1, {1, 0}, 2, 180, 0},
        {"quarter circle", {1, 0}, {0, 1}, std::tan(std::numbers::pi / 8), {0, 0}, 2, 0, 90},
        {"straight up, clockwise quarter", {0, 0}, {0, 2}, -std::tan(std::numbers::pi / 8), {1, 1}, 2 * std::sqrt(2.0), 225, 135},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const arc_vertex v = bulge_to_arc_vertex(r.p1, r.p2, r.bulge);
        expect_point({v.x, v.y}, r.centre.x, r.centre.y);
        EXPECT_NEAR(v.diameter, r.d, tol);
        EXPECT_NEAR(v.start_angle, r.start, 1e-9);
        EXPECT_NEAR(v.end_angle, r.end, 1e-9);
        EXPECT_EQ(v.width, 0.0);
        // Going back from centre, diameter and start angle must give p1 again, which ties the two
        // functions to the same angle convention.
        const geo_point s = arc_vertex_start_point(v);
        expect_point(s, r.p1.x, r.p1.y);
    }
}

// Angles run counter-clockwise from the positive x axis, in the range from 0 up to but not
// including 360, so straight down is 270 and not -90. Two equal points have no direction, and the
// function answers 90 for them.
TEST(CadCurves, VectorDirection) {
    struct row {
        geo_point b;
        double deg;
    };
    const row rows[] = {{{0, 1}, 90},  {{0, -1}, 270}, {{0, 0}, 90},   {{1, 0}, 0},      {{-1, 0}, 180},
                        {{1, 1}, 45}, {{-1, 1}, 135}, {{-1, -1}, 225}, {{1, -1}, 315}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.b.x << "," << r.b.y);
        EXPECT_NEAR(vector_direction_deg({0, 0}, r.b), r.deg, 1e-12);
    }
}

// h is half the width: 0.5 puts the corners at y = -0.5 and 0.5. The corners go round the outline
// in a fixed order: right of p0, left of p0, left of p1, right of p1, looking from p0 to p1. A
// half width of 5e-7 counts as none and the corners fall onto the end points. Equal points give a
// square of side 2h around the point.
TEST(CadCurves, SegmentRectangle) {
    struct row {
        const char* name;
        geo_point p0, p1;
        double h;
        std::array<geo_point, 4> corners;
    };
    const row rows[] = {
        {"wide", {0, 0}, {10, 0}, 0.5, {{{0, -0.5}, {0, 0.5}, {10, 0.5}, {10, -0.5}}}},
        {"no width", {0, 0}, {10, 0}, 5e-7, {{{0, 0}, {0, 0}, {10, 0}, {10, 0}}}},
        {"one point: a square", {1, 1}, {1, 1}, 0.5, {{{0.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}, {1.5, 0.5}}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto c = segment_rectangle(r.p0, r.p1, r.h);
        for (int i = 0; i < 4; ++i) expect_point(c[i], r.corners[i].x, r.corners[i].y);
    }
    geo_point a, b;
    // The points are about 5.7e-6 apart, which is too short to take a direction from, so the
    // function returns false. Callers must check the result before using a and b.
    EXPECT_FALSE(segment_side_points({0, 0}, {4e-6, 4e-6}, 1, a, b));
}

std::vector<geo_point> pts(std::initializer_list<geo_point> l) { return l; }

// The order is the degree plus one, so order 2 means straight pieces. A full knot vector has
// control points plus order entries: the first row has 3 + 2 = 5. Its middle point (1,1) lies on
// the line between the ends and is left out of the result. Input that cannot be evaluated gives an
// empty result.
TEST(CadCurves, Splines) {
    struct row {
        const char* name;
        std::vector<geo_point> control;
        std::vector<double> knots;
        int32_t order;
        std::vector<geo_point> expected;  // empty: compare the count only
        std::size_t count;
    };
    const row rows[] = {
        {"straight degree 1: its two ends", pts({{0, 0}, {1, 1}, {2, 2}}), {0, 0, 1, 2, 2}, 2,
         pts({{0, 0}, {2, 2}}), 2},
        {"degree 1, two knots: the last control point", pts({{0, 0}, {1, 1}}), {0, 1}, 2, pts({{1, 1}}), 1},
        {"degree 3, three knots: nothing", pts({{0, 0}, {1, 1}, {2, 0}, {3, 1}}), {0, 0, 1}, 4, {}, 0},
        {"no control points: nothing", {}, {0, 0, 1, 1}, 2, {}, 0},
        {"an order beyond any drawing: nothing", pts({{0, 0}, {1, 1}}), std::vector<double>(60, 0.0), 27, {}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto got = sample_bspline(r.control, r.knots, r.order);
        // Stops here on a wrong count, because the loop below indexes got by the expected size.
        ASSERT_EQ(got.size(), r.count);
        for (std::size_t i = 0; i < r.expected.size(); ++i) expect_point(got[i], r.expected[i].x, r.expected[i].y);
    }
}

TEST(CadCurves, ClampedCubicSplineIsSmoothAndEndsAtItsControlPoints) {
    const auto control = pts({{0, 0}, {1, 2}, {3, 1}, {4, 4}});
    // Four equal knots at each end clamp the cubic to its first and last control points. With no
    // knots between them, the spline is a single Bézier curve, which allows the check at its
    // middle.
    const auto got = sample_bspline(control, std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}, 4);
    ASSERT_GT(got.size(), 100u);
    expect_point(got.front(), 0, 0);
    // The weights at t = 0.5 are 1, 3, 3, 1 over 8, which gives (16/8, 13/8) = (2, 1.625).
    expect_point(got.back(), 4, 4);
    // The Bézier curve of the same control points at t = 0.5.
    const geo_point mid{(0 + 3 * 1 + 3 * 3 + 4) / 8.0, (0 + 3 * 2 + 3 * 1 + 4) / 8.0};
    // The test does not assume which parameters are sampled, so it looks for the sample closest to
    // mid instead of a fixed index.
    double nearest = 1e9;
    for (const geo_point& p : got) nearest = std::min(nearest, std::hypot(p.x - mid.x, p.y - mid.y));
    EXPECT_LT(nearest, 0.01);
}

TEST(CadCurves, MalformedKnotsNeverMakeNaNOrReadOutside) {
    // Unclamped, repeated, descending, huge and zero-width knot vectors with
    // too few or too many control points; run under the address sanitizer.
    std::mt19937 rng(84);
    std::uniform_real_distribution<double> any(-10, 10);
    // The span from -1e308 to 1e308 overflows a double to infinity, and equal knots make a span of
    // zero. Unguarded, either could turn a basis function into NaN.
    const std::vector<std::vector<double>> knot_sets = {
        {0, 1, 2, 3, 4, 5, 6, 7},   {5, 4, 3, 2, 1, 0, -1, -2}, {1, 1, 1, 1, 1, 1, 1, 1},
        {0, 0, 0, 1e308, 1e308, 2}, {0, 0, 0, 0, 0, 0, 0, 1},   {-1e308, 0, 1e308, 1e308, -1e308, 0}};
    for (const auto& knots : knot_sets) {
        for (int32_t order = 1; order <= 5; ++order) {
            // Takes 1, 4, 7 and 10 control points against 6 or 8 knots, so the counts disagree in
            // both directions.
            for (std::size_t n = 1; n <= 10; n += 3) {
                std::vector<geo_point> control(n);
                for (geo_point& p : control) p = {any(rng), any(rng)};
                SCOPED_TRACE(testing::Message() << "order " << order << " control " << n);
                const auto got = sample_bspline(control, knots, order);
                EXPECT_LE(got.size(), 1000u);
                for (const geo_point& p : got) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            }
        }
    }
}

TEST(CadCurves, DefaultArcTraceFlattensAFullCircle) {
    test::fake_host host;
    const reader_callbacks cb = host.callbacks();
    void* layer = cb.open_layer(host.work(), "L", 0);
    struct row {
        double d;
        std::size_t points;
    };
    // Evenly spaced, 361 points are one-degree steps with both ends kept, and 73 points are
    // five-degree steps. The smaller circle gets the coarser division.
    for (const row r : {row{1.0, 361}, row{0.02, 73}}) {
        SCOPED_TRACE(r.d);
        host.items.clear();
        arc_vertex circle{0, 0, 0, r.d, 0, 360};
        EXPECT_EQ(default_arc_trace(cb.add_trace, layer, -1, 12, 1, &circle, 1), 1);
        ASSERT_EQ(host.items.size(), 1u);
        EXPECT_EQ(host.items[0].type, test::host_item::kind::trace);
        EXPECT_EQ(host.items[0].dcode, 12);
        EXPECT_EQ(host.items[0].points.size(), r.points);
    }
    arc_vertex circle{0, 0, 0, 1, 0, 360};
    // Without a trace callback there is nothing to draw with, so the result is 0 and no call is
    // made.
    EXPECT_EQ(default_arc_trace(nullptr, layer, -1, 12, 1, &circle, 1), 0);
}

// The same points as the board library makes of the same records.
TEST(CadArcFlatten, MatchesTheBoardLibrary) {
    std::vector<arc_vertex> table = {
        {0, 1, 2, 0, 0, 0},           {0, 1, 2, 1, 0, 360},        {0, 1, 2, 0.02, 0, 360},
        {0, 0, 0, 2, 180, 0},         {0, 0, 0, 2, 90, -270},      {0, 5, 5, 1e-6, 0, 90},
        {0, 0, 0, -1, 10, 20},        {0, 0, 0, 4, -45.5, 45.5},   {0, 0, 0, 4, 359.99, 0.01},
        {0, 0, 0, 100, 0.05, 0.06},   {0, 0, 0, 1e4, 1e-11, 30},   {0, 3, 4, 0.5, 1e5, 1e5 + 370},
        {0, 0, 0, 1, -1e-11, 20},     {0, 0, 0, 1, 1e-11, -20},    {0, 0, 0, 3, 12.3, 12.3 + 1e-11},
    };
    std::mt19937 rng(84);
    std::uniform_real_distribution<double> angle(-720, 720), size(1e-5, 50);
    // Elements of a braced list are evaluated from left to right, so the seed fixes which draw
    // goes to which field.
    for (int i = 0; i < 200; ++i) table.push_back({0, size(rng), -size(rng), size(rng), angle(rng), angle(rng)});
    for (const arc_vertex& v : table) {
        SCOPED_TRACE(testing::Message() << "{0, " << v.x << ", " << v.y << ", " << v.diameter << ", "
                                        << v.start_angle << ", " << v.end_angle << "}");
        const geo_point a = arc_vertex_start_point(v), b = boardcore::arc_vertex_start_point(v);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        // The flattening functions take a bare pointer and no capacity, so each buffer must be
        // sized beforehand for the largest result.
        std::vector<geo_point> ours(max_grid_points + 2), theirs(boardcore::adaptive_max_points);
        const int32_t n = arc_vertex_to_points(v, ours.data());
        ASSERT_EQ(n, boardcore::arc_vertex_to_points(v, theirs.data()));
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_EQ(ours[i].x, theirs[i].x) << i;
            ASSERT_EQ(ours[i].y, theirs[i].y) << i;
        }
    }
    const auto count = static_cast<int32_t>(table.size());
    EXPECT_EQ(arc_path_point_count(table.data(), count), boardcore::arc_path_point_count(table.data(), count));
    // Runs the whole table as one path, which also covers the joints between consecutive records
    // that the loop above cannot see.
    const std::vector<geo_point> ours = flatten_arc_path(table.data(), count);
    std::vector<geo_point> theirs;
    boardcore::append_flattened_path(table.data(), count, theirs);
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        ASSERT_EQ(ours[i].x, theirs[i].x) << i;
        ASSERT_EQ(ours[i].y, theirs[i].y) << i;
    }
}

}  // namespace
}  // namespace dova::cad

namespace dova::cad {
namespace {

// Patterns that cannot cut a path leave it to be drawn whole; a path that
// lies inside one gap gives no piece at all.
TEST(CadDashes, PatternsThatCannotCutAndPathsInAGap) {
    const std::vector<geo_point> line{{0, 0}, {10, 0}};
    struct row { const char* name; std::vector<double> pattern; bool cut; std::size_t pieces; };
    const row rows[] = {
        {"dash and gap", {1, -1}, true, 5},
        {"a dot and gaps", {0, -1}, true, 10},
        {"no length", {0, 0}, false, 0},
        {"no elements", {}, false, 0},
        {"not finite", {1, -std::numeric_limits<double>::infinity()}, false, 0},
        {"finer than the piece limit", {1e-5, -1e-5}, false, 0},
        {"the path inside the first gap", {-20, 1}, true, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto pieces = dash_path(line, r.pattern);
        ASSERT_EQ(pieces.has_value(), r.cut);
        // The count is checked for cut paths; in the other rows it is a placeholder.
        if (pieces) {
            EXPECT_EQ(pieces->size(), r.pieces);
        }
    }
}

}  // namespace
}  // namespace dova::cad
