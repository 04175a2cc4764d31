/*
 * Checks the geometric queries of Tbase_shape: bounding boxes, point hits and rectangle contact,
 * each both as stored and turned about the origin. A shape is given its geometry by one of the set
 * functions and then queried against values worked out by hand. Many probes sit just inside and
 * just outside an edge, or inside the bounding box but off the shape, so a test of the box alone
 * would fail them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/shape.h"

using namespace dova::boardcore;

namespace {

// Failures are reported at these lines, not at the caller, so the printed expressions and values
// are the only clue to which box was wrong.
void expect_box(const geo_rect& got, const geo_rect& want, double tol = 1e-12) {
    EXPECT_NEAR(got.x1, want.x1, tol);
    EXPECT_NEAR(got.y1, want.y1, tol);
    EXPECT_NEAR(got.x2, want.x2, tol);
    EXPECT_NEAR(got.y2, want.y2, tol);
}

TEST(ShapeBounds, Table) {
    Tbase_shape empty;
    expect_box(empty.get_bounds(), geo_rect_empty);
    expect_box(empty.get_geometry_bounds(), geo_rect_empty);
    expect_box(empty.get_rotated_bounds(30), geo_rect_empty);

    Tbase_shape reversed;  // corners stored as given, box normalised
    reversed.set_rect({3, 3, 1, 1});
    expect_box(reversed.get_bounds(), {1, 1, 3, 3});
    EXPECT_EQ(reversed.payload_as<geo_rect>()->x1, 3);

    Tbase_shape round, square;
    // The last argument selects the pen, 0 for round and 1 for rectangular. The round pen grows
    // the segment by min(2, 4) / 2 = 1 on every side, the rectangular one by 1 in x and 2 in y.
    // The geometry box uses width and height separately for both pens.
    round.set_track(2, 4, {0, 0}, {10, 0}, 0);
    square.set_track(2, 4, {0, 0}, {10, 0}, 1);
    expect_box(round.get_bounds(), {-1, -1, 11, 1});
    expect_box(square.get_bounds(), {-1, -2, 11, 2});
    expect_box(round.get_geometry_bounds(), {-1, -2, 11, 2});
    expect_box(square.get_geometry_bounds(), {-1, -2, 11, 2});

    Tbase_shape arc;
    // The centre line spans 0 to 1 on both axes, and half the width adds 0.05. The geometry box
    // has a margin of 1 instead.
    arc.set_arc(0.1, {0, 0}, 2, 0, 90);
    expect_box(arc.get_bounds(), {-0.05, -0.05, 1.05, 1.05}, 1e-9);
    expect_box(arc.get_geometry_bounds(), {-1, -1, 2, 2}, 1e-9);

    const std::vector<geo_point> pts{{0, 0}, {2, 1}};
    Tbase_shape line;
    // Half the 0.5 width goes into the bounds, while the geometry box is that of the bare points.
    line.set_polyline(pts.data(), 2, 0.5, 0, 0.5);
    expect_box(line.get_bounds(), {-0.25, -0.25, 2.25, 1.25});
    expect_box(line.get_geometry_bounds(), {0, 0, 2, 1});

    const arc_vertex ring[2] = {{0, 5, 5, 2, 0, 180}, {0, 5, 5, 2, 180, 360}};
    Tbase_shape path;
    path.set_arc_polyline(ring, 2, 0.2);
    expect_box(path.get_bounds(), {3.9, 3.9, 6.1, 6.1}, 1e-9);
    expect_box(path.get_geometry_bounds(), {4, 4, 6, 6}, 1e-9);

    Tbase_shape centred;
    centred.set_center_rect({2, 0}, 1, 1);
    // Turning (2, 0) by 45 degrees puts the centre at (h, h), about 1.414. The unit square then
    // stands on a corner with half diagonal h / 2, so the box runs from about 0.707 to 2.121.
    const double h = std::sqrt(2.0);
    expect_box(centred.get_rotated_bounds(45), {h - h / 2, h - h / 2, h + h / 2, h + h / 2});
    Tbase_shape point;
    point.set_point({1, 2});
    expect_box(point.get_bounds(), {1, 2, 1, 2});
    // A point has ordinary bounds but an empty rotated box.
    expect_box(point.get_rotated_bounds(10), geo_rect_empty);
}

TEST(ShapeContainsPoint, Table) {
    Tbase_shape circle, round_track, line, ell, reversed, empty;
    circle.set_circle({0, 0}, 2);
    round_track.set_track(0.2, 0.2, {0, 0}, {1, 0}, 0);
    const std::vector<geo_point> seg{{0, 0}, {1, 0}};
    line.set_polyline(seg.data(), 2, 0.2, 0, 0.2);
    const std::vector<geo_point> l_pts{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    ell.set_polygon(l_pts.data(), 6);
    reversed.set_rect({3, 3, 1, 1});
    struct row {
        const char* name;
        const Tbase_shape* s;
        geo_point p;
        bool hit;
    };
    // A track includes its edge at exactly half its width, but a polyline excludes it. The points
    // (0.9, 0.9) and (1.5, 1.5) lie within the shapes' boxes, so only the exact test can reject
    // them.
    const std::vector<row> rows{
        {"circle rim", &circle, {0, 1}, true},
        {"outside circle within box", &circle, {0.9, 0.9}, false},
        {"track at exactly half width", &round_track, {0.5, 0.1}, true},
        {"polyline at exactly half width", &line, {0.5, 0.1}, false},
        {"polyline inside its stroke", &line, {0.5, 0.09}, true},
        {"L polygon arm", &ell, {0.5, 1.5}, true},
        {"L polygon notch", &ell, {1.5, 1.5}, false},
        {"reversed rectangle", &reversed, {2, 2}, true},
        {"empty shape", &empty, {0, 0}, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.s->contains_point(r.p), r.hit);
    }
}

TEST(ShapeContainsPoint, StrokesAndPens) {
    // Rectangular pen 0.2 wide, 0.6 high along (0,0)-(1,0): the corners of
    // the swept box are covered, beyond min(w, h)/2 of the segment.
    Tbase_shape pen;
    pen.set_track(0.2, 0.6, {0, 0}, {1, 0}, 1);
    // The swept box reaches x = 1.1 and y = 0.3. This point is about 0.30 from the segment's end,
    // so a round stroke of radius 0.1 would miss it.
    EXPECT_TRUE(pen.contains_point({1.09, 0.29}));
    EXPECT_FALSE(pen.contains_point({1.11, 0.29}));

    // An arc polyline is hit within half its path width (vertex widths are 0).
    const arc_vertex half[1] = {{0, 0, 0, 2, 0, 180}};
    Tbase_shape path;
    path.set_arc_polyline(half, 1, 0.2);
    EXPECT_TRUE(path.contains_point({0, 1.09}));
    EXPECT_FALSE(path.contains_point({0, 1.11}));
    EXPECT_TRUE(path.touches_rect({-0.05, 1.05, 0.05, 1.2}));
    EXPECT_FALSE(path.touches_rect({-0.05, 1.15, 0.05, 1.2}));

    const arc_vertex ring[2] = {{0, 0, 0, 2, 0, 180}, {0, 0, 0, 2, 180, 360}};
    Tbase_shape disc;
    disc.set_arc_polygon(ring, 2);
    EXPECT_TRUE(disc.contains_point({0.5, -0.5}));
    // The distance from the centre is about 1.018, just outside radius 1 yet still within the
    // bounding box.
    EXPECT_FALSE(disc.contains_point({0.72, -0.72}));
}

TEST(ShapeTouchesRect, Table) {
    Tbase_shape square, point, circle, slanted_pen, slanted_round, poly;
    slanted_round.set_track(0.4, 0.4, {0, 0}, {2, 2}, 0);
    square.set_rect({0, 0, 1, 1});
    point.set_point({0.5, 0.5});
    circle.set_circle({3, 3}, 2);
    slanted_pen.set_track(0.4, 0.4, {0, 0}, {2, 2}, 1);
    const std::vector<geo_point> tri{{0, 0}, {4, 0}, {0, 4}};
    poly.set_polygon(tri.data(), 3);
    struct row {
        const char* name;
        const Tbase_shape* s;
        geo_rect r;
        bool hit;
    };
    // Contact along an edge counts as touching. The disc's nearest box corner is about 0.71 away
    // in one row and 1.13 in the next, against radius 1. The slanted pen covers 1.8 to 2.2 around
    // (2, 2), but the same box is about 0.233 from the centre line, beyond the round radius of
    // 0.2. The last polygon row has no crossing edges and needs a containment test.
    const std::vector<row> rows{
        {"rectangles sharing an edge", &square, {1, 0, 2, 1}, true},
        {"rectangles apart", &square, {1.01, 0, 2, 1}, false},
        {"point inside", &point, {0, 0, 1, 1}, true},
        {"disc reaching into the box", &circle, {0, 0, 2.5, 2.5}, true},
        {"disc box corner only", &circle, {0, 0, 2.2, 2.2}, false},
        {"rect pen corner beyond the round stroke", &slanted_pen, {2.16, 1.81, 2.19, 1.83}, true},
        {"round pen would miss that corner", &slanted_round, {2.16, 1.81, 2.19, 1.83}, false},
        {"polygon hypotenuse", &poly, {2.1, 2.1, 3, 3}, false},
        {"polygon inside", &poly, {0.5, 0.5, 1, 1}, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.s->touches_rect(r.r), r.hit);
    }
}

TEST(ShapeRotatedTests, Table) {
    Tbase_shape circle;
    circle.set_circle({1, 0}, 0.5);
    // Positive angles turn counterclockwise about the origin, not about the shape's centre: (1, 0)
    // goes to (0, 1).
    EXPECT_TRUE(circle.contains_point_rotated({0, 1}, 90));
    EXPECT_FALSE(circle.contains_point_rotated({1, 0}, 90));

    Tbase_shape arc;
    arc.set_arc(0.2, {1, 0}, 2, 0, 90);
    EXPECT_TRUE(arc.contains_point_rotated({-2, 0}, 180));
    EXPECT_TRUE(arc.contains_point_rotated({-1, -1}, 180));
    EXPECT_FALSE(arc.contains_point_rotated({2, 0}, 180));

    Tbase_shape point;
    point.set_point({0.5, 0.5});
    // The rotated query reports no contact for a point even at angle 0, although touches_rect
    // accepts the same point and box.
    EXPECT_FALSE(point.touches_rect_rotated({0, 0, 1, 1}, 0));

    // A square pad turned 45 degrees about the origin is found at its corner,
    // far outside the unrotated pad's box.
    Tbase_shape pad;
    pad.set_center_rect({2, 0}, 1, 1);
    // The turned pad is centred on (c, c), and tip is its half diagonal, so its top corner is at c
    // + tip, about 2.121. The two boxes below end 0.01 under it and start 0.01 above it.
    const double c = std::sqrt(2.0), tip = std::sqrt(0.5);
    EXPECT_TRUE(pad.touches_rect_rotated({c - 0.01, c + tip - 0.05, c + 0.01, c + tip - 0.01}, 45));
    EXPECT_FALSE(pad.touches_rect_rotated({c - 0.01, c + tip + 0.01, c + 0.01, c + tip + 0.05}, 45));
    EXPECT_TRUE(pad.contains_point_rotated({c, c + tip - 0.02}, 45));

    // The rectangular pen turns with the shape, as rotate() turns it.
    Tbase_shape pen;
    pen.set_track(0.2, 0.6, {0, 0}, {1, 0}, 1);
    // Turned by 90 degrees, the pen covers x from -0.3 to 0.3 and y from -0.1 to 1.1. If only the
    // segment turned, x would end at 0.1 and y at 1.3, and both of these results would flip.
    EXPECT_TRUE(pen.contains_point_rotated({0.25, 0.5}, 90));
    EXPECT_FALSE(pen.contains_point_rotated({0.05, 1.25}, 90));
    EXPECT_TRUE(pen.touches_rect_rotated({0.25, 0.4, 0.5, 0.6}, 90));
    expect_box(pen.get_rotated_bounds(90), {-0.3, -0.1, 0.3, 1.1});

    // Arc polylines keep their stroke when rotated.
    const arc_vertex half[1] = {{0, 0, 0, 2, 0, 180}};
    Tbase_shape path;
    path.set_arc_polyline(half, 1, 0.2);
    EXPECT_TRUE(path.contains_point_rotated({1.09, 0}, -90));
    EXPECT_TRUE(path.touches_rect_rotated({1.05, -0.01, 1.2, 0.01}, -90));
    // The stroke covers radii 0.9 to 1.1, so a box at 0.5 to 0.6 lies in the open interior, which
    // an arc polyline does not fill.
    EXPECT_FALSE(path.touches_rect_rotated({0.5, -0.01, 0.6, 0.01}, -90));
}

}  // namespace
