/*
 * Checks the plane-geometry helpers against values worked out by hand: point in polygon,
 * point-to-segment distance, segment crossing, sampled line outlines, angles and bounding boxes.
 * Point in polygon is also compared with a separate winding-number count on random points. Some
 * checks lean on others: point_segment_dist filters the random points and later measures the line
 * outlines, so a fault in it can surface in those tests too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "list/primitives.h"
#include "test_shapes.h"

namespace polycalc {
namespace {

using test::square;

TEST(point_in_polygon, outline_counts_as_inside_box_border_does_not) {
    // An L: the notch corner (1, 1) lies on the box border region but outside.
    const std::vector<geo_point> ell{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    struct row {
        const char* name;
        geo_point p;
        int inside;
    } rows[] = {
        {"vertex", {2, 0}, 1},
        {"on edge", {1.5, 1}, 1},
        {"reflex vertex", {1, 1}, 1},
        {"interior", {0.5, 0.5}, 1},
        {"notch on box border", {2, 2}, 0},
        {"notch inside box", {1.5, 1.5}, 0},
        {"left of box", {-0.1, 0.5}, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(calc_point_in_polygon(r.p, ell), r.inside);
    }
}

TEST(point_in_polygon, point_a_hair_inside_a_large_polygon_is_inside) {
    // The two probes sit 1e-7 either side of the right edge at x = 100, so a tolerance for "on the
    // outline" that grew with the size of the polygon would fail one of them.
    const auto big = square(0, 0, 100);
    EXPECT_EQ(calc_point_in_polygon({100 - 1e-7, 50}, big), 1);
    EXPECT_EQ(calc_point_in_polygon({100 + 1e-7, 50}, big), 0);
    // An empty outline contains nothing and must not be read as having a first point.
    EXPECT_EQ(calc_point_in_polygon({1, 1}, std::vector<geo_point>{}), 0);
}

// Reference: the winding number of a star with many collinear and grazing
// situations (vertices on grid lines the random rays may hit).
TEST(point_in_polygon, agrees_with_winding_number_on_random_points) {
    std::vector<geo_point> star;
    for (int k = 0; k < 20; ++k) {
        // Twenty vertices stand 18 degrees apart with radii alternating between 0.4 and 1.0.
        // Rounding to 0.001 lets them share coordinates with the probe points, which lie on a
        // 0.005 grid.
        const double r = (k % 2) ? 1.0 : 0.4;
        const double a = k * 3.141592653589793 / 10;
        star.push_back({std::round(r * std::cos(a) * 1000) / 1000, std::round(r * std::sin(a) * 1000) / 1000});
    }
    auto winding = [&](geo_point p) {
        int wn = 0;
        for (size_t i = 0; i < star.size(); ++i) {
            const geo_point v = star[i], w = star[(i + 1) % star.size()];
            // Positive when p lies to the left of the edge from v to w.
            const double c = (w.x - v.x) * (p.y - v.y) - (w.y - v.y) * (p.x - v.x);
            // The ranges are half-open in y, so a vertex level with p is counted for one of its
            // two edges and not twice.
            if (v.y <= p.y && w.y > p.y && c > 0) ++wn;
            if (v.y > p.y && w.y <= p.y && c < 0) --wn;
        }
        return wn != 0 ? 1 : 0;
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1.1, 1.1);
    for (int i = 0; i < 5000; ++i) {
        const geo_point p{std::round(u(rng) * 200) / 200, std::round(u(rng) * 200) / 200};
        const bool on_outline = [&] {
            for (size_t k = 0; k < star.size(); ++k)
                if (point_segment_dist(p, star[k], star[(k + 1) % star.size()]) < 1e-12) return true;
            return false;
        }();
        // calc_point_in_polygon counts the outline as inside, while the half-open winding count
        // takes only part of it, so the two may differ there.
        if (on_outline) continue;
        ASSERT_EQ(calc_point_in_polygon(p, star), winding(p)) << "{" << p.x << ", " << p.y << "}";
    }
}

TEST(point_segment_dist, cases) {
    struct row {
        const char* name;
        geo_point p, a, b;
        double expect;
    } rows[] = {
        {"perpendicular foot", {1, 1}, {0, 0}, {2, 0}, 1.0},
        {"beyond b", {3, 0}, {0, 0}, {2, 0}, 1.0},
        {"before a", {-1, 1}, {0, 0}, {2, 0}, std::sqrt(2.0)},
        {"segment shorter than 1e-7 uses a", {0, 1}, {0, 0}, {5e-8, 0}, 1.0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(point_segment_dist(r.p, r.a, r.b), r.expect, 1e-12);
    }
}

TEST(segments_cross, proper_crossings_collinear_overlaps_and_touching_ends) {
    EXPECT_TRUE(segments_cross({0, 0}, {2, 2}, {0, 2}, {2, 0}));
    EXPECT_TRUE(segments_cross({0, 0}, {2, 0}, {1, 0}, {3, 0}));   // collinear overlap
    EXPECT_FALSE(segments_cross({0, 0}, {1, 0}, {2, 0}, {3, 0}));  // collinear apart
    // Touching is not crossing. A caller that needs contact must also measure the distances from
    // the end points.
    EXPECT_FALSE(segments_cross({0, 0}, {2, 0}, {1, 0}, {1, 1}));  // T: end on the other
}

TEST(outline_points, line_caps_follow_the_circle_grid) {
    geo_point out[line_outline_max];
    // The counts fit a grid of 5 degrees. A level line has both cap ends on the grid, 37 points
    // per cap. Turned by 1 degree, each cap has 36 grid points and two ends off the grid, giving
    // 76. A line of no length is a full circle of 72.
    EXPECT_EQ(line_outline_points(out, 0, 0, 1, 0, 0.2), 74);
    const double a = 1.0 * 3.141592653589793 / 180;
    EXPECT_EQ(line_outline_points(out, 0, 0, std::cos(a), std::sin(a), 0.2), 76);
    EXPECT_EQ(line_outline_points(out, 1, 1, 1, 1, 0.2), 72);
    // Every outline point lies on the band's border and the loop runs
    // counter-clockwise (positive signed area).
    const int n = line_outline_points(out, 0, 0, 3, 1, 0.5);
    double area2 = 0;
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(point_segment_dist(out[i], {0, 0}, {3, 1}), 0.25, 1e-12) << i;
        // Shoelace sum, which gives twice the signed area.
        area2 += out[i].x * out[(i + 1) % n].y - out[(i + 1) % n].x * out[i].y;
    }
    EXPECT_GT(area2, 0);
}

TEST(vector_angle_deg, all_quadrants_and_axes) {
    struct row {
        geo_point to;
        double deg;
    } rows[] = {{{1, 1}, 45}, {{-1, 1}, 135}, {{-1, -1}, 225}, {{1, -1}, 315},
                {{0, -1}, 270}, {{0, 1}, 90}, {{-1, 0}, 180}, {{1, 0}, 0}};
    for (const auto& r : rows) EXPECT_NEAR(vector_angle_deg({0, 0}, r.to), r.deg, 1e-9) << r.to.x << "," << r.to.y;
}

TEST(points_box, empty_and_45_degree_boxes) {
    const calc_box e = calc_points_box({});
    EXPECT_TRUE(e.is_empty());
    // An empty box is inverted, starting at 1e9, so that the first point added would replace its
    // limits.
    EXPECT_EQ(e.xmin, 1e9);
    const std::vector<geo_point> diamond{{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    // Measured along axes turned by 45 degrees, the diamond is an upright square whose half side
    // is sqrt(0.5).
    const calc_box b = calc_points_box45(diamond);
    EXPECT_NEAR(b.xmin, -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(b.ymax, std::sqrt(0.5), 1e-12);
}

}  // namespace
}  // namespace polycalc
