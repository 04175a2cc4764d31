#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/hull.h"

using namespace dova::boardcore;

namespace {

using pts = std::vector<geo_point>;

pts hull_of(pts in) {
    pts out(in.size());
    out.resize(static_cast<size_t>(convex_hull(static_cast<int32_t>(in.size()), in.data(), out.data())));
    return out;
}

void expect_points(const pts& got, const pts& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].x, want[i].x) << i;
        EXPECT_DOUBLE_EQ(got[i].y, want[i].y) << i;
    }
}

pts turned_square(double side, double angle_deg, geo_point centre) {
    const double a = angle_deg * std::numbers::pi / 180.0;
    pts out;
    for (const geo_point c : pts{{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}) {
        const double x = c.x * side, y = c.y * side;
        out.push_back({centre.x + x * std::cos(a) - y * std::sin(a), centre.y + x * std::sin(a) + y * std::cos(a)});
    }
    return out;
}

TEST(Hull, ClockwiseFromTheLowestPoint) {
    struct row {
        std::string name;
        pts in, want;
    } rows[] = {
        {"interior point dropped", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
        {"edge point kept last", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}}, {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {1, 0}}},
        {"duplicates removed first", {{1, 1}, {0, 0}, {1, 1}, {2, 0}, {0, 0}, {1, 3}}, {{0, 0}, {1, 3}, {2, 0}}},
        {"two distinct points as they are", {{3, 1}, {1, 2}, {3, 1}}, {{3, 1}, {1, 2}}},
        {"one point", {{5, 5}}, {{5, 5}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        expect_points(hull_of(r.in), r.want);
    }
}

TEST(Hull, FlagsMarkHullPointsAndOneOfEqualPoints) {
    const pts in{{0, 0}, {1, 0}, {1, 1}, {0.5, 0.5}, {0, 1}, {1, 1}};
    std::vector<int32_t> flags(in.size(), 7);
    EXPECT_EQ(mark_convex_hull_points(static_cast<int32_t>(in.size()), in.data(), flags.data()), 1);
    EXPECT_EQ(flags[0] + flags[1] + flags[4], 3);
    EXPECT_EQ(flags[3], 0);
    EXPECT_EQ(flags[2] + flags[5], 1);
}

TEST(Hull, OrientationAreaAndCentroid) {
    const pts ccw_triangle{{0, 0}, {1, 0}, {0, 1}};
    const pts cw_triangle{{0, 0}, {0, 1}, {1, 0}};
    const pts two{{0, 0}, {1, 1}};
    EXPECT_TRUE(polygon_is_ccw(3, ccw_triangle.data()));
    EXPECT_FALSE(polygon_is_ccw(3, cw_triangle.data()));
    EXPECT_TRUE(polygon_is_ccw(2, two.data()));

    const pts ccw_square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const pts cw_square{{0, 0}, {0, 2}, {2, 2}, {2, 0}};
    EXPECT_DOUBLE_EQ(polygon_area(4, ccw_square.data()), 4.0);
    EXPECT_DOUBLE_EQ(polygon_area(4, cw_square.data()), 4.0);

    // An L of a 2x2 square with its upper right 1x1 quarter cut away.
    const pts l_shape{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    const geo_point c = polygon_centroid(6, l_shape.data());
    EXPECT_NEAR(c.x, 5.0 / 6.0, 1e-12);
    EXPECT_NEAR(c.y, 5.0 / 6.0, 1e-12);
    EXPECT_DOUBLE_EQ(polygon_area(6, l_shape.data()), 3.0);
    const pts flat{{0, 0}, {1, 0}, {2, 0}};
    const geo_point z = polygon_centroid(3, flat.data());
    EXPECT_EQ(z.x, 0.0);
    EXPECT_EQ(z.y, 0.0);
}

TEST(Hull, MinimumAreaRectangle) {
    // A unit square turned by 30 degrees: its own sides, the normal of one of
    // its edges as angle.
    const pts sq = turned_square(1.0, 30.0, {3, -2});
    const enclosing_rect r = min_area_rect(sq.data(), 4);
    EXPECT_NEAR(r.w, 1.0, 1e-9);
    EXPECT_NEAR(r.h, 1.0, 1e-9);
    EXPECT_NEAR(r.centre.x, 3.0, 1e-9);
    EXPECT_NEAR(r.centre.y, -2.0, 1e-9);
    EXPECT_TRUE(std::fabs(r.angle - 30.0) < 1e-9 || std::fabs(r.angle + 60.0) < 1e-9) << r.angle;

    // Axis-parallel 2 by 1: equal areas replace the box, the last edge
    // (upright) decides. The point form searches the hull, whose last edge is
    // the bottom one (90), and turns that by 90.
    const pts box{{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    const enclosing_rect b = min_area_rect(box.data(), 4);
    EXPECT_DOUBLE_EQ(b.w, 1.0);
    EXPECT_DOUBLE_EQ(b.h, 2.0);
    EXPECT_DOUBLE_EQ(b.angle, 0.0);
    const enclosing_rect pb = points_min_area_rect(box.data(), 4);
    EXPECT_DOUBLE_EQ(pb.angle, 180.0);
    EXPECT_DOUBLE_EQ(pb.centre.x, 1.0);
    EXPECT_DOUBLE_EQ(pb.centre.y, 0.5);

    // Many points inside a turned rectangle do not change it; the caller's
    // points are left as they were.
    pts cloud = turned_square(2.0, 10.0, {0, 0});
    for (int i = 0; i < 20; ++i) cloud.push_back({0.03 * i - 0.3, 0.02 * i - 0.2});
    const pts before = cloud;
    const enclosing_rect c = points_min_area_rect(cloud.data(), static_cast<int32_t>(cloud.size()));
    EXPECT_NEAR(c.w * c.h, 4.0, 1e-9);
    expect_points(cloud, before);

    const enclosing_rect none = points_min_area_rect(nullptr, 0);
    EXPECT_EQ(none.w + none.h + none.angle + none.centre.x + none.centre.y, 0.0);
}

// Coordinates rounded to a micro-inch, as files store them.
pts rounded(pts p) {
    for (geo_point& q : p) q = {std::round(q.x * 1e6) / 1e6, std::round(q.y * 1e6) / 1e6};
    return p;
}

pts turned_rect(double w, double h, double angle_deg, geo_point centre) {
    pts p = turned_square(1.0, angle_deg, {0, 0});
    const double a = angle_deg * std::numbers::pi / 180.0;
    for (geo_point& q : p) {
        // Back to the square's frame, stretched, and turned again.
        const double x = (q.x * std::cos(a) + q.y * std::sin(a)) * w, y = (-q.x * std::sin(a) + q.y * std::cos(a)) * h;
        q = {centre.x + x * std::cos(a) - y * std::sin(a), centre.y + x * std::sin(a) + y * std::cos(a)};
    }
    return p;
}

TEST(Hull, RectangleTest) {
    pts big_moved = rounded(turned_rect(10, 8, 30, {3.3, 4.7}));
    big_moved[2].x += 0.001;
    const struct row {
        std::string name;
        pts points;
        bool rectangle;
    } rows[] = {
        {"exact, first point repeated", {{0, 0}, {0, 1}, {2, 1}, {2, 0}, {0, 0}}, true},
        {"turned square", turned_square(1.0, 30.0, {1, 1}), true},
        {"10 x 8 turned, rounded to 1e-6", rounded(turned_rect(10, 8, 30, {3.3, 4.7})), true},
        {"40 x 30 turned, rounded to 1e-6", rounded(turned_rect(40, 30, 17, {-12.1, 8.9})), true},
        {"small pad turned, rounded to 1e-6", rounded(turned_rect(0.02, 0.01, 30, {1.1, 2.3})), true},
        {"corner moved by 0.001", {{0, 0}, {1, 0}, {1.001, 1}, {0, 1}}, false},
        {"10 x 8 with a corner moved by 0.001", big_moved, false},
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(polygon_is_rectangle(r.points.data(), static_cast<int32_t>(r.points.size())), r.rectangle);
    }
}

}  // namespace
