// Arc flattening at picture resolution and point rotation.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "pixel_arcs.h"

using namespace dova::paint;

namespace {

// The angle in degrees of p as seen from the arc's centre. atan2 limits it to -180 to 180, so it
// suits the quarter arcs used here but not sweeps beyond half a turn.
double angle_of(const geo_point& p, const arc_vertex& a) {
    return std::atan2(p.y - a.y, p.x - a.x) * 180 / std::numbers::pi;
}

std::vector<double> angles(const std::vector<geo_point>& pts, int n, const arc_vertex& a) {
    std::vector<double> out;
    // Rounding to a thousandth of a degree lets the result be compared with whole degrees by plain
    // equality.
    for (int i = 0; i < n; ++i) out.push_back(std::round(angle_of(pts[i], a) * 1000) / 1000);
    return out;
}

}  // namespace

TEST(PixelArcs, CentreLineStartsOneGridStepPastTheStart) {
    const arc_vertex a{0, 1, 2, 0.02, 0, 90};
    // The flattening functions write into the caller's buffer, so it is sized to their bound up
    // front.
    std::vector<geo_point> pts(max_arc_points);
    const int n = arc_centre_points(a, pts.data(), 0.001);
    std::vector<double> want{0};
    // The step is 5 degrees, yet the second point is 10 and not 5. Near the other end 85 and 90
    // are both present.
    for (int g = 10; g < 90; g += 5) want.push_back(g);
    want.push_back(90);
    EXPECT_EQ(angles(pts, n, a), want);

    // Clockwise from a positive start on the grid, the base is the start
    // itself, so the first chord spans one step: 90, 85, ..., 5, 0.
    const arc_vertex cw{0, 0, 0, 0.02, 90, 0};
    const int m = arc_centre_points(cw, pts.data(), 0.001);
    // 90 degrees in steps of 5 is 18 chords, hence 19 points.
    EXPECT_EQ(m, 19);
    EXPECT_NEAR(angle_of(pts[1], cw), 85, 1e-9);
}

TEST(PixelArcs, FewPointsForDegenerateAndSubPixelArcs) {
    std::vector<geo_point> pts(max_arc_points);
    struct row {
        const char* name;
        arc_vertex a;
        double pixel;
        int centre_points;
        int pixel_points;
    } rows[] = {
        {"no sweep", {0, 0, 0, 1, 30, 30}, 0.001, 1, 1},
        {"no diameter", {0, 3, 4, 0, 0, 90}, 0.001, 1, 1},
        {"radius below a pixel", {0, 0, 0, 0.01, 0, 90}, 0.1, 1, 2},
        {"pixel diameter 2", {0, 0, 0, 0.02, 0, 90}, 0.01, 18, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(arc_centre_points(r.a, pts.data(), r.pixel), r.centre_points);
        EXPECT_EQ(arc_vertex_pixel_points(r.pixel, r.a, pts.data(), r.pixel), r.pixel_points);
    }
    // A zero-diameter element is its own point.
    arc_centre_points({0, 3, 4, 0, 0, 90}, pts.data(), 0.001);
    EXPECT_EQ(pts[0].x, 3);
    EXPECT_EQ(pts[0].y, 4);
}

TEST(PixelArcs, BoundedCounts) {
    std::vector<geo_point> pts(max_arc_points);
    // A huge full circle takes the finest step and stops at the bound.
    const arc_vertex big{0, 0, 0, 1000, 0, 360};
    EXPECT_LE(arc_centre_points(big, pts.data(), 1e-6), max_arc_points);
    EXPECT_LE(arc_vertex_pixel_points(1e-6, big, pts.data(), 1e-6), max_arc_points);
    // A step of 0.01 degrees would ask for 36000 chords, so the cap has to take effect.
    EXPECT_LE(arc_points_by_step(big, pts.data(), 0.01), max_step_points);
    // 5-degree steps over a full turn: start, 5 .. 355, end.
    EXPECT_EQ(arc_points_by_step({0, 0, 0, 1, 0, 360}, pts.data(), 5), 73);

    std::vector<arc_vertex> path{{0, 0, 0, 0, 0, 0}, {0, 1, 0, 2, -90, 90}, {0, 0, 1, 0, 0, 0}};
    // Room for the full bound for each of the three elements.
    std::vector<geo_point> out(3 * max_arc_points);
    const int n = arc_path_pixel_points(0.01, path.data(), 3, out.data());
    // More points than the path has elements shows that the arc was really flattened. The last
    // output point must still be the final vertex (0, 1).
    EXPECT_GT(n, 4);
    EXPECT_EQ(out[n - 1].x, 0);
    EXPECT_EQ(out[n - 1].y, 1);
    std::vector<geo_point> grown;
    // The vector overload sizes its output itself and must agree with the buffer version.
    arc_path_pixel_points(0.01, path.data(), 3, grown);
    ASSERT_EQ(grown.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(grown[n / 2].x, out[n / 2].x);
}

TEST(PointRotation, TurnsCounterClockwiseAboutTheOrigin) {
    geo_point p[2] = {{1, 0}, {0, 2}};
    // A count of 0 must touch nothing.
    rotate_point_array(p, 0, 90);
    EXPECT_EQ(p[0].x, 1);
    rotate_point_array(p, 2, 90);
    // The cosine of 90 degrees is not exactly 0 in floating point, hence the tolerance.
    EXPECT_NEAR(p[0].x, 0, 1e-12);
    EXPECT_NEAR(p[0].y, 1, 1e-12);
    EXPECT_NEAR(p[1].x, -2, 1e-12);
    EXPECT_NEAR(p[1].y, 0, 1e-12);
}
