#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "geometry/shape_list.h"
#include "laser_test_support.h"
#include "output/laser/hatch_crossings.h"
#include "output/laser/hatch_fill.h"
#include "output/polycalc_operations.h"

using namespace dova::boardcore;
using namespace laser_test;

// Hatch lines and mark fills.

namespace {

class HatchFill : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(bind_polycalc_operations(), 0); }
};

struct step_row {
    int32_t code;
    double x, y;
};

void expect_steps(const cut_path& got, const std::vector<step_row>& want, size_t from = 0) {
    ASSERT_GE(got.size(), from + want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(from + i));
        EXPECT_EQ(got[from + i].code, want[i].code);
        EXPECT_NEAR(got[from + i].x, want[i].x, 1e-12);
        EXPECT_NEAR(got[from + i].y, want[i].y, 1e-12);
    }
}

TEST_F(HatchFill, UnitSquareHatchedBothWaysThenOutlined) {
    cut_path path;
    ASSERT_TRUE(append_hatch_fill(rect({0, 0, 1, 1}), path, 0.4));
    // Every second line runs back; then the square grown by 0.6 (0.3 a side).
    expect_steps(path, {{CUT_MOVE, 0, 0.1},  {CUT_LINE, 1, 0.1},   {CUT_MOVE, 1, 0.5},   {CUT_LINE, 0, 0.5},
                        {CUT_MOVE, 0, 0.9},  {CUT_LINE, 1, 0.9},   {CUT_MOVE, 0.1, 0},   {CUT_LINE, 0.1, 1},
                        {CUT_MOVE, 0.5, 1},  {CUT_LINE, 0.5, 0},   {CUT_MOVE, 0.9, 0},   {CUT_LINE, 0.9, 1},
                        {CUT_MOVE, -0.3, -0.3}, {CUT_LINE, -0.3, 1.3}, {CUT_LINE, 1.3, 1.3}, {CUT_LINE, 1.3, -0.3},
                        {CUT_LINE, -0.3, -0.3}});
    EXPECT_EQ(path.size(), 17u);
}

