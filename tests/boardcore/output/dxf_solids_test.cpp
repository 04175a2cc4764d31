// Polygons into DXF SOLIDs: the slab cases, the triangle fallback, the
// record's corner order, and random simple polygons whose SOLIDs must cover
// exactly their area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <span>
#include <string>

#include "output/writers/dxf_solids.h"

using namespace dova::boardcore;

namespace {

// Shoelace sum: twice the signed area, positive for a counter-clockwise contour. The products are
// taken in double because two coordinates of some 1e6 already multiply to 1e12, past 32 bits.
double area2(std::span<const grid_point> c) {
    double a = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const grid_point p = c[i], q = c[(i + 1) % c.size()];
        a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return a;
}

// Adds absolute areas, so the winding of a SOLID does not matter. A gap lowers the sum and an
// overlap counts twice. A triangle's repeated corner adds nothing, since the term of a point with
// itself is zero.
double solids_area(const std::vector<dxf_solid>& solids) {
    double a = 0;
    for (const dxf_solid& s : solids) a += std::abs(area2(s)) / 2;
    return a;
}

// Positive when c lies left of the line from a to b, zero when the three are on one line.
double cross(grid_point a, grid_point b, grid_point c) {
    return static_cast<double>(b.x - a.x) * (c.y - a.y) - static_cast<double>(b.y - a.y) * (c.x - a.x);
}

// True only when each segment's ends lie strictly on opposite sides of the other. Touching or
// collinear segments give a zero and do not count, so a triangle stored with its last corner twice
// passes.
bool segments_cross(grid_point a, grid_point b, grid_point c, grid_point d) {
    const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Only the two pairs of opposite sides are tested: neighbouring sides share a corner and cannot
// cross properly.
bool crosses_itself(const dxf_solid& s) {
    return segments_cross(s[0], s[1], s[2], s[3]) || segments_cross(s[1], s[2], s[3], s[0]);
}

struct slab_case {
    const char* name;
    grid_contour polygon;
    size_t solids;
};

// One of 500 seeded simple polygons on the 1e-4 in grid: by shape % 4
// convex, star-shaped concave, a comb, a spiral band.
grid_contour random_polygon(std::mt19937& rng, int shape) {
    constexpr int32_t grid = 100;  // 1e-4 inch
    // Rounds to whole grid steps, then scales to units: 12.6 becomes 13 steps, 1300 units. The
    // lengths below are therefore in steps of 1e-4 inch.
    const auto on_grid = [](double v) { return static_cast<int32_t>(std::lround(v)) * grid; };
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    grid_contour poly;
    const int kind = shape % 4;
    if (kind == 0 || kind == 1) {  // convex, then star-shaped concave
        const int n = 3 + static_cast<int>(unit(rng) * 60);
        std::vector<double> angles(static_cast<size_t>(n));
        for (double& a : angles) a = unit(rng) * 2 * std::numbers::pi;
        // In angle order the points run once around the origin, counter-clockwise. In the order
        // drawn the sides would cross each other.
        std::sort(angles.begin(), angles.end());
        for (double a : angles) {
            const double r = kind == 0 ? 500.0 : 150.0 + unit(rng) * 350.0;
            poly.push_back({on_grid(r * std::cos(a)), on_grid(r * std::sin(a))});
        }
    } else if (kind == 2) {  // comb: teeth of random heights on a base
        const int teeth = 2 + static_cast<int>(unit(rng) * 20);
        poly.push_back({0, 0});
        poly.push_back({on_grid(teeth * 20.0), 0});
        // Right to left, to carry on counter-clockwise from the base's right end. Each tooth fills
        // the right half of its 20-step pitch: t = 0 gives a tooth from x = 20 to 10 and then the
        // gap's floor at height 10. Tops start at 15, so they stay above that floor.
        for (int t = teeth - 1; t >= 0; --t) {
            const int32_t top = on_grid(15 + unit(rng) * 100);
            poly.push_back({on_grid(t * 20.0 + 20), top});
            poly.push_back({on_grid(t * 20.0 + 10), top});
            poly.push_back({on_grid(t * 20.0 + 10), on_grid(10)});
            poly.push_back({on_grid(t * 20.0), on_grid(10)});
        }
    } else {  // spiral band: outer edge outward, inner edge back
        // The band is at most 30 steps wide against a pitch of 40, so neighbouring turns stay
        // about 10 steps apart or more and the contour does not meet itself.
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
    return poly;
}

// The band walk as first written, kept to check the library's against: each
// band copies and simplifies the whole remaining piece, which costs about
// n^2 / 2 point visits for a circle of n points.
namespace reference {

// Needs at least three points. A triangle repeats its third corner as the fourth; points after the
// fourth would be dropped, so callers check the size first.
dxf_solid solid_of(const grid_contour& c) { return {c[0], c[1], c[2], c.size() > 3 ? c[3] : c[2]}; }

// Fewer than three points enclose no area and are dropped; more than four do not fit one SOLID and
// go to the triangle fallback.
void emit(grid_contour c, std::vector<dxf_solid>& out) {
    if (c.size() < 3) return;
    if (c.size() <= 4)
        out.push_back(solid_of(c));
    else
        dxf_triangle_solids(std::move(c), out);
}

// Takes everything out of q that can be cut between low and high. SOLIDs go to out, and pieces the
// cut refuses go to next for the band above.
void cut_band(grid_contour q, int32_t low, int32_t high, std::vector<grid_contour>& next, std::vector<dxf_solid>& out) {
    std::vector<grid_contour> work;
    work.push_back(std::move(q));
    // Indexed, because the loop appends to work while it runs. The piece is moved out for the same
    // reason: a reference into work could dangle once the vector grows.
    for (size_t w = 0; w < work.size(); ++w) {
        grid_contour piece = std::move(work[w]);
        dxf_simplify_contour(piece);
        if (piece.size() < 3) continue;
        // A piece this small is written whole, even where it reaches above high, so it never
        // enters a later band.
        if (piece.size() <= 4) {
            out.push_back(solid_of(piece));
            continue;
        }
        grid_contour slab;
        std::vector<grid_contour> above;
        if (!dxf_cut_bottom_slab(piece, low, high, slab, above)) {
            next.push_back(std::move(piece));
            continue;
        }
        dxf_simplify_contour(slab);
        emit(std::move(slab), out);
        // What is left above a slab can still reach down to low, like the second leg of a W, so it
        // is queued for this same band and not for the next.
        for (grid_contour& a : above) work.push_back(std::move(a));
    }
}

// Cuts at every distinct vertex height. No vertex then lies strictly inside a band, so a slab's
// sides are straight there. The order of pieces is kept throughout, since the tests compare the
// records as text.
std::vector<dxf_solid> polygon_solids(grid_contour contour) {
    std::vector<dxf_solid> out;
    dxf_simplify_contour(contour);
    if (contour.size() < 3) return out;
    if (contour.size() <= 4) return {solid_of(contour)};
    std::vector<int32_t> levels;
    for (const grid_point& p : contour) levels.push_back(p.y);
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    // More than four points on only two heights, as in a zig-zag, leave a single band with nothing
    // to cut at, so the contour goes straight to triangles.
    if (levels.size() < 3) {
        dxf_triangle_solids(std::move(contour), out);
        return out;
    }
    std::vector<grid_contour> current;
    current.push_back(std::move(contour));
    for (size_t k = 1; k < levels.size() && !current.empty(); ++k) {
        std::vector<grid_contour> next;
        for (grid_contour& piece : current) cut_band(std::move(piece), levels[k - 1], levels[k], next, out);
        current = std::move(next);
    }
    // Pieces still uncut after the top band are written here; otherwise their area would be lost.
    for (grid_contour& piece : current) {
        dxf_simplify_contour(piece);
        emit(std::move(piece), out);
    }
    return out;
}

}  // namespace reference

// The SOLID records of a polygon, in micro-units.
std::string records(const std::vector<dxf_solid>& solids) {
    // At this scale one unit prints as 1.000000, so comparing texts shows a difference of a single
    // unit as well as any change in the order of corners or SOLIDs.
    std::string text;
    for (const dxf_solid& s : solids) dxf_solid_record(text, s, "0", 1e6);
    return text;
}

// n points on a circle of the given radius, snapped to a grid [1e-6 in],
// starting at its rightmost point.
grid_contour circle(int32_t n, double radius, int32_t grid) {
    grid_contour c;
    for (int32_t i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        // Rounding to the grid can make neighbours coincide: a radius of 5e3 on a grid of 100 is
        // 50 steps, a circumference of about 314 steps for 777 points.
        c.push_back({static_cast<int32_t>(std::lround(radius * std::cos(a) / grid)) * grid,
                     static_cast<int32_t>(std::lround(radius * std::sin(a) / grid)) * grid});
    }
    return c;
}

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
        // Equality can be asked for here because the crossings fall on whole units and nothing is
        // truncated. The W has 600 - 50 = 550: two slabs of 125 and a top of 300.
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
    // The rest still holds the second leg from y = 0, which is why it is cut again between the
    // same levels 0 and 10.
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

// A SOLID's third and fourth corners are stored crosswise: group 12 takes (0, 5) and group 13
// takes (10, 5). Written in contour order, the shape would be drawn as a bow tie.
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

// The contour touches its own base at (20, 0), leaving two triangles of 20 by 10, 100 each. The
// three points on the base line enclose nothing, so no third SOLID is expected.
TEST(DxfSolids, ZigZagOnTwoHeightsBecomesTrianglesOfItsWholeArea) {
    const dxf_solid_cut cut = dxf_polygon_solids({{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}});
    EXPECT_TRUE(cut.few_heights);
    EXPECT_EQ(cut.solids.size(), 2u);
    EXPECT_DOUBLE_EQ(solids_area(cut.solids), 200.0);
}

TEST(DxfSolids, RandomSimplePolygonsAreCoveredExactly) {
    // A fixed seed gives the same polygons on each run, so the shape number in a failure message
    // is enough to find the polygon again.
    std::mt19937 rng(119);
    for (int shape = 0; shape < 500; ++shape) {
        const grid_contour poly = random_polygon(rng, shape);
        const int kind = shape % 4;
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

// Uses the coverage test's seed, hence its polygons. Equal texts require the same SOLIDs in the
// same order, not just the same area.
TEST(DxfSolids, BandWalkGivesTheRecordsOfTheCopyingWalk) {
    std::mt19937 rng(119);
    for (int shape = 0; shape < 500; ++shape) {
        const grid_contour poly = random_polygon(rng, shape);
        ASSERT_EQ(records(dxf_polygon_solids(poly).solids), records(reference::polygon_solids(poly))) << "shape " << shape;
    }
    struct circle_case {
        int32_t points;
        double radius;  // [1e-6 in]
        int32_t grid;   // [1e-6 in]
    };
    // Far apart points, then points crowded on the grid (repeats, runs on
    // one line, steps that turn back), each starting off the lowest point.
    const circle_case circles[] = {{1000, 1e5, 100}, {10000, 1e6, 100}, {3000, 2e4, 100}, {20000, 1e5, 100},
                                   {4000, 3e5, 1},   {777, 5e3, 100}};
    for (const circle_case& c : circles) {
        SCOPED_TRACE(testing::Message() << c.points << " points, radius " << c.radius);
        const grid_contour poly = circle(c.points, c.radius, c.grid);
        const std::string want = records(reference::polygon_solids(poly));
        // Keeps the comparison from passing on two empty texts.
        EXPECT_GT(want.size(), 0u);
        EXPECT_EQ(records(dxf_polygon_solids(poly).solids), want);
    }
}

TEST(DxfSolids, RunsLongerThanSixteenBitsMatchTheCopyingWalk) {
    // A base under 70,000 teeth: every tooth point is kept by the
    // simplification, so the walk skips the run in several steps.
    constexpr int32_t teeth = 70000;
    grid_contour poly{{0, 0}, {teeth * 10, 0}};
    // Heights alternate between 100 at even t and 200 at odd t, back from right to left. That
    // makes 35,000 peaks, one triangle each, and with the base below them more than teeth / 2
    // SOLIDs.
    for (int32_t t = teeth; t >= 0; --t) poly.push_back({t * 10, t % 2 == 0 ? 100 : 200});
    const dxf_solid_cut cut = dxf_polygon_solids(poly);
    EXPECT_GT(cut.solids.size(), static_cast<size_t>(teeth / 2));
    EXPECT_EQ(records(cut.solids), records(reference::polygon_solids(poly)));
}
