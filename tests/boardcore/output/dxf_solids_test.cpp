// Polygons into DXF SOLIDs: the slab cases, the triangle fallback, the
// record's corner order, and random simple polygons whose SOLIDs must cover
// exactly their area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <span>

#include "output/writers/dxf_solids.h"

using namespace dova::boardcore;

namespace {

double area2(std::span<const grid_point> c) {
    double a = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const grid_point p = c[i], q = c[(i + 1) % c.size()];
        a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return a;
}

double solids_area(const std::vector<dxf_solid>& solids) {
    double a = 0;
    for (const dxf_solid& s : solids) a += std::abs(area2(s)) / 2;
    return a;
}

double cross(grid_point a, grid_point b, grid_point c) {
    return static_cast<double>(b.x - a.x) * (c.y - a.y) - static_cast<double>(b.y - a.y) * (c.x - a.x);
}

bool segments_cross(grid_point a, grid_point b, grid_point c, grid_point d) {
    const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool crosses_itself(const dxf_solid& s) {
    return segments_cross(s[0], s[1], s[2], s[3]) || segments_cross(s[1], s[2], s[3], s[0]);
}

struct slab_case {
    const char* name;
    grid_contour polygon;
    size_t solids;
};

}  // namespace

TEST(DxfSolids, SlabCases) {
    const slab_case cases[] = {
        {"rectangle", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, 1},
        {"triangle", {{0, 0}, {10, 0}, {5, 8}}, 1},
        {"mid-side point", {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {0, 5}}, 1},
        {"repeated and closing points", {{0, 0}, {0, 0}, {10, 0}, {10, 5}, {10, 5}, {0, 5}, {0, 0}}, 1},
        {"L", {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, 2},
        {"U", {{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, 3},
        {"W-shaped bottom", {{0, 0}, {10, 0}, {15, 10}, {20, 0}, {30, 0}, {30, 20}, {0, 20}}, 3},
    };
    for (const slab_case& c : cases) {
        SCOPED_TRACE(c.name);
        const dxf_solid_cut cut = dxf_polygon_solids(c.polygon);
        EXPECT_FALSE(cut.few_heights);
        EXPECT_EQ(cut.solids.size(), c.solids);
        EXPECT_DOUBLE_EQ(solids_area(cut.solids), std::abs(area2(c.polygon)) / 2);
        for (const dxf_solid& s : cut.solids) EXPECT_FALSE(crosses_itself(s));
    }
    const dxf_solid_cut triangle = dxf_polygon_solids({{0, 0}, {10, 0}, {5, 8}});
    EXPECT_EQ(triangle.solids[0][3], triangle.solids[0][2]);
}

TEST(DxfSolids, WShapedBottomIsCutTwiceInTheFirstBand) {
    const grid_contour w{{0, 0}, {10, 0}, {15, 10}, {20, 0}, {30, 0}, {30, 20}, {0, 20}};
    grid_contour slab;
    std::vector<grid_contour> above;
    ASSERT_TRUE(dxf_cut_bottom_slab(w, 0, 10, slab, above));
    EXPECT_EQ(slab, (grid_contour{{0, 0}, {10, 0}, {15, 10}, {0, 10}}));
    ASSERT_EQ(above.size(), 1u);
    grid_contour rest = above[0];
    dxf_simplify_contour(rest);
    grid_contour second;
    std::vector<grid_contour> top;
    ASSERT_TRUE(dxf_cut_bottom_slab(rest, 0, 10, second, top));
    EXPECT_EQ(second, (grid_contour{{20, 0}, {30, 0}, {30, 10}, {15, 10}}));
}

TEST(DxfSolids, CrossingsAreTruncatedTowardZero) {
    // Crossings at 10.33 and -0.33: 10 and 0, not the floor -1.
    const grid_contour q{{0, 0}, {10, 0}, {11, 3}, {-1, 3}};
    grid_contour slab;
    std::vector<grid_contour> above;
    ASSERT_TRUE(dxf_cut_bottom_slab(q, 0, 1, slab, above));
    EXPECT_EQ(slab, (grid_contour{{0, 0}, {10, 0}, {10, 1}, {0, 1}}));
    EXPECT_FALSE(dxf_cut_bottom_slab({{0, 5}, {10, 5}, {5, 9}}, 0, 5, slab, above)) << "no vertex on the low level";
}

TEST(DxfSolids, RecordCrossesTheLastTwoCorners) {
    std::string text;
    dxf_solid_record(text, {{{0, 0}, {10, 0}, {10, 5}, {0, 5}}}, "top", 1e6);
    EXPECT_EQ(text,
              "  0\r\nSOLID\r\n  8\r\ntop\r\n"
              " 10\r\n0.000000\r\n 20\r\n0.000000\r\n 30\r\n0.0000\r\n"
              " 11\r\n10.000000\r\n 21\r\n0.000000\r\n 31\r\n0.0000\r\n"
              " 12\r\n0.000000\r\n 22\r\n5.000000\r\n 32\r\n0.0000\r\n"
              " 13\r\n10.000000\r\n 23\r\n5.000000\r\n 33\r\n0.0000\r\n");
}

TEST(DxfSolids, ZigZagOnTwoHeightsBecomesTrianglesOfItsWholeArea) {
    const dxf_solid_cut cut = dxf_polygon_solids({{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}});
    EXPECT_TRUE(cut.few_heights);
    EXPECT_EQ(cut.solids.size(), 2u);
    EXPECT_DOUBLE_EQ(solids_area(cut.solids), 200.0);
}

TEST(DxfSolids, RandomSimplePolygonsAreCoveredExactly) {
    std::mt19937 rng(119);
    constexpr int32_t grid = 100;  // 1e-4 inch
    const auto on_grid = [](double v) { return static_cast<int32_t>(std::lround(v)) * grid; };
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int shape = 0; shape < 500; ++shape) {
        grid_contour poly;
        const int kind = shape % 4;
        if (kind == 0 || kind == 1) {  // convex, then star-shaped concave
            const int n = 3 + static_cast<int>(unit(rng) * 60);
            std::vector<double> angles(static_cast<size_t>(n));
            for (double& a : angles) a = unit(rng) * 2 * std::numbers::pi;
            std::sort(angles.begin(), angles.end());
            for (double a : angles) {
                const double r = kind == 0 ? 500.0 : 150.0 + unit(rng) * 350.0;
                poly.push_back({on_grid(r * std::cos(a)), on_grid(r * std::sin(a))});
            }
        } else if (kind == 2) {  // comb: teeth of random heights on a base
            const int teeth = 2 + static_cast<int>(unit(rng) * 20);
            poly.push_back({0, 0});
            poly.push_back({on_grid(teeth * 20.0), 0});
            for (int t = teeth - 1; t >= 0; --t) {
                const int32_t top = on_grid(15 + unit(rng) * 100);
                poly.push_back({on_grid(t * 20.0 + 20), top});
                poly.push_back({on_grid(t * 20.0 + 10), top});
                poly.push_back({on_grid(t * 20.0 + 10), on_grid(10)});
                poly.push_back({on_grid(t * 20.0), on_grid(10)});
            }
        } else {  // spiral band: outer edge outward, inner edge back
            const double turns = 1.5 + unit(rng) * 2, pitch = 40, width = 15 + unit(rng) * 15;
            const int steps = static_cast<int>(turns * 24);
            for (int s = 0; s <= steps; ++s) {
                const double a = s * 2 * std::numbers::pi / 24, r = 30 + pitch * a / (2 * std::numbers::pi) + width;
                poly.push_back({on_grid(r * std::cos(a)), on_grid(r * std::sin(a))});
            }
            for (int s = steps; s >= 0; --s) {
                const double a = s * 2 * std::numbers::pi / 24, r = 30 + pitch * a / (2 * std::numbers::pi);
                poly.push_back({on_grid(r * std::cos(a)), on_grid(r * std::sin(a))});
            }
        }
        // Each truncated crossing moves a side by at most one unit over its
        // band, so the slabs may miss up to the polygon's total rise.
        double rise = 0;
        for (size_t i = 0; i < poly.size(); ++i) rise += std::abs(poly[(i + 1) % poly.size()].y - poly[i].y);
        const dxf_solid_cut cut = dxf_polygon_solids(poly);
        const double want = std::abs(area2(poly)) / 2, got = solids_area(cut.solids);
        ASSERT_NEAR(got, want, rise) << "shape " << shape << " kind " << kind << " of " << poly.size() << " points";
        for (const dxf_solid& s : cut.solids) ASSERT_FALSE(crosses_itself(s)) << "shape " << shape;
    }
}