TEST(HatchCrossings, VerticesOddCountsAndLevelEdges) {
    const std::vector<geo_point> diamond{{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    struct row {
        std::string name;
        std::vector<geo_point> contour;
        double v;
        bool horizontal;
        std::vector<double> want;
    };
    const std::vector<row> rows = {
        {"horizontal through two side vertices, each once", diamond, 0, true, {-1, 1}},
        {"horizontal through the apex: once", diamond, 1, true, {0}},
        {"vertical through top and bottom vertices: none", diamond, 0, false, {}},
        {"vertical between vertices", diamond, 0.5, false, {-0.5, 0.5}},
        {"horizontal along a level edge: both its ends", {{0, 0}, {2, 0}, {1, 1}}, 0, true, {0, 2}},
        {"horizontal near a level edge, within 1e-5", {{0, 0}, {2, 0}, {1, 1}}, 5e-6, true, {0, 2}},
        {"vertical along an upright edge", {{0, 0}, {0, 2}, {1, 1}}, 0, false, {0, 2}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<double> got{42};
        polygon_line_crossings(r.contour, r.v, r.horizontal, got);
        ASSERT_EQ(got.size(), r.want.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], r.want[i], 1e-12);
    }
}

TEST_F(HatchFill, OddCrossingDropsTheLastOne) {
    // An M: the line y = 1 meets the left side, the valley vertex and the
    // right side; the pair (0, 2) is cut and 4 dropped. The vertical line
    // x = 1 passes exactly through a vertex at the top, so it meets only the
    // bottom edge and is dropped whole.
    const std::vector<geo_point> m{{0, 0}, {4, 0}, {4, 2}, {3, 2}, {2, 1}, {1, 2}, {0, 2}};
    cut_path path;
    ASSERT_TRUE(polygon_hatch_steps(m, path, 4.0));
    expect_steps(path, {{CUT_MOVE, 0, 1}, {CUT_LINE, 2, 1}});
    EXPECT_EQ(path.size(), 2u);
}

// The hatch as a plain loop over every line and every edge, for comparison
// with the fill, which looks at each edge only near its own lines.
cut_path plain_hatch(const std::vector<point_contour>& contours, double g) {
    cut_path path;
    const point_contour& first = contours.front();
    double x1 = first[0].x, y1 = first[0].y, x2 = x1, y2 = y1;
    for (const geo_point& p : first) {
        x1 = std::min(x1, p.x), y1 = std::min(y1, p.y), x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
    }
    std::vector<double> c;
    for (const bool horizontal : {true, false}) {
        const double from = horizontal ? y1 : x1, to = horizontal ? y2 : x2;
        for (int i = 0; from + g / 4 + i * g < to; ++i) {
            const double v = from + g / 4 + i * g;
            contours_line_crossings(contours, v, horizontal, c);
            if (i % 2 == 1) std::reverse(c.begin(), c.end());
            for (size_t k = 0; k + 1 < c.size(); k += 2) {
                path.push_back({horizontal ? c[k] : v, horizontal ? v : c[k], CUT_MOVE});
                path.push_back({horizontal ? c[k + 1] : v, horizontal ? v : c[k + 1], CUT_LINE});
            }
        }
    }
    return path;
}

TEST(HatchLines, FillAgreesWithThePlainLoopOverEveryEdge) {
    // Random star contours with holes; half of them on a grid that puts
    // vertices exactly on hatch lines.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> radius(0.3, 1.0), unit(0, 1);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const bool on_grid = round % 2 == 0;
        const double g = 0.05;
        std::vector<point_contour> contours;
        for (int c = 0; c < 3; ++c) {
            const int n = 5 + static_cast<int>(unit(rng) * 60);
            const double scale = c == 0 ? 1.0 : 0.2, cx = c == 0 ? 0 : 0.4 * (c - 1.5), cy = 0.1;
            point_contour contour;
            for (int i = 0; i < n; ++i) {
                const double t = 2 * M_PI * i / n, r = scale * radius(rng);
                geo_point p{cx + r * std::cos(t), cy + r * std::sin(t)};
                if (on_grid) p = {std::round(p.x / (g / 4)) * (g / 4), std::round(p.y / (g / 4)) * (g / 4)};
                contour.push_back(p);
            }
            contours.push_back(contour);
        }
        cut_path path;
        ASSERT_TRUE(contours_hatch_steps(contours, path, g));
        const cut_path want = plain_hatch(contours, g);
        ASSERT_EQ(path.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            ASSERT_EQ(path[i].code, want[i].code) << i;
            ASSERT_EQ(path[i].x, want[i].x) << i;
            ASSERT_EQ(path[i].y, want[i].y) << i;
        }
    }
}

// A ring: the outer circle (diameter 2) and a hole (diameter 1) about the
// origin, as a merged outline gives them.
Tbase_shapeEx ring() {
    Tbase_shapeEx outline;
    outline.set_current_tag(1);
    outline.add_circle({0, 0}, 2);
    outline.set_current_tag(-1);
    outline.add_circle({0, 0}, 1);
    return outline;
}

// Radii of the circles the path traces (the centre steps of its arcs).
std::vector<double> arc_radii(const cut_path& path) {
    std::vector<double> out;
    for (size_t i = 0; i + 1 < path.size(); ++i)
        if (path[i].code == CUT_ARC_END) out.push_back(distance({path[i].x, path[i].y}, {path[i + 1].x, path[i + 1].y}));
    return out;
}

TEST_F(HatchFill, RingOutlinedOutsideAndInsideThenHatchedAcrossTheRingOnly) {
    const double g = 0.1;
    cut_path path;
    ASSERT_TRUE(mark_region_steps(ring(), path, g, mark_fill_hatch));
    // Outlines first: the outer circle 0.75 g outside, the hole 0.75 g inside.
    const std::vector<double> radii = arc_radii(path);
    ASSERT_EQ(radii.size(), 4u);
    EXPECT_NEAR(radii[0], 1 + 0.75 * g, 1e-12);
    EXPECT_NEAR(radii[1], 1 + 0.75 * g, 1e-12);
    EXPECT_NEAR(radii[2], 0.5 - 0.75 * g, 1e-12);
    EXPECT_NEAR(radii[3], 0.5 - 0.75 * g, 1e-12);
    // Then hatch spans, each inside the ring from end to end.
    size_t spans = 0, across_hole_lines = 0;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        if (path[i].code != CUT_MOVE || path[i + 1].code != CUT_LINE) continue;
        const geo_point a{path[i].x, path[i].y}, b{path[i + 1].x, path[i + 1].y};
        ++spans;
        for (const double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            const double r = distance({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}, {0, 0});
            EXPECT_GT(r, 0.5 - 1e-4);
            EXPECT_LT(r, 1 + 1e-4);
        }
        if (std::fabs(a.y) < 0.4 && a.y == b.y && a.x < 0 && b.x < 0) ++across_hole_lines;
    }
    EXPECT_GT(spans, 20u);
    EXPECT_GT(across_hole_lines, 0u);  // the lines through the hole stop at it
}

