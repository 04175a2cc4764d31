// The geometry routines of the interaction tools on hand-checked cases.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "tools/arc_points.h"
#include "tools/plane_geometry.h"
#include "tools/polygon_geometry.h"

namespace dova::tools {
namespace {

// Runs each routine on a few fixed inputs and compares it with results worked out beforehand,
// mostly as tables of rows whose trace names the failing one. The floating-point routines are
// checked within a tolerance and their device-point forms exactly, because those truncate to whole
// pixels. Rows that expect failure stop at the return value and leave the outputs unread. The
// tests are independent of one another, but inside a test an output buffer is often reused from
// call to call, so the order of its calls and checks matters.
constexpr double tight = 1e-12;

TEST(CircleFrom3Points, CentreAndRadiusOrFailure) {
    struct row {
        const char* name;
        geo_point a, b, c;
        bool ok;
        geo_point centre;
        double radius;
    };
    // In the first row the right angle sits at a, so the centre is the midpoint of b and c, (0.5,
    // 0.5), and the radius the root of 0.5. The failing rows include a and c only 5e-10 apart,
    // which count as the same point.
    const row rows[] = {
        {"a.x equals b.x: a and c trade roles", {0, 0}, {0, 1}, {1, 0}, true, {0.5, 0.5}, 0.7071067811865476},
        {"unit circle", {1, 0}, {0, 1}, {-1, 0}, true, {0, 0}, 1.0},
        {"off-origin", {3, 2}, {1, 4}, {-1, 2}, true, {1, 2}, 2.0},
        {"collinear, not axis-parallel", {0, 0}, {1, 1}, {2, 2}, false, {}, 0},
        {"coincident a and c", {0, 0}, {1, 2}, {0, 0}, false, {}, 0},
        {"closer than 1e-9", {0, 0}, {1, 2}, {5e-10, 0}, false, {}, 0},
        {"all on one vertical", {2, 0}, {2, 1}, {2, 5}, false, {}, 0},
        {"all on one horizontal", {0, 3}, {1, 3}, {7, 3}, false, {}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        geo_point c{};
        // No circle has radius -1, so a routine that reports success without writing the radius
        // shows up.
        double rad = -1;
        ASSERT_EQ(CircleFrom3Points(r.a, r.b, r.c, c, rad), r.ok);
        if (!r.ok) continue;
        EXPECT_NEAR(c.x, r.centre.x, tight);
        EXPECT_NEAR(c.y, r.centre.y, tight);
        EXPECT_NEAR(rad, r.radius, tight);
    }
}

TEST(CircleFrom3PointsInt, TruncatesAndFailsOnDegenerateTriples) {
    struct row {
        const char* name;
        device_point a, b, c;
        bool ok;
        device_point centre;
        int32_t radius;
    };
    // The third row tells truncation from flooring: the exact centre (-1.5, -1.5) becomes (-1,
    // -1), not (-2, -2). Its radius is the root of 4.5, 2.12, cut to 2. Measured from the
    // truncated centre it would be 1.41, cut to 1, so the radius has to come from the exact
    // centre.
    const row rows[] = {
        {"a.x equals b.x", {0, 0}, {0, 10}, {10, 0}, true, {5, 5}, 7},
        {"circle of radius 5", {5, 0}, {0, 5}, {-5, 0}, true, {0, 0}, 5},
        {"centre truncated toward zero", {0, 0}, {0, -3}, {-3, 0}, true, {-1, -1}, 2},
        {"collinear", {0, 0}, {1, 1}, {2, 2}, false, {}, 0},
        {"equal points", {4, 4}, {4, 4}, {9, 1}, false, {}, 0},
        {"one vertical", {2, 0}, {2, 1}, {2, 5}, false, {}, 0},
        {"one horizontal", {0, 3}, {1, 3}, {7, 3}, false, {}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        device_point c{};
        int32_t rad = -1;
        ASSERT_EQ(CircleFrom3PointsInt(r.a, r.b, r.c, c, rad), r.ok);
        if (!r.ok) continue;
        EXPECT_EQ(c, r.centre);
        EXPECT_EQ(rad, r.radius);
    }
}

TEST(LineAngleDeg, QuadrantsAndAxes) {
    struct row {
        geo_point b;
        double angle;
    };
    // Angles run counterclockwise from 0 up to 360. Two equal points give 90 by convention. The
    // point (2, 1e-7) is really about 2.9e-6 degrees up, beyond the tolerance of 1e-9, so the row
    // passes only if a nearly horizontal line is taken as exactly horizontal.
    const row rows[] = {{{0, 0}, 90},  {{-1, 0}, 180}, {{0, -1}, 270},  {{1, -1}, 315}, {{1, 0}, 0},
                        {{0, 2}, 90},  {{1, 1}, 45},   {{-1, 1}, 135}, {{-1, -1}, 225}, {{2, 1e-7}, 0}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "to (" << r.b.x << ", " << r.b.y << ")");
        EXPECT_NEAR(LineAngleDeg({0, 0}, r.b), r.angle, 1e-9);
        // Truncation turns (2, 1e-7) into (2, 0), which has the same expected angle; the other
        // rows are whole numbers already.
        const device_point d{static_cast<int32_t>(r.b.x), static_cast<int32_t>(r.b.y)};
        EXPECT_NEAR(LineAngleDegInt({0, 0}, d), r.angle, 1e-9);
    }
    EXPECT_NEAR(LineAngleDeg({1, 1}, {1 + std::sqrt(3.0), 2}), 30.0, 1e-9);
}

TEST(RotatePoints, QuarterTurnsAndTheSmallAngleRule) {
    // A positive angle turns counterclockwise: (1, 0) goes to (0, 1) and (0, 2) to (-2, 0).
    std::vector<geo_point> p{{1, 0}, {0, 2}};
    RotatePoints(p, 90);
    EXPECT_NEAR(p[0].x, 0, tight);
    EXPECT_NEAR(p[0].y, 1, tight);
    EXPECT_NEAR(p[1].x, -2, tight);
    RotatePoints(p, 1e-5);  // too small to act
    EXPECT_NEAR(p[1].x, -2, tight);
    std::vector<geo_point> q{{2, 1}};
    RotatePointsAbout(q, {1, 1}, 180);
    EXPECT_NEAR(q[0].x, 0, tight);
    EXPECT_NEAR(q[0].y, 1, tight);
}

TEST(RoundLineOutline, GridCountsAndEndPoints) {
    std::array<geo_point, round_line_max_points> out{};
    const double r = 0.25;
    // Each end is a half circle in 5-degree steps, 180 / 5 + 1 = 37 points, so 74 in all. Points 0
    // to 36 go round the first end from the left side to the right, 37 to 73 round the second and
    // back.
    ASSERT_EQ(RoundLineOutline(out, 0, 0, 1, 0, 2 * r), 74);
    EXPECT_NEAR(out[0].x, 0, tight);
    EXPECT_NEAR(out[0].y, r, tight);
    EXPECT_NEAR(out[36].y, -r, tight);
    EXPECT_NEAR(out[37].x, 1, tight);
    EXPECT_NEAR(out[37].y, -r, tight);
    EXPECT_NEAR(out[73].y, r, tight);

    const double a = 1.0 * deg_to_rad;
    // At 1 degree the normals miss the grid. The first end then runs from 91 to 271 degrees: the
    // 36 grid angles 95 to 270 and the two normals make 38 points, 76 for both ends.
    ASSERT_EQ(RoundLineOutline(out, 0, 0, std::cos(a), std::sin(a), 2 * r), 76);
    // Point 0 on the left normal of the first end, point 38 on the right of the second.
    EXPECT_NEAR(out[0].x, -r * std::sin(a), tight);
    EXPECT_NEAR(out[0].y, r * std::cos(a), tight);
    EXPECT_NEAR(out[38].x, std::cos(a) + r * std::sin(a), tight);

    // A line of no length becomes one full circle of 360 / 5 = 72 points; point 18 is at 90
    // degrees, straight above the centre.
    ASSERT_EQ(RoundLineOutline(out, 3, 4, 3, 4, 2 * r), 72);
    EXPECT_NEAR(out[18].x, 3, tight);
    EXPECT_NEAR(out[18].y, 4 + r, tight);
}

TEST(LineCorners, SquareFlatAndDeviceForms) {
    line_corners c{};
    ASSERT_TRUE(FlatEndLineCorners({0, 0}, {2, 0}, 0.5, c));
    // Corner order seen along the line: right of the start, left of the start, left of the end,
    // right of the end. The square and device forms keep it.
    const line_corners flat{geo_point{0, -0.5}, {0, 0.5}, {2, 0.5}, {2, -0.5}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(c[k].x, flat[k].x, tight);
        EXPECT_NEAR(c[k].y, flat[k].y, tight);
    }
    // The half width must be positive and not vanishingly small; 5e-6 is already refused.
    EXPECT_FALSE(FlatEndLineCorners({0, 0}, {2, 0}, 5e-6, c));
    EXPECT_FALSE(FlatEndLineCorners({0, 0}, {2, 0}, -1, c));

    // Square ends reach half a width beyond the line, so x runs from -0.5 to 2.5.
    ASSERT_TRUE(SquareEndLineCorners({0, 0}, {2, 0}, 0.5, c));
    EXPECT_NEAR(c[0].x, -0.5, tight);
    EXPECT_NEAR(c[3].x, 2.5, tight);
    EXPECT_NEAR(c[3].y, -0.5, tight);
    ASSERT_TRUE(SquareEndLineCorners({1, 1}, {1, 1 + 5e-6}, 0.5, c));  // a dot: the square about a
    EXPECT_NEAR(c[1].x, 0.5, tight);
    EXPECT_NEAR(c[1].y, 1.5, tight);
    // Unlike the flat form, a zero width succeeds here, and the corners fall onto the end points.
    ASSERT_TRUE(SquareEndLineCorners({0, 0}, {2, 0}, 0, c));
    EXPECT_NEAR(c[2].x, 2, tight);

    device_corners d{};
    ASSERT_TRUE(FlatEndLineCornersInt({0, 0}, {10, 0}, 3, d));
    EXPECT_EQ(d, (device_corners{device_point{0, -3}, {0, 3}, {10, 3}, {10, -3}}));
    ASSERT_TRUE(SquareEndLineCornersInt({5, 5}, {5, 5}, 2, d));
    EXPECT_EQ(d, (device_corners{device_point{3, 3}, {3, 7}, {7, 7}, {7, 3}}));
    EXPECT_FALSE(FlatEndLineCornersInt({0, 0}, {10, 0}, 0, d));
    device_point right, left;
    // Equal points give no direction to offset from, so the call fails and right and left stay
    // unread.
    EXPECT_FALSE(LineEndOffsetsInt({1, 1}, {1, 1}, 3, right, left));
}

TEST(ConstrainTo45, HorizontalDiagonalVerticalOnBothPointKinds) {
    struct row {
        const char* name;
        double angle_deg;
        geo_point expect;  // reference at the origin, point at distance 10
    };
    const double c20 = 10 * std::cos(20 * deg_to_rad);
    const double c50 = 10 * std::cos(50 * deg_to_rad);
    const double s70 = 10 * std::sin(70 * deg_to_rad);
    // The nearest of the 45-degree directions wins. A diagonal takes the smaller offset for both
    // axes: at 50 degrees the offsets are 6.43 and 7.66, so both become 6.43, each with its own
    // sign.
    const row rows[] = {
        {"20 degrees: horizontal", 20, {c20, 0}},
        {"50 degrees: diagonal of the smaller offset", 50, {c50, c50}},
        {"70 degrees: vertical", 70, {0, s70}},
        {"200 degrees keeps the signs", 200, {-c20, 0}},
        {"-50 degrees", -50, {c50, -c50}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const geo_point p{10 * std::cos(r.angle_deg * deg_to_rad), 10 * std::sin(r.angle_deg * deg_to_rad)};
        // The same case moved by (3, -2), so that a routine ignoring the reference point fails.
        const geo_point got = ConstrainTo45(geo_point{p.x + 3, p.y - 2}, geo_point{3, -2});
        EXPECT_NEAR(got.x, r.expect.x + 3, tight);
        EXPECT_NEAR(got.y, r.expect.y - 2, tight);
    }
    // Device points: (100, 36) is 20 degrees, (64, 77) 50, (34, 94) 70.
    EXPECT_EQ(ConstrainTo45(device_point{110, 41}, device_point{10, 5}), (device_point{110, 5}));
    // The offsets are 64 and 77; the smaller, 64, gives (10 + 64, 5 + 64).
    EXPECT_EQ(ConstrainTo45(device_point{74, 82}, device_point{10, 5}), (device_point{74, 69}));
    EXPECT_EQ(ConstrainTo45(device_point{-54, -72}, device_point{10, 5}), (device_point{-54, -59}));
    EXPECT_EQ(ConstrainTo45(device_point{44, 99}, device_point{10, 5}), (device_point{10, 99}));
}

TEST(ArcVertexToPoints, FiveDegreeGridCounts) {
    struct row {
        const char* name;
        double start, end, diameter;
        int count;
    };
    // The count is the two ends plus the multiples of 5 strictly between them: 3 to 17 has 5, 10
    // and 15, so 5 points; 0 to 90 has 17 between, so 19. The span 0 to 1900 would need 379 + 2 =
    // 381 and is held at 380. Without a diameter the node yields one point, itself.
    const row rows[] = {
        {"0 to 90", 0, 90, 2, 19},      {"-10 to 10", -10, 10, 2, 5},     {"0 to 2", 0, 2, 2, 2},
        {"0 to 360", 0, 360, 2, 73},    {"clockwise 90 to 0", 90, 0, 2, 19}, {"clockwise 10 to -10", 10, -10, 2, 5},
        {"3 to 17", 3, 17, 2, 5},       {"plain node", 0, 0, 0, 1},        {"no diameter", 0, 90, 0, 1},
        {"370 degrees", 0, 370, 2, 75}, {"capped", 0, 1900, 2, 380},       {"capped clockwise", 0, -5000, 2, 380},
    };
    std::array<geo_point, arc_node_max_points> out{};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const arc_vertex v{0, 1, 2, r.diameter, r.start, r.end};
        ASSERT_EQ(ArcVertexToPoints(v, out), r.count);
        const double rad = r.diameter / 2;
        EXPECT_NEAR(out[0].x, 1 + rad * std::cos(r.start * deg_to_rad), tight);
        EXPECT_NEAR(out[0].y, 2 + rad * std::sin(r.start * deg_to_rad), tight);
    }
    const arc_vertex quarter{0, 0, 0, 2, -10, 10};
    ASSERT_EQ(ArcVertexToPoints(quarter, out), 5);
    EXPECT_NEAR(out[2].x, 1, tight);  // the grid angle 0
    EXPECT_NEAR(out[2].y, 0, tight);
}

TEST(ArcPaths, PathNodesAndCornerTriples) {
    // The middle node is an arc about (1, 0) with radius 1, running clockwise from 180 to 90
    // degrees, that is from (0, 0) to (1, 1), where its neighbours lie.
    const std::vector<arc_vertex> nodes{{0, 0, 0, 0, 0, 0}, {0, 1, 0, 2, 180, 90}, {0, 1, 1, 0, 0, 0}};
    std::vector<geo_point> out(3 * arc_node_max_points);
    EXPECT_EQ(ArcPathToPoints(nodes, out), 1u + 19u + 1u);

    std::vector<geo_point> arc_points;
    // A plain node gives one point and the arc four, 1 + 4 + 1. Point 2 is the middle of the arc
    // at 135 degrees, so its x is 1 - cos 45.
    EXPECT_EQ(ArcNodesToArcPoints(nodes, arc_points), 6u);
    EXPECT_NEAR(arc_points[1].x, 0, tight);  // start of the arc at 180 degrees
    EXPECT_NEAR(arc_points[2].x, 1 - std::sqrt(0.5), tight);
    EXPECT_NEAR(arc_points[4].x, 1, tight);  // the arc's centre

    // A square path with one doubled corner: three corners count.
    const std::vector<arc_vertex> square{
        {0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, {0, 1, 0.00005, 0, 0, 0}, {0, 1, 1, 0, 0, 0}, {0, 0, 1, 0, 0, 0}};
    std::vector<geo_point> triples;
    ASSERT_EQ(PathCornerTriples(square, triples), 4);
    EXPECT_EQ(triples[1].y, 1);  // the first corner's predecessor is the last point
    EXPECT_EQ(triples[2].x, 1);
    std::vector<geo_point> none;
    EXPECT_EQ(PathCornerTriples(std::vector<arc_vertex>{{0, 3, 3, 0, 0, 0}}, none), 0);
}

TEST(MinAreaRect, RectanglesSquaresAndTheLargeInputBox) {
    const std::vector<geo_point> rect{{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    min_rect m = MinAreaRect(rect);
    EXPECT_NEAR(m.width, 2, 1e-12);
    EXPECT_NEAR(m.height, 1, 1e-12);
    // The long side lies along x, and 180 names the same direction as 0. The square below comes
    // out as 0, so callers should compare angles modulo 180, as the turned rectangle does.
    EXPECT_NEAR(m.angle, 180, 1e-9);
    EXPECT_NEAR(m.centre.x, 1, 1e-12);
    EXPECT_NEAR(m.centre.y, 0.5, 1e-12);

    m = MinAreaRect(std::vector<geo_point>{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_NEAR(m.width, 1, 1e-12);
    EXPECT_NEAR(m.angle, 0, 1e-9);

    // A 4 x 1 rectangle turned by 30 degrees, with repeated and inner points.
    std::vector<geo_point> turned{{0, 0}, {4, 0}, {4, 1}, {0, 1}, {4, 0}, {2, 0.5}, {1, 0}};
    RotatePoints(turned, 30);
    m = MinAreaRect(turned);
    EXPECT_NEAR(m.width, 4, 1e-9);
    EXPECT_NEAR(m.height, 1, 1e-9);
    EXPECT_NEAR(std::fmod(m.angle, 180.0), 30, 1e-9);

    std::vector<geo_point> many;
    // A point set this large gets its axis-parallel bounding box instead of the search, hence the
    // angle of exactly 0. The points lie on an ellipse with half axes 3 and 1, so the box is about
    // 6 by 2.
    for (int i = 0; i < 5001; ++i) many.push_back({std::cos(i * 0.01) * 3, std::sin(i * 0.01) + 7});
    m = MinAreaRect(many);
    const geo_rect box = PointsBoundingBox(many);
    EXPECT_EQ(m.angle, 0);
    EXPECT_DOUBLE_EQ(m.width, box.x2 - box.x1);
    EXPECT_DOUBLE_EQ(m.height, box.y2 - box.y1);

    m = MinAreaRect(std::vector<geo_point>{{1, 1}, {3, 3}});  // two points: their segment
    EXPECT_NEAR(m.width, std::sqrt(8.0), 1e-9);
    EXPECT_NEAR(m.height, 0, 1e-12);
    // No points give an all-zero result instead of an error.
    m = MinAreaRect({});
    EXPECT_EQ(m.width, 0);
    EXPECT_EQ(m.angle, 0);
}

TEST(SegmentsCross, TouchOverlapAndProperCrossing) {
    struct row {
        const char* name;
        geo_point a1, a2, b1, b2;
        int expect;
    };
    // Contact counts differently by direction. Segments that are not parallel must pass through
    // each other, so a shared end point or a T gives 0, while collinear ones give 1 as soon as
    // they share a point. In the last row the lines meet at (1.5, 1.5), beyond both segments.
    const row rows[] = {
        {"proper crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 1},
        {"touch at an end point", {0, 0}, {1, 1}, {1, 1}, {2, 0}, 0},
        {"T touch", {0, 0}, {2, 0}, {1, 0}, {1, 1}, 0},
        {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, 1},
        {"collinear end to end", {0, 0}, {1, 0}, {1, 0}, {3, 0}, 1},
        {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, 0},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, 0},
        {"miss", {0, 0}, {1, 1}, {3, 0}, {2, 1}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(SegmentsCross(r.a1, r.a2, r.b1, r.b2), r.expect);
    }
}

TEST(PointInPolygon, InsideOutsideEdgesAndDegeneratePolygons) {
    const std::vector<geo_point> l_shape{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}};
    struct row {
        const char* name;
        geo_point p;
        int expect;
    };
    // The boundary counts as inside. The rows at y = 1 run level with the vertices (1, 1) and (4,
    // 1) and the edge between them, where a careless crossing count goes wrong.
    const row rows[] = {
        {"inside", {0.5, 0.5}, 1},          {"in the notch", {2, 2}, 0},        {"a vertex", {4, 1}, 1},
        {"on an edge", {2, 0}, 1},          {"ray through a vertex", {0.5, 1}, 1}, {"left, level with vertices", {-1, 1}, 0},
        {"right, level with vertices", {5, 1}, 0}, {"far away", {1e6, 1e6}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(PointInPolygon(r.p, l_shape), r.expect);
    }
    EXPECT_EQ(PointInPolygon({0, 0}, {}), 0);
    // Fewer than three points enclose nothing, so even a point equal to a vertex is outside.
    EXPECT_EQ(PointInPolygon({0, 0}, std::vector<geo_point>{{0, 0}, {1, 1}}), 0);
}

TEST(SmallMeasures, BoxesAreasLengthsAndCircles) {
    // The box of no points is inside out, its low corner above its high one. Callers must test for
    // that before using its size.
    const geo_rect empty = PointsBoundingBox({});
    EXPECT_EQ(empty.x1, 1e200);
    EXPECT_EQ(empty.y2, -1e200);
    const geo_rect box = PointsBoundingBox(std::vector<geo_point>{{1, 5}, {-2, 3}, {0, 7}});
    EXPECT_EQ(box.x1, -2);
    EXPECT_EQ(box.y1, 3);
    EXPECT_EQ(box.x2, 1);
    EXPECT_EQ(box.y2, 7);

    // Lengths count as equal within a tolerance that lies between 5e-13 and 2e-12.
    EXPECT_EQ(CompareLengths(1.0, 1.0 + 5e-13), 0);
    EXPECT_EQ(CompareLengths(1.0, 1.0 + 2e-12), -1);
    EXPECT_EQ(CompareLengths(2.0, 1.0), 1);

    // The corners run clockwise and the area is still +6.
    EXPECT_DOUBLE_EQ(calc_polygon_area(std::vector<geo_point>{{0, 0}, {0, 2}, {3, 2}, {3, 0}}), 6);
    EXPECT_EQ(calc_polygon_area({}), 0);
    std::array<geo_point, circle_point_count> c{};
    // Points go in 5-degree steps from angle 0: point 0 is at (1 + 2, 1) and point 18, at 90
    // degrees, at (1, 1 + 2).
    calc_circle_points(c, 1, 1, 2);
    EXPECT_NEAR(c[0].x, 3, tight);
    EXPECT_NEAR(c[18].y, 3, tight);
}

}  // namespace
}  // namespace dova::tools
