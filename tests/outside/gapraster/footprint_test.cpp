/*
 * Checks the cells a footprint reports against geometry worked out here. Shapes are added, the
 * footprint is finished, its rows are read back as a set of (x, y) cells, and points known to lie
 * in a shape must fall in that set. Dense sampling shows only that no cell is missing; surplus
 * cells are caught by the exact counts of the clipping and dilation tests and by two spot checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "footprint.h"

namespace gapraster {
namespace {

using cell_set = std::set<std::pair<int, int>>;

// Finishes f itself, so a caller adds its shapes first. Spans include both ends: x0 = 3 and x1 = 5
// give three cells.
cell_set cells_of(footprint& f) {
    f.finish();
    cell_set out;
    for (int32_t y : f.touched_rows())
        for (const auto& s : f.row(y))
            for (int32_t x = s.x0; x <= s.x1; ++x) out.insert({x, y});
    return out;
}

// The cell holding a point (both cells when it lies on a border).
void expect_covered(const cell_set& cells, double x, double y, const char* what) {
    // Cells are centred on whole numbers: 2.4 rounds to cell 2, 2.5 to cell 3.
    const int cx = static_cast<int>(std::floor(x + 0.5)), cy = static_cast<int>(std::floor(y + 0.5));
    EXPECT_TRUE(cells.count({cx, cy})) << what << " point (" << x << ", " << y << ") cell " << cx << "," << cy;
}

double cross(double ox, double oy, double ax, double ay, double bx, double by) {
    return (ax - ox) * (by - oy) - (ay - oy) * (bx - ox);
}

// Winding number: an upward edge with the point on its left adds one, a downward edge with the
// point on its right takes one off. Testing for nonzero keeps the doubly wound parts of
// self-crossing polygons inside. The half-open test in y counts a shared corner once and skips
// level edges.
bool in_polygon(const std::vector<double>& p, double x, double y) {
    int wn = 0;
    const size_t n = p.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const double vx = p[2 * i], vy = p[2 * i + 1], wx = p[2 * j], wy = p[2 * j + 1];
        if (vy <= y) {
            if (wy > y && cross(vx, vy, wx, wy, x, y) > 0) ++wn;
        } else if (wy <= y && cross(vx, vy, wx, wy, x, y) < 0) {
            --wn;
        }
    }
    return wn != 0;
}

// Sample each shape densely: every sample's cell must be covered.
TEST(footprint, covers_every_cell_the_shape_meets) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(2, 37);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        footprint f(40, 40);
        std::vector<double> poly;
        for (int k = 0; k < 7; ++k) {  // random, often self-crossing
            poly.push_back(coord(rng));
            poly.push_back(coord(rng));
        }
        f.add_polygon(poly);
        const cell_set cells = cells_of(f);
        for (double y = 0; y <= 40; y += 0.125)
            for (double x = 0; x <= 40; x += 0.125)
                if (in_polygon(poly, x, y)) expect_covered(cells, x, y, "polygon");
        for (size_t i = 0; i < poly.size(); i += 2) {  // the outline itself
            const size_t j = (i + 2) % poly.size();
            for (double t = 0; t <= 1; t += 1.0 / 256)
                expect_covered(cells, poly[i] + t * (poly[j] - poly[i]), poly[i + 1] + t * (poly[j + 1] - poly[i + 1]),
                               "outline");
        }
        // Ends at the first bad polygon, which may already have logged thousands of samples.
        if (HasFailure()) return;
    }
}

TEST(footprint, discs_bands_and_rects) {
    footprint f(60, 60);
    f.add_disc(20, 20, 7);
    f.add_band(5, 40, 50, 52, 6, true);
    f.add_rect(40, 3, 45, 10);
    const cell_set cells = cells_of(f);
    for (double y = 0; y < 60; y += 0.1) {
        for (double x = 0; x < 60; x += 0.1) {
            if (std::hypot(x - 20, y - 20) <= 7) expect_covered(cells, x, y, "disc");
            // Position of the nearest point on the centre line, whose direction is (45, 12);
            // clamping it to 0..1 gives the round ends.
            const double t = std::clamp(((x - 5) * 45 + (y - 40) * 12) / (45.0 * 45 + 12 * 12), 0.0, 1.0);
            if (std::hypot(x - 5 - 45 * t, y - 40 - 12 * t) <= 3) expect_covered(cells, x, y, "band");
            if (x >= 40 && x <= 45 && y >= 3 && y <= 10) expect_covered(cells, x, y, "rect");
        }
    }
    // Nothing far from the shapes.
    EXPECT_FALSE(cells.count({2, 2}));
    // At x = 35 the band's centre line is at y = 48, the disc ends at x = 27 and the rectangle
    // starts at x = 40.
    EXPECT_FALSE(cells.count({35, 20}));
}

TEST(footprint, shapes_beyond_the_grid_are_clipped) {
    footprint f(10, 10);
    f.add_disc(-1e9, 5, 3);
    f.add_polygon(std::vector<double>{-5, -5, 100, -5, 100, 4, -5, 4});
    f.add_rect(NAN, 0, 3, 3);
    const cell_set cells = cells_of(f);
    EXPECT_EQ(cells.size(), 50u);  // rows 0..4 of the polygon, whole width
    EXPECT_TRUE(cells.count({9, 4}));
}

TEST(footprint, dilation_is_a_square_neighbourhood) {
    footprint f(20, 20), g(20, 20);
    // A rectangle of no size still takes cell (10, 10). Growing it by 2 gives 8 to 12 both ways, 5
    // x 5 cells, and the corner (8, 12) tells a square from a disc.
    f.add_rect(10, 10, 10, 10);
    f.finish();
    f.dilate_into(2, g);
    const cell_set cells = cells_of(g);
    EXPECT_EQ(cells.size(), 25u);
    EXPECT_TRUE(cells.count({8, 12}));
}

}  // namespace
}  // namespace gapraster