TEST_F(HatchFill, ConcentricFillIgnoresTheHole) {
    const double g = 0.1;
    cut_path path;
    ASSERT_TRUE(mark_region_steps(ring(), path, g, mark_fill_concentric));
    const std::vector<double> radii = arc_radii(path);
    ASSERT_FALSE(radii.empty());
    EXPECT_NEAR(radii.front(), 1 + 0.75 * g, 1e-12);
    // Rings run on into the hole's area.
    EXPECT_LT(*std::min_element(radii.begin(), radii.end()), 0.5 - g);
}

TEST_F(HatchFill, OtherFillTypesAndEmptyRegions) {
    cut_path path;
    EXPECT_TRUE(mark_region_steps(ring(), path, 0.1, 2));
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(mark_region_steps(Tbase_shapeEx{}, path, 0.1, mark_fill_hatch));
    EXPECT_TRUE(path.empty());
}

// Runs f on a thread of its own; a call that has not ended after the time
// given ends the test program, since the thread cannot be stopped.
void finishes_within(std::chrono::seconds limit, const std::function<void()>& f) {
    std::packaged_task<void()> task(f);
    std::future<void> done = task.get_future();
    std::thread(std::move(task)).detach();
    if (done.wait_for(limit) != std::future_status::ready) {
        std::fprintf(stderr, "a refused spacing was followed: the fill did not end\n");
        std::abort();
    }
    done.get();
}

TEST_F(HatchFill, RefusedSpacingsReturnFalseAtOnce) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<geo_point> square{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const std::vector<geo_point> vast{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
    struct row {
        std::string name;
        double g;
        const std::vector<geo_point>* contour;
    };
    const std::vector<row> rows = {
        {"zero", 0.0, &square},          {"negative", -1.0, &square},
        {"not a number", nan, &square},  {"below the smallest spacing", 1e-9, &square},
        {"infinite", std::numeric_limits<double>::infinity(), &square},
        {"too many lines for the area", 1e-5, &vast},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        finishes_within(std::chrono::seconds(20), [&] {
            const std::vector<point_contour> contours{*r.contour};
            Tbase_shapeEx region;
            region.add_polygon(r.contour->data(), static_cast<int32_t>(r.contour->size()));
            cut_path path;
            EXPECT_FALSE(polygon_hatch_steps(*r.contour, path, r.g));
            EXPECT_FALSE(contours_hatch_steps(contours, path, r.g));
            EXPECT_FALSE(append_hatch_fill(region.at(0), path, r.g));
            EXPECT_FALSE(mark_region_steps(region, path, r.g, mark_fill_hatch));
            EXPECT_FALSE(mark_region_steps(region, path, r.g, mark_fill_concentric));
            EXPECT_TRUE(path.empty());
        });
    }
}

}  // namespace
