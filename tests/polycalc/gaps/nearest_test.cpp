// Nearest points between outlines: the worked examples, and the edge sweep
// against every pair of edges on seeded random polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "gaps/nearest.h"

namespace polycalc {
namespace {

void expect_point(geo_point got, geo_point want) {
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
}

double gap(geo_point a, geo_point b) { return std::hypot(b.x - a.x, b.y - a.y); }

TEST(nearest_points, rounds_strokes_and_rectangles) {
    geo_point o1, o2;
    round_round_gap_points(o1, o2, {0, 0}, 1, {3, 0}, 1);
    expect_point(o1, {0.5, 0});
    expect_point(o2, {2.5, 0});

    // Above the middle of a stroke: the foot on the stroke's side.
    round_stroke_gap_points(o1, o2, {0, 2}, 1, {-1, 0}, {1, 0}, 0.2);
    expect_point(o1, {0, 1.5});
    expect_point(o2, {0, 0.1});
    // Beyond the stroke's end: the point on its round end.
    round_stroke_gap_points(o1, o2, {3, 0}, 1, {-1, 0}, {1, 0}, 0.2);
    expect_point(o1, {2.5, 0});
    expect_point(o2, {1.1, 0});

    // Parallel strokes of equal length: a tie takes the second end.
    stroke_stroke_gap_points(o1, o2, {0, 0}, {1, 0}, 0, {0, 1}, {1, 1}, 0);
    expect_point(o1, {1, 0});
    expect_point(o2, {1, 1});

    // A centre inside the rectangle counts as below it.
    round_rect_gap_points(o1, o2, {0.5, 0.5}, 0.2, 0, 1, 0, 1);
    expect_point(o1, {0.5, 0});
    expect_point(o2, {0.5, 0.6});
    // Beyond a corner: the corner and the circle point towards it.
    round_rect_gap_points(o1, o2, {-3, -4}, 2, 0, 1, 0, 1);
    expect_point(o1, {0, 0});
    expect_point(o2, {-3 + 0.6, -4 + 0.8});

    stroke_rect_gap_points(o1, o2, {2, 0.5}, {3, 0.5}, 0.2, 0, 1, 0, 1);
    EXPECT_NEAR(gap(o1, o2), 0.9, 1e-12);
    EXPECT_NEAR(o2.x == 1 ? o1.x : o2.x, 1.9, 1e-12);
}

TEST(nearest_points, stroke_to_polygon_puts_the_vertex_on_the_polygon_side) {
    const geo_point triangle[] = {{0, 0}, {2, 0}, {1, 1}};
    geo_point o1, o2;
    stroke_polygon_gap_points(o1, o2, {0, 2}, {2, 2}, 0.2, triangle);
    expect_point(o1, {1, 1.9});
    expect_point(o2, {1, 1});
    // A stroke end nearest: still the stroke first, the corner (2, 0) second.
    stroke_polygon_gap_points(o1, o2, {3, 0.5}, {5, 0.5}, 0.2, triangle);
    expect_point(o2, {2, 0});
    EXPECT_NEAR(gap(o1, o2), std::sqrt(1.25) - 0.1, 1e-12);
}

TEST(nearest_points, nested_polygons_measure_between_the_outlines) {
    const geo_point outer[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const geo_point inner[] = {{4, 5}, {6, 5}, {6, 8}, {4, 8}};
    geo_point o1, o2;
    polygon_polygon_gap_points(o1, o2, outer, inner);
    EXPECT_NEAR(gap(o1, o2), 2.0, 1e-12);
    EXPECT_NEAR(std::max(o1.y, o2.y), 10.0, 1e-12);
    EXPECT_NEAR(std::min(o1.y, o2.y), 8.0, 1e-12);
}

// Random star polygons apart from each other: the sweep must find the same
// gap as measuring every edge pair.
TEST(nearest_points, edge_sweep_matches_every_edge_pair) {
    std::mt19937 rng(20);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto star = [&](geo_point c, int n) {
        std::vector<geo_point> p;
        for (int k = 0; k < n; ++k) {
            const double a = 2 * M_PI * k / n, r = 0.3 + unit(rng) * 0.7;
            p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
        }
        return p;
    };
    for (int round = 0; round < 200; ++round) {
        const double angle = unit(rng) * 2 * M_PI, far = 2.05 + unit(rng) * 3;
        const auto a = star({0, 0}, 3 + static_cast<int>(rng() % 30));
        const auto b = star({far * std::cos(angle), far * std::sin(angle)}, 3 + static_cast<int>(rng() % 30));
        double best = 1e300;
        for (size_t i = 0; i < a.size(); ++i)
            for (size_t j = 0; j < b.size(); ++j) {
                geo_point q1, q2;
                stroke_stroke_gap_points(q1, q2, a[i], a[(i + 1) % a.size()], 0, b[j], b[(j + 1) % b.size()], 0);
                best = std::min(best, gap(q1, q2));
            }
        geo_point o1, o2;
        polygon_polygon_gap_points(o1, o2, a, b);
        ASSERT_NEAR(gap(o1, o2), best, 1e-12) << "round " << round;
    }
}

TEST(nearest_points, outline_crossings) {
    const geo_point a[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const geo_point b[] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    geo_point o1{-9, -9}, o2{-9, -9};
    ASSERT_TRUE(outline_crossing_points(o1, o2, a, b));
    expect_point(o1, {2, 1});
    expect_point(o2, {1, 2});

    // A vertex that only rests on an edge is no crossing; outputs untouched.
    const geo_point wedge[] = {{2, 1}, {3, 0}, {3, 2}};
    o1 = {-9, -9};
    EXPECT_FALSE(outline_crossing_points(o1, o2, a, wedge));
    expect_point(o1, {-9, -9});
}

}  // namespace
}  // namespace polycalc
