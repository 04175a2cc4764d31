/*
 * Checks plane geometry functions against hand-worked values, mostly through local tables whose
 * rows run under SCOPED_TRACE so that a failure names its row. Angles are in degrees, and the
 * width and diameter arguments are full sizes that the expected results compare by half.
 * Point-in-polygon gets a second kind of check: random points are compared with a small even-odd
 * routine kept here, first on one thread and then on four that read the same array. The tolerance
 * cases come in pairs, one value just accepted and one just refused, so moving a limit in the
 * geometry code shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "geometry/plane.h"

using namespace dova::boardcore;

namespace {

// A row gives the direction wanted when looking from p to q.
struct pt_row {
    const char* name;
    geo_point p, q;
    double want;
};

TEST(PlaneMeasures, Directions) {
    // Directions run counter-clockwise from +x and are reported from 0 upwards, so down right is
    // 315 and not -45. Two equal points have no direction, and the agreed answer for them is 90.
    // The steep row has slope sqrt(3), whose arctangent is 60.
    const std::vector<pt_row> rows{
        {"same point", {0, 0}, {0, 0}, 90},   {"left", {0, 0}, {-1, 0}, 180},
        {"down right", {0, 0}, {1, -1}, 315}, {"down", {1, 1}, {1, 0}, 270},
        {"up left", {0, 0}, {-1, 1}, 135},    {"down left", {0, 0}, {-1, -1}, 225},
        {"right", {0, 0}, {3, 0}, 0},         {"steep", {0, 0}, {1, std::sqrt(3.0)}, 60},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(point_direction_deg(r.p, r.q), r.want, 1e-9);
    }
}

TEST(PlaneMeasures, DistancesAndNearestPoints) {
    // seg is the distance to the bounded segment and line the distance to the endless line through
    // a and b, so the two differ when the foot of the perpendicular falls outside the segment.
    struct row {
        const char* name;
        geo_point p, a, b;
        double seg, line;
        geo_point nearest;
    };
    // Before the start, (-3, 4) is 5 from the end (0, 0) by the 3-4-5 triangle but only 4 above
    // the line. With a equal to b there is no line to measure, and both distances become the
    // distance to that point, here 1.
    const std::vector<row> rows{
        {"zero-length segment", {0, 1}, {0, 0}, {0, 0}, 1, 1, {0, 0}},
        {"beyond the end", {2, 0}, {0, 0}, {1, 0}, 1, 0, {1, 0}},
        {"before the start", {-3, 4}, {0, 0}, {1, 0}, 5, 4, {0, 0}},
        {"over the middle", {0.5, -2}, {0, 0}, {1, 0}, 2, 2, {0.5, 0}},
        {"slanted", {0, 2}, {0, 0}, {2, 2}, std::sqrt(2.0), std::sqrt(2.0), {1, 1}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(point_segment_distance(r.p, r.a, r.b), r.seg, 1e-12);
        EXPECT_NEAR(point_line_distance(r.p, r.a, r.b), r.line, 1e-12);
        const geo_point n = nearest_point_on_segment(r.p, r.a, r.b);
        EXPECT_NEAR(n.x, r.nearest.x, 1e-12);
        EXPECT_NEAR(n.y, r.nearest.y, 1e-12);
    }
}

TEST(PlaneMeasures, NearestPointOnArc) {
    // The fields are width, centre x and y, diameter, start and end angle, so diameter 2 puts
    // these arcs on the unit circle.
    const shape_arc quarter{0, 0, 0, 2, 0, 90};   // (1,0) to (0,1)
    const shape_arc clockwise{0, 0, 0, 2, 90, 0}; // same points walked the other way
    // 360 to 450 is the same quarter as 0 to 90, one full turn up. The function has to reduce
    // angles before it compares them with the direction of the point.
    const shape_arc turned{0, 0, 0, 2, 360, 450};
    // Two full turns below 0 to 90, so adding 360 a single time would not bring it back into
    // range.
    const shape_arc turned_down{0, 0, 0, 2, -720, -630};
    struct row {
        const char* name;
        const shape_arc* arc;
        geo_point p, want;
    };
    const double h = std::sqrt(0.5);
    // A direction inside the sweep projects onto the circle, so (3, 3) gives (h, h). Outside it
    // the nearer end wins: direction 180 is 90 degrees past the end but 180 from the start, which
    // gives (0, 1), while (2, -0.5) lies about 14 degrees below the start and gives (1, 0).
    const std::vector<row> rows{
        {"inside the sweep", &quarter, {3, 3}, {h, h}},
        {"direction 180: nearer the end", &quarter, {-2, 0}, {0, 1}},
        {"direction 91: nearer the end", &quarter, {-0.02, 1}, {0, 1}},
        {"below the start", &quarter, {2, -0.5}, {1, 0}},
        {"angles a turn up", &turned, {3, 3}, {h, h}},
        {"angles a turn down, beyond the start", &turned_down, {2, -0.5}, {1, 0}},
        {"clockwise arc, inside", &clockwise, {3, 3}, {h, h}},
        {"clockwise arc, beyond its end", &clockwise, {1, -0.2}, {1, 0}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const geo_point n = nearest_point_on_arc(r.p, *r.arc);
        EXPECT_NEAR(n.x, r.want.x, 1e-12);
        EXPECT_NEAR(n.y, r.want.y, 1e-12);
    }
}

TEST(PlaneMeasures, RotationBoundsPerimeter) {
    std::vector<geo_point> pts{{1, 0}, {0, 2}};
    // A turn this small is skipped altogether. Had it been applied, y of the first point would be
    // about 1.7e-7, and the exact comparisons below would fail.
    rotate_points(pts.data(), 2, 0.00001);
    EXPECT_EQ(pts[0].x, 1.0);
    EXPECT_EQ(pts[0].y, 0.0);
    // Positive angles turn counter-clockwise about the origin, in place: (1, 0) becomes (0, 1) and
    // (0, 2) becomes (-2, 0).
    rotate_points(pts.data(), 2, 90);
    EXPECT_NEAR(pts[0].x, 0, 1e-15);
    EXPECT_NEAR(pts[0].y, 1, 1e-15);
    EXPECT_NEAR(pts[1].x, -2, 1e-15);

    // With no points the bounds stay inverted, the low side at 1e200 and the high side at -1e200.
    // A caller must expect x1 > x2 here and not treat the result as a real box.
    const geo_rect e = get_points_bounds(pts.data(), 0);
    EXPECT_EQ(e.x1, 1e200);
    EXPECT_EQ(e.y2, -1e200);
    const std::vector<geo_point> tri{{0, 0}, {3, 0}, {3, 4}};
    const geo_rect b = get_points_bounds(tri.data(), 3);
    EXPECT_EQ(b.x1, 0);
    EXPECT_EQ(b.x2, 3);
    EXPECT_EQ(b.y2, 4);
    // The closing edge from the last point back to the first is counted: 3 + 4 + 5 = 12.
    EXPECT_DOUBLE_EQ(polygon_perimeter(tri.data(), 3), 12.0);
    EXPECT_EQ(polygon_perimeter(tri.data(), 1), 0.0);
}

TEST(SegmentIntersection, Table) {
    struct row {
        const char* name;
        geo_point a, b, c, d;
        bool want;
    };
    const double t = 1e-30;  // products of this size vanish unless the coordinates are scaled first
    // Contact is not treated alike in every position: collinear segments that share an end
    // intersect, but a stem that merely ends on a bar does not. In the row of short segments the
    // lines meet at (1.5, 1.5), beyond the ends of both.
    const std::vector<row> rows{
        {"crossing diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
        {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true},
        {"collinear touching ends", {0, 0}, {1, 0}, {1, 0}, {3, 0}, true},
        {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false},
        {"T-junction: stem ends on the bar", {0, 0}, {2, 0}, {1, 0}, {1, 1}, false},
        {"parallel apart", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false},
        {"crossing lines, segments short of each other", {0, 0}, {1, 1}, {3, 0}, {2, 1}, false},
        {"tiny crossing near the origin", {0, 0}, {t, t}, {0, t}, {t, 0}, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(segments_intersect(r.a, r.b, r.c, r.d), r.want);
        // Swapping the two segments must not change the answer.
        EXPECT_EQ(segments_intersect(r.c, r.d, r.a, r.b), r.want);
    }
}

TEST(PointInPolygon, BoundaryAndConcave) {
    // An L: the notch (1..2, 1..2) is inside the box but outside the polygon.
    const std::vector<geo_point> ell{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    struct row {
        const char* name;
        geo_point p;
        bool inside;
    };
    // Points on the boundary count as inside, vertices and the closing edge included. The two tiny
    // offsets sit 1e-9 from a corner, so the boundary tolerance must be finer than that: (1 +
    // 1e-9, 1 + 1e-9) is already in the notch.
    const std::vector<row> rows{
        {"vertex", {2, 1}, true},           {"on an edge", {1.5, 1}, true}, {"on the closing edge", {0, 1.5}, true},
        {"inside", {0.5, 1.5}, true},       {"in the notch", {1.5, 1.5}, false},
        {"outside the box", {2.0001, 0.5}, false}, {"level with a vertex", {0.5, 1}, true},
        {"tiny offset inside", {1e-9, 1e-9}, true}, {"tiny offset outside", {1 + 1e-9, 1 + 1e-9}, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(point_in_polygon(r.p, ell.data(), 6), r.inside);
    }
    // (0, 0) is a vertex of the L, yet with a count of 0 there is no polygon to be in.
    EXPECT_FALSE(point_in_polygon({0, 0}, ell.data(), 0));
}

// Even-odd reference with the half-open rule, for points off the boundary.
bool reference_inside(geo_point p, const std::vector<geo_point>& poly) {
    bool in = false;
    // j trails i by one and starts at the last vertex, so the closing edge is tested too. For an
    // empty polygon the start value of j wraps, but the loop body never runs.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const geo_point a = poly[i], b = poly[j];
        // An edge counts when exactly one end is above p, so a vertex level with p is not counted
        // twice. Horizontal edges fail this first test, which also keeps the divisor b.y - a.y
        // from being zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

TEST(PointInPolygon, MatchesReferenceAndNeverWritesItsInput) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<geo_point> star;
    for (int i = 0; i < 24; ++i) {
        const double a = i * 2 * std::numbers::pi / 24;
        // Alternating radii make a star of 12 spikes, concave between them. Its centre is away
        // from the origin, so the code has to cope with an offset in x much larger than the shape.
        const double r = i % 2 ? 0.3 : 1.0;
        star.push_back({123.456789 + r * std::cos(a), -0.001234 + r * std::sin(a)});
    }
    const std::vector<geo_point> original = star;
    for (int i = 0; i < 2000; ++i) {
        // The points fill a square of side 2 around the centre, so they land in the spikes, in the
        // gaps and outside.
        const geo_point p{123.456789 + u(rng), -0.001234 + u(rng)};
        ASSERT_EQ(point_in_polygon(p, star.data(), 24), reference_inside(p, star)) << p.x << ", " << p.y;
    }
    // Bit-identical: the scaled working values never reach the caller's array.
    EXPECT_EQ(std::memcmp(star.data(), original.data(), star.size() * sizeof(geo_point)), 0);

    // Readers on several threads share one polygon.
    std::vector<std::thread> readers;
    // Each thread counts in its own element, and the main thread does the expecting after the
    // join.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            // Drawing a number changes the generator, so each thread has its own with its own
            // seed.
            std::mt19937 r(100 + t);
            for (int i = 0; i < 2000; ++i) {
                const geo_point p{123.456789 + u(r), -0.001234 + u(r)};
                if (point_in_polygon(p, star.data(), 24) != reference_inside(p, star)) ++wrong[t];
            }
        });
    // Joining must come before the counts are read, and a std::thread destroyed while still
    // joinable would end the program.
    for (auto& th : readers) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0);
    EXPECT_EQ(std::memcmp(star.data(), original.data(), star.size() * sizeof(geo_point)), 0);
}

TEST(TouchTests, Table) {
    const geo_rect box{0, 0, 2, 1};
    geo_point quad[4];
    rect_corners(box, quad);
    const std::vector<geo_point> tri_far{{5, 5}, {6, 5}, {5, 6}};
    const std::vector<geo_point> tri_cross{{1, -1}, {3, 2}, {-1, 2}};  // covers the box's middle, no vertex inside
    const std::vector<geo_point> tri_inside{{0.5, 0.2}, {1.5, 0.2}, {1, 0.8}};
    // Encloses the box completely, so no edges cross and no polygon vertex lies in the box. Only a
    // test of the box against the inside of the polygon finds this contact.
    const std::vector<geo_point> around{{-1, -1}, {3, -1}, {3, 2}, {-1, 2}};

    EXPECT_FALSE(polygon_touches_rect(tri_far.data(), 3, box));
    EXPECT_TRUE(polygon_touches_rect(tri_cross.data(), 3, box));
    EXPECT_TRUE(polygon_touches_rect(tri_inside.data(), 3, box));
    EXPECT_TRUE(polygon_touches_rect(around.data(), 4, box));
    // Two points make no polygon, even though both lie inside the box.
    EXPECT_FALSE(polygon_touches_rect(tri_inside.data(), 2, box));
    EXPECT_TRUE(polygon_touches_quad(tri_cross.data(), 3, quad));

    struct wide {
        const char* name;
        geo_point s1, s2;
        double w;
        bool want;
    };
    // w is the full stroke width. The stroke at y = 1.2 is 0.2 above the box, so width 0.5 reaches
    // it with 0.25 and width 0.3 falls short with 0.15. The diagonal starts about 0.361 from the
    // corner (2, 1), between the half widths 0.4 and 0.35.
    const std::vector<wide> rows{
        {"through the box", {-1, 0.5}, {3, 0.5}, 0.01, true},
        {"end inside", {1, 0.5}, {1, 5}, 0.01, true},
        {"stroke reaches the box", {-1, 1.2}, {3, 1.2}, 0.5, true},
        {"stroke short of the box", {-1, 1.2}, {3, 1.2}, 0.3, false},
        {"far away", {10, 10}, {11, 11}, 1, false},
        {"diagonal near a corner", {2.2, 1.3}, {3, 2}, 0.8, true},
        {"diagonal short of a corner", {2.2, 1.3}, {3, 2}, 0.7, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(wide_segment_touches_rect(r.s1, r.s2, r.w, box), r.want);
    }
    // The segments are 0.2 apart, between half of 0.3 and half of 0.5.
    EXPECT_TRUE(segments_within_half_width({0, 0}, {1, 0}, 0.5, {0.5, 0.2}, {0.5, 1}));
    EXPECT_FALSE(segments_within_half_width({0, 0}, {1, 0}, 0.3, {0.5, 0.2}, {0.5, 1}));

    EXPECT_TRUE(disc_touches_rect(box, {1, 0.5}, 0.01));
    // The last argument is a diameter: the centre is 1 from the side, and contact at exactly the
    // radius counts.
    EXPECT_TRUE(disc_touches_rect(box, {3, 0.5}, 2.0));  // exactly touching
    EXPECT_FALSE(disc_touches_rect(box, {3, 0.5}, 1.99));
    EXPECT_FALSE(disc_touches_rect(box, {2.5, 1.5}, 1.4));  // corner gap is 0.707
}

TEST(ArcPaths, CircleAndRoundedRectangle) {
    // A gap of 0.05 degrees still passes as a closed circle, while 0.1 does not.
    const arc_vertex nearly{0, 0, 0, 1, 0, 359.95};
    const arc_vertex short_of{0, 0, 0, 1, 0, 359.9};
    const arc_vertex halves[2] = {{0, 0, 0, 1, 0, 180}, {0, 0, 0, 1, 180, 360}};
    // The second half has its centre 2e-6 off in x, which is already too much for one circle.
    const arc_vertex off_halves[2] = {{0, 0, 0, 1, 0, 180}, {0, 2e-6, 0, 1, 180, 360}};
    EXPECT_TRUE(arc_path_is_circle(&nearly, 1));
    EXPECT_FALSE(arc_path_is_circle(&short_of, 1));
    EXPECT_TRUE(arc_path_is_circle(halves, 2));
    EXPECT_FALSE(arc_path_is_circle(off_halves, 2));
    // The array holds two arcs, so a count of 3 has to be refused before a third is read.
    EXPECT_FALSE(arc_path_is_circle(halves, 3));

    // A 4 by 2 rectangle with corners of diameter 0.5, sides as plain vertices.
    std::vector<arc_vertex> rr{
        {0, 1.75, 0.75, 0.5, 0, 90},   {0, -1.75, 1, 0, 0, 0}, {0, -1.75, 0.75, 0.5, 90, 180},
        {0, -2, -0.75, 0, 0, 0},       {0, -1.75, -0.75, 0.5, 180, 270},
        {0, 1.75, -1, 0, 0, 0},        {0, 1.75, -0.75, 0.5, 270, 360}};
    // Starts at a value no rectangle can have, so the 0.5 below must come from the call.
    double d = -1;
    EXPECT_TRUE(arc_path_rounded_rect_diameter(rr.data(), 7, d));
    EXPECT_EQ(d, 0.5);
    auto cw = rr;
    // The vertices stay in place and just the angles swap, so each corner now runs downwards in
    // angle and the path is refused.
    for (auto& v : cw) std::swap(v.start_angle, v.end_angle);
    EXPECT_FALSE(arc_path_rounded_rect_diameter(cw.data(), 7, d));
    auto three = rr;
    three.pop_back();
    EXPECT_FALSE(arc_path_rounded_rect_diameter(three.data(), 6, d));
    auto mixed = rr;
    // Index 2 is the second corner arc. All four diameters must agree for one to be reported.
    mixed[2].diameter = 0.6;
    EXPECT_FALSE(arc_path_rounded_rect_diameter(mixed.data(), 7, d));

    const shape_arc a{0.1, 1, 2, 3, 0, 90};
    shape_arc b = a;
    // Half of 1e-5 is within the tolerance, and 1.1e-5 on the width is beyond it.
    b.end_angle += 0.5e-5;
    EXPECT_TRUE(shape_arcs_equal(a, b));
    b.width += 1.1e-5;
    EXPECT_FALSE(shape_arcs_equal(a, b));
}

}  // namespace
