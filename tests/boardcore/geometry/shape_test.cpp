/*
 * Builds single shapes through their setters and reads the stored values back, to pin down how a
 * shape sorts, compares, copies, moves and refuses input. The setters fill an empty shape,
 * payload_as then gives typed access, and equals compares two shapes. The last three tests leave
 * the shape class for the scratch point array kept per thread, the rule that tells a plain vertex
 * from an arc, and the removal of path vertices that repeat an arc's end.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "geometry/shape.h"

using namespace dova::boardcore;

namespace {

std::vector<geo_point> square(double side) { return {{0, 0}, {side, 0}, {side, side}, {0, side}}; }

// The key is a base plus a size: the 2 by 3 rectangle gives 100 + 6, the five-point polygon 600 +
// 5, the circle 200 + its diameter 0.5. A point and an empty shape share the key 0.
TEST(ShapeSortKey, GroupsByTypeAndSize) {
    Tbase_shape rect, poly, point, empty, circle;
    rect.set_center_rect({7, 8}, 2, 3);
    const std::vector<geo_point> five{{0, 0}, {1, 0}, {2, 1}, {1, 2}, {0, 1}};
    poly.set_polygon(five.data(), 5);
    point.set_point({4, 4});
    circle.set_circle({0, 0}, 0.5);
    EXPECT_DOUBLE_EQ(rect.get_sort_key(), 106.0);
    EXPECT_DOUBLE_EQ(poly.get_sort_key(), 605.0);
    EXPECT_DOUBLE_EQ(point.get_sort_key(), 0.0);
    EXPECT_DOUBLE_EQ(empty.get_sort_key(), 0.0);
    EXPECT_DOUBLE_EQ(circle.get_sort_key(), 200.5);
}

TEST(ShapeEquals, ToleranceAndOrder) {
    struct row {
        const char* name;
        std::vector<geo_point> a, b;
        bool equal;
    };
    // Points are compared index by index, so the start and the direction of a ring count. The
    // limit itself is still equal: 1e-5 passes, 1.1e-5 does not.
    const std::vector<row> rows{
        {"within 1e-5", {{0, 0}, {1, 0}, {1, 1}}, {{1e-5, 0}, {1, 0}, {1, 1}}, true},
        {"beyond 1e-5", {{0, 0}, {1, 0}, {1, 1}}, {{1.1e-5, 0}, {1, 0}, {1, 1}}, false},
        {"same ring, other start", {{0, 0}, {1, 0}, {1, 1}}, {{1, 0}, {1, 1}, {0, 0}}, false},
        {"same ring, reversed", {{0, 0}, {1, 0}, {1, 1}}, {{1, 1}, {1, 0}, {0, 0}}, false},
        {"other count", {{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}}, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Tbase_shape a, b;
        a.set_polygon(r.a.data(), static_cast<int32_t>(r.a.size()));
        b.set_polygon(r.b.data(), static_cast<int32_t>(r.b.size()));
        EXPECT_EQ(a.equals(b), r.equal);
        EXPECT_EQ(b.equals(a), r.equal);
    }
}

TEST(ShapeEquals, PayloadPresenceAndType) {
    Tbase_shape empty1, empty2, rect, center, point;
    EXPECT_TRUE(empty1.equals(empty2));
    rect.set_rect({-1, -1.5, 1, 1.5});
    center.set_center_rect({0, 0}, 2, 3);
    EXPECT_FALSE(rect.equals(center));  // same area, other type
    EXPECT_TRUE(rect.equals(rect));
    // Exactly one payload: unequal, whichever side is empty.
    point.set_point({0, 0});
    EXPECT_FALSE(point.equals(empty1));
    EXPECT_FALSE(empty1.equals(point));
}

TEST(ShapeSetters, ArcAnglesAndRefusals) {
    Tbase_shape arc;
    // The angles go in as 90, 0 and come out as 0, 90: a single arc stores the smaller one first.
    arc.set_arc(0.1, {1, 2}, 3, 90, 0);
    const auto* a = arc.payload_as<shape_arc>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->start_angle, 0);
    EXPECT_EQ(a->end_angle, 90);

    Tbase_shape line;
    const auto pts = square(1);
    ASSERT_TRUE(line.set_polyline(pts.data(), 4, 0.2, 1, 0.3));
    const void* before = line.payload();
    // The line already holds a polyline, so both setters return false and keep the old payload;
    // the 9s would show in w or h if a refused call still wrote.
    EXPECT_FALSE(line.set_polyline(pts.data(), 2, 9, 0, 9));
    const arc_vertex v{};
    EXPECT_FALSE(line.set_arc_polyline(&v, 1, 9));
    EXPECT_EQ(line.payload(), before);
    const auto* pl = line.payload_as<shape_polyline>();
    EXPECT_EQ(pl->count, 4);
    EXPECT_EQ(pl->w, 0.2);
    EXPECT_EQ(pl->h, 0.3);
    EXPECT_EQ(pl->rect_pen, 1);
}

TEST(ShapeSetters, ArraysAreCopiedAndOwned) {
    std::vector<geo_point> pts = square(1);
    Tbase_shape poly;
    poly.set_polygon(pts.data(), 4);
    pts[0] = {9, 9};
    EXPECT_EQ(poly.payload_as<shape_polygon>()->points[0].x, 0.0);

    Tbase_shape copy(poly.clone());
    ASSERT_TRUE(copy.equals(poly));
    EXPECT_NE(copy.payload_as<shape_polygon>()->points, poly.payload_as<shape_polygon>()->points);

    Tbase_shape none;
    none.set_polygon(pts.data(), -3);  // a count below 1 makes an empty array
    EXPECT_EQ(none.payload_as<shape_polygon>()->count, 0);
    EXPECT_EQ(none.payload_as<shape_polygon>()->points, nullptr);

    // Reading poly after the move is intended: the move leaves it without a payload.
    Tbase_shape moved(std::move(poly));
    EXPECT_FALSE(poly.has_payload());
    EXPECT_EQ(moved.type(), SHAPE_POLYGON);
    moved.clear();
    EXPECT_EQ(moved.type(), SHAPE_NONE);
    EXPECT_FALSE(moved.has_payload());
}

TEST(ScratchPoints, GrowthRuleIsPerThread) {
    // A fresh thread starts without an array.
    std::thread([] {
        EXPECT_EQ(get_scratch_points(0), nullptr);
        // Capacity is the request plus 9: 5 gives 14, so a request for 14 returns the same array
        // with its contents, and 15 replaces it with one of 24.
        geo_point* five = get_scratch_points(5);
        ASSERT_NE(five, nullptr);
        EXPECT_EQ(scratch_points_capacity(), 14);
        five[13] = {1, 2};
        EXPECT_EQ(get_scratch_points(14), five);
        EXPECT_EQ(get_scratch_points(14)[13].y, 2.0);
        geo_point* fifteen = get_scratch_points(15);
        EXPECT_EQ(scratch_points_capacity(), 24);
        EXPECT_EQ(fifteen[13].y, 0.0);  // new zeroed array, nothing carried over
        geo_point* mine = fifteen;
        // The outer thread waits in join, so its array is still alive and the inner thread cannot
        // get the same address by reuse.
        std::thread([mine] { EXPECT_NE(get_scratch_points(3), mine); }).join();
    }).join();
}

TEST(ArcVertex, PlainRuleAndEnds) {
    struct row {
        const char* name;
        arc_vertex v;
        bool plain;
        geo_point start, end;
    };
    // For diameter 2 about (1, 1), angle 0 gives (2, 1) and 90 gives (1, 2). A plain vertex
    // returns its own x, y for both ends. A clockwise sweep of -90 is still an arc, so the size of
    // the sweep counts, not its sign.
    const std::vector<row> rows{
        {"arc", {0, 1, 1, 2, 0, 90}, false, {2, 1}, {1, 2}},
        {"tiny sweep", {0, 1, 1, 2, 10, 10 + 5e-11}, true, {1, 1}, {1, 1}},
        {"tiny diameter", {0, 1, 1, 5e-11, 0, 90}, true, {1, 1}, {1, 1}},
        {"clockwise", {0, 0, 0, 2, 90, 0}, false, {0, 1}, {1, 0}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(arc_vertex_is_plain(r.v), r.plain);
        EXPECT_NEAR(arc_vertex_start_point(r.v).x, r.start.x, 1e-12);
        EXPECT_NEAR(arc_vertex_start_point(r.v).y, r.start.y, 1e-12);
        EXPECT_NEAR(arc_vertex_end_point(r.v).x, r.end.x, 1e-12);
        EXPECT_NEAR(arc_vertex_end_point(r.v).y, r.end.y, 1e-12);
    }
}

TEST(ArcPath, DropJointVertices) {
    // First element an arc from (1,0) to (0,1) about the origin; the last
    // element repeats its start point, one inner element its end.
    const std::vector<arc_vertex> path{
        {0, 0, 0, 2, 0, 90}, {0, 0, 1 + 5e-7, 0, 0, 0}, {0, -1, 1, 0, 0, 0}, {0, 1, 0, 0, 0, 0}};
    {
        auto v = path;
        int32_t n = 4;
        // Lowers n to the elements kept; the vector still has four entries, and those from n on
        // are no longer part of the path. An offset of 5e-7 still counts as a repeat.
        arc_path_drop_joint_vertices(v.data(), n, true);
        ASSERT_EQ(n, 2);
        EXPECT_EQ(v[0].diameter, 2);
        EXPECT_EQ(v[1].x, -1);
    }
    {
        auto v = path;
        int32_t n = 4;
        arc_path_drop_joint_vertices(v.data(), n, false);
        ASSERT_EQ(n, 3);  // the closing neighbour is no neighbour in an open path
        EXPECT_EQ(v[2].x, 1);
    }
    {
        auto v = path;
        int32_t n = 1;
        // A lone element stays, even in a closed path.
        arc_path_drop_joint_vertices(v.data(), n, true);
        EXPECT_EQ(n, 1);
    }
}

}  // namespace
