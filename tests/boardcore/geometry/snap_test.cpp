/*
 * Checks three searches for the point of a shape nearest to a query point: among key points, along
 * the outline, and among outline samples. Each takes the best point and distance so far and can
 * replace them, so the tests seed the pair with values that show whether it was written. The
 * return value does not always tell that, so the outputs are checked apart from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/shape_snap.h"

using namespace dova::boardcore;

namespace {

using pts = std::vector<geo_point>;

shape_value polygon(const pts& p) {
    shape_value s;
    s.set_polygon(p.data(), static_cast<int32_t>(p.size()));
    return s;
}
shape_value polyline(const pts& p) {
    shape_value s;
    s.set_polyline(p.data(), static_cast<int32_t>(p.size()), 0.0, 0, 0.0);
    return s;
}
shape_value arc_path(std::vector<arc_vertex> v, bool closed) {
    shape_value s;
    if (closed)
        s.set_arc_polygon(v.data(), static_cast<int32_t>(v.size()));
    else
        s.set_arc_polyline(v.data(), static_cast<int32_t>(v.size()), 0.0);
    return s;
}

// The far distance lets the first candidate win, and -9 shows a best point that was not written.
struct snap {
    geo_point best{-9, -9};
    double dist = 1e9;
};

TEST(Snap, KeyPointsTiesAndStrictLimits) {
    shape_value rect;
    rect.set_rect({0, 0, 2, 2});
    const pts square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    struct row {
        std::string name;
        shape_value shape;
        geo_point q;
        geo_point want;
    };
    std::vector<row> rows;
    // The centre and the corner (0, 0) are both 0.707 away. Only a smaller distance replaces the
    // best, so the first candidate tried wins and these rows reveal the order.
    rows.push_back({"rect: centre before an equally far corner", rect.clone(), {0.5, 0.5}, {1, 1}});
    rows.push_back({"polygon: box centre first", polygon(square), {0.5, 0.5}, {1, 1}});
    rows.push_back({"polyline: vertices first", polyline(square), {0.5, 0.5}, {0, 0}});
    shape_value circle;
    circle.set_circle({1, 1}, 2);
    rows.push_back({"circle top quadrant", std::move(circle), {1.1, 2.2}, {1, 2}});
    shape_value arc;
    arc.set_arc(0.5, {0, 0}, 2, 0, 90);
    // The end lies at radius 1; the stroke width 0.5 adds nothing.
    rows.push_back({"arc end on the centre line", std::move(arc), {0.1, 1.3}, {0, 1}});
    // An element of diameter 5e-6 is a plain vertex: its start point is no candidate.
    rows.push_back({"tiny arc element is a vertex",
                    arc_path({{0, 5, 5, 5e-6, 0, 180}, {0, 9, 5, 0, 0, 0}, {0, 9, 9, 0, 0, 0}}, true),
                    {5 + 2.5e-6, 5},
                    {5, 5}});
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        snap s;
        EXPECT_TRUE(shape_nearest_key_point(r.shape, r.q, s.best, s.dist, 10));
        EXPECT_NEAR(s.best.x, r.want.x, 1e-12);
        EXPECT_NEAR(s.best.y, r.want.y, 1e-12);
    }

    // Exactly at the limit or at the best distance passed in: not taken.
    snap s;
    // (2, 1) on the right edge is exactly 2 away. The first call is stopped by the limit, the
    // second by the distance already stored.
    EXPECT_FALSE(shape_nearest_key_point(rect, {4, 1}, s.best, s.dist, 2.0));
    EXPECT_EQ(s.dist, 1e9);
    s.dist = 2.0;
    EXPECT_FALSE(shape_nearest_key_point(rect, {4, 1}, s.best, s.dist, 10));
    EXPECT_EQ(s.best.x, -9.0);

    shape_value point;
    point.set_point({3, 4});
    snap on;
    EXPECT_TRUE(shape_nearest_key_point(point, {3, 4}, on.best, on.dist, 1));
    EXPECT_EQ(on.dist, 0.0);
    EXPECT_EQ(on.best.x, 3.0);
    snap none;
    EXPECT_FALSE(shape_nearest_key_point(shape_value{}, {0, 0}, none.best, none.dist, 10));
    EXPECT_EQ(none.dist, 1e9);
}

TEST(Snap, PointsOnTheOutline) {
    // A circle: the circle itself wins over the chords between its quadrant points.
    shape_value circle;
    circle.set_circle({0, 0}, 2);
    snap s;
    // Returns false although best and dist are written. The chord from (1, 0) to (0, 1) would give
    // (0.5, 0.5), which is farther from (2, 2).
    EXPECT_FALSE(shape_nearest_corner_point(circle, {2, 2}, s.best, s.dist, 10));
    EXPECT_NEAR(s.best.x, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(s.best.y, std::sqrt(0.5), 1e-12);

    shape_value arc;
    arc.set_arc(0.3, {0, 0}, 2, 0, 90);
    snap a;
    shape_nearest_corner_point(arc, {3, 3}, a.best, a.dist, 10);
    EXPECT_NEAR(a.dist, std::hypot(3, 3) - 1, 1e-12);

    // An open arc polyline has no closing segment; an arc polygon has.
    const std::vector<arc_vertex> v{{0, 0, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 0}, {0, 2, 2, 0, 0, 0}};
    snap open, closed;
    shape_nearest_corner_point(arc_path(v, false), {0.9, 1.1}, open.best, open.dist, 10);
    shape_nearest_corner_point(arc_path(v, true), {0.9, 1.1}, closed.best, closed.dist, 10);
    // Both segments of the open path are 1.1 away; the closing diagonal from (2, 2) to (0, 0) is
    // |0.9 - 1.1| / sqrt(2) = 0.14 away.
    EXPECT_NEAR(open.dist, 1.1, 1e-12);
    EXPECT_NEAR(closed.dist, 0.2 / std::sqrt(2.0), 1e-12);
    // A plain polyline is not closed either.
    snap line;
    shape_nearest_corner_point(polyline({{0, 0}, {2, 0}, {2, 2}}), {0.9, 1.1}, line.best, line.dist, 10);
    EXPECT_NEAR(line.dist, 1.1, 1e-12);
    // The limit holds here too.
    snap limited;
    // The circle is sqrt(8) - 1 = 1.83 away, beyond 0.5, so the distance keeps its start value.
    shape_nearest_corner_point(circle, {2, 2}, limited.best, limited.dist, 0.5);
    EXPECT_EQ(limited.dist, 1e9);
}

TEST(Snap, OutlineSamples) {
    shape_value circle;
    circle.set_circle({0, 0}, 2);
    snap s;
    EXPECT_TRUE(shape_nearest_outline_point(circle, {2, 0}, s.best, s.dist));
    EXPECT_EQ(s.best.x, 1.0);
    EXPECT_EQ(s.best.y, 0.0);

    shape_value point;
    point.set_point({1, 1});
    snap p;
    // Returns true but writes neither output, so a caller cannot take true as a found point.
    EXPECT_TRUE(shape_nearest_outline_point(point, {1, 1}, p.best, p.dist));
    EXPECT_EQ(p.dist, 1e9);
    EXPECT_EQ(p.best.x, -9.0);

    snap e;
    // Without a payload the query point itself comes back with distance 0, and only the false
    // result tells it from a hit.
    EXPECT_FALSE(shape_nearest_outline_point(shape_value{}, {3, 4}, e.best, e.dist));
    EXPECT_EQ(e.dist, 0.0);
    EXPECT_EQ(e.best.x, 3.0);

    // The tiny element again is its own point, not its start point.
    snap t;
    const auto path = arc_path({{0, 5, 5, 5e-6, 0, 180}, {0, 9, 5, 0, 0, 0}}, false);
    shape_nearest_outline_point(path, {5 + 2.5e-6, 5}, t.best, t.dist);
    EXPECT_EQ(t.best.x, 5.0);

    std::vector<geo_point> q;
    // The order is left, right, bottom, top: (0, 1), (2, 1), (1, 0), (1, 2).
    append_quadrant_points(q, {1, 1}, 2);
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].x, 0.0);
    EXPECT_EQ(q[1].x, 2.0);
    EXPECT_EQ(q[2].y, 0.0);
    EXPECT_EQ(q[3].y, 2.0);
}

}  // namespace
