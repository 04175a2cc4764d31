// The control grid of the pads-from-image output: rows cut from points in
// any order, refused grids, and where points land, against closed forms on
// a distorted grid and against a plain scan of every cell in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "geometry/plane.h"
#include "selection/contour_grid.h"

using namespace dova::boardcore;

namespace {

constexpr double pitch = 0.1;
constexpr double exact = 1e-9;
const geo_point ref{1.0, 2.0};

// rows x cols points of pitch from ref, each moved by up to `distort` [in]
// (fixed seed), in a shuffled order.
std::vector<geo_point> grid_points(int rows, int cols, double distort, unsigned seed = 7) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(-distort, distort);
    std::vector<geo_point> out;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            geo_point p{ref.x + c * pitch, ref.y + r * pitch};
            if (r + c > 0) p = {p.x + d(gen), p.y + d(gen)};  // the first point is the regular origin
            out.push_back(p);
        }
    std::shuffle(out.begin(), out.end(), gen);
    return out;
}

void expect_near(std::optional<geo_point> got, geo_point want, double tol = exact) {
    ASSERT_TRUE(got.has_value());
    EXPECT_NEAR(got->x, want.x, tol);
    EXPECT_NEAR(got->y, want.y, tol);
}

TEST(ContourGrid, StraighteningTurnsToTheNearestQuarter) {
    const struct {
        double angle, rot;
    } rows[] = {{0, 0},      {0.005, 0}, {-0.01, 0},    {92, -2},    {170, 10},     {359, 1},   {-30, 30},
                {30, -30},   {45, -45},  {46, 44},      {135, -45},  {136, 44},     {270, 0},   {316, 44},
                {720.5, -0.5}, {-0.05, 0.05}, {-360.2, 0.2}, {360e6 + 92, -2}};
    for (const auto& row : rows) EXPECT_NEAR(straightening_rotation(row.angle), row.rot, 1e-6) << row.angle;
    // A huge angle ends (the stepping alone would never get there).
    EXPECT_LE(std::fabs(straightening_rotation(1e300)), 45.0);
}

TEST(ContourGrid, RowsFromPointsInAnyOrder) {
    control_grid g;
    ASSERT_EQ(g.build(grid_points(3, 3, 0), pitch), control_grid::status::built);
    EXPECT_DOUBLE_EQ(grid_row_tolerance(), pitch * 0.2);
    ASSERT_EQ(g.rows().size(), 3u);
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(g.rows()[r][c].x, ref.x + static_cast<double>(c) * pitch, exact);
            EXPECT_NEAR(g.rows()[r][c].y, ref.y + static_cast<double>(r) * pitch, exact);
        }

    // Two points whose y differ by less than pitch x 0.2 share a row
    // whichever comes first, even the higher one on the left.
    std::vector<geo_point> pts{{0.0, 0.015}, {0.1, 0.0}, {0.2, 0.01}, {0.0, 0.1}, {0.1, 0.11}, {0.2, 0.1}};
    for (int turn = 0; turn < 2; ++turn) {
        std::reverse(pts.begin(), pts.end());
        ASSERT_EQ(g.build(pts, pitch), control_grid::status::built);
        ASSERT_EQ(g.rows().size(), 2u);
        EXPECT_EQ(g.rows()[0][0].y, 0.015);
        EXPECT_EQ(g.rows()[0][1].x, 0.1);
        EXPECT_EQ(g.rows()[1][2].x, 0.2);
    }
}

TEST(ContourGrid, UnevenAndDegenerateGridsAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<geo_point> short_last = grid_points(3, 3, 0);
    short_last.erase(std::find_if(short_last.begin(), short_last.end(),
                                  [](geo_point p) { return p.y > ref.y + 1.5 * pitch && p.x > ref.x + 1.5 * pitch; }));
    std::vector<geo_point> with_nan = grid_points(3, 3, 0);
    with_nan[4].x = nan;
    const std::vector<geo_point> narrow{{0, 0}, {5e-6, 0}, {0.1, 0}, {0, 0.1}, {5e-6, 0.1}, {0.1, 0.1}};
    std::vector<geo_point> flat = grid_points(2, 3, 0);
    for (geo_point& p : flat) p.y = p.y > ref.y ? ref.y + 3e-6 : p.y;  // rows 3e-6 apart
    const struct {
        const char* name;
        std::vector<geo_point> points;
        double pitch;
        control_grid::status want;
    } rows[] = {
        {"rows of 3, 3 and 2", short_last, pitch, control_grid::status::uneven_rows},
        {"one row", {{0, 0}, {0.1, 0}, {0.2, 0}}, pitch, control_grid::status::degenerate},
        {"one point a row", {{0, 0}, {0, 0.1}, {0, 0.2}}, pitch, control_grid::status::degenerate},
        {"no points", {}, pitch, control_grid::status::degenerate},
        {"a point not finite", with_nan, pitch, control_grid::status::degenerate},
        {"pitch 0", grid_points(3, 3, 0), 0, control_grid::status::degenerate},
        {"pitch below 0", grid_points(3, 3, 0), -0.1, control_grid::status::degenerate},
        {"pitch not finite", grid_points(3, 3, 0), nan, control_grid::status::degenerate},
        {"a cell of no width", narrow, pitch, control_grid::status::degenerate},
        {"a cell of no height", flat, 1e-5, control_grid::status::degenerate},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        control_grid g;
        EXPECT_EQ(g.build(row.points, row.pitch), row.want);
        EXPECT_FALSE(g.map({ref.x + 0.05, ref.y + 0.05}).has_value()) << "a refused grid maps points";
    }
}

TEST(ContourGrid, RegularGridCentresAndBeyond) {
    control_grid g;
    ASSERT_EQ(g.build(grid_points(3, 3, 0), pitch), control_grid::status::built);
    expect_near(g.map({ref.x + 0.05, ref.y + 0.05}), {ref.x + 0.05, ref.y + 0.05});
    // Measured 2 % too large about ref: a point at the first cell's centre
    // still lands at ref + (0.05, 0.05).
    std::vector<geo_point> large = grid_points(3, 3, 0);
    for (geo_point& p : large) p = {ref.x + (p.x - ref.x) * 1.02, ref.y + (p.y - ref.y) * 1.02};
    ASSERT_EQ(g.build(large, pitch), control_grid::status::built);
    expect_near(g.map({ref.x + 0.051, ref.y + 0.051}), {ref.x + 0.05, ref.y + 0.05});
    expect_near(g.map({ref.x + 0.153, ref.y + 0.051}), {ref.x + 0.15, ref.y + 0.05});
    // Left of the first column: the distance to the grid edge is kept.
    expect_near(g.map({ref.x - 0.3, ref.y + 0.102}), {ref.x - 0.3, ref.y + 0.1});
}

// The grid's own corners, by row pair and cell.
struct corners {
    geo_point a, b, c, d;
};
corners cell_of(const control_grid& g, size_t rr, size_t cc) {
    const auto& r = g.rows();
    return {r[rr][cc], r[rr][cc + 1], r[rr + 1][cc + 1], r[rr + 1][cc]};
}
double x_on(geo_point p, geo_point q, double y) { return p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y); }
double y_on(geo_point p, geo_point q, double x) { return p.y + (x - p.x) * (q.y - p.y) / (q.x - p.x); }

// Every case of the correction on a 4 x 5 grid whose points moved by up to
// a tenth of the pitch: each point is built from the measured edges so
// that where it must land follows without the correction's formulas.
TEST(ContourGrid, EveryCaseOnADistortedGrid) {
    control_grid g;
    ASSERT_EQ(g.build(grid_points(4, 5, pitch / 10), pitch), control_grid::status::built);
    const size_t pairs = 3, cells = 4;
    const double n_cell = cells * pitch, n_rp = pairs * pitch;

    // Inside cell (rr, cc) at fractions (s, u) of its width and height,
    // found by solving both edge interpolations together.
    for (size_t rr = 0; rr < pairs; ++rr)
        for (size_t cc = 0; cc < cells; ++cc) {
            SCOPED_TRACE(testing::Message() << "cell " << rr << "," << cc);
            const corners k = cell_of(g, rr, cc);
            const double s = 0.3, u = 0.7;
            geo_point p{(k.a.x + k.b.x) / 2, (k.a.y + k.d.y) / 2};
            for (int i = 0; i < 100; ++i) {
                const double xl = x_on(k.a, k.d, p.y), xr = x_on(k.b, k.c, p.y);
                const double yt = y_on(k.a, k.b, p.x), yb = y_on(k.d, k.c, p.x);
                p = {xl + s * (xr - xl), yt + u * (yb - yt)};
            }
            expect_near(g.map(p), {ref.x + (cc + s) * pitch, ref.y + (rr + u) * pitch}, 1e-9);
        }

    const double dist = 0.05, u = 0.4, s = 0.6;
    for (size_t rr = 0; rr < pairs; ++rr) {
        SCOPED_TRACE(testing::Message() << "row pair " << rr);
        const corners first = cell_of(g, rr, 0), last = cell_of(g, rr, cells - 1);
        const double yl = first.a.y + u * (first.d.y - first.a.y);
        expect_near(g.map({x_on(first.a, first.d, yl) - dist, yl}), {ref.x - dist, ref.y + (rr + u) * pitch});
        const double yr = last.b.y + u * (last.c.y - last.b.y);
        expect_near(g.map({x_on(last.b, last.c, yr) + dist, yr}), {ref.x + n_cell + dist, ref.y + (rr + u) * pitch});
    }
    for (size_t cc = 1; cc + 1 < cells; ++cc) {  // inner columns: the column cases cannot take them first
        SCOPED_TRACE(testing::Message() << "column " << cc);
        const corners top = cell_of(g, 0, cc), bottom = cell_of(g, pairs - 1, cc);
        const double xt = top.a.x + s * (top.b.x - top.a.x);
        expect_near(g.map({xt, y_on(top.a, top.b, xt) - dist}), {ref.x + (cc + s) * pitch, ref.y - dist});
        const double xb = bottom.d.x + s * (bottom.c.x - bottom.d.x);
        expect_near(g.map({xb, y_on(bottom.d, bottom.c, xb) + dist}), {ref.x + (cc + s) * pitch, ref.y + n_rp + dist});
    }
    const geo_point a = cell_of(g, 0, 0).a, b = cell_of(g, 0, cells - 1).b;
    const geo_point c = cell_of(g, pairs - 1, cells - 1).c, d = cell_of(g, pairs - 1, 0).d;
    expect_near(g.map({d.x - dist, d.y + 2 * dist}), {ref.x - dist, ref.y + n_rp + 2 * dist});
    expect_near(g.map({c.x + dist, c.y + 2 * dist}), {ref.x + n_cell + dist, ref.y + n_rp + 2 * dist});
    expect_near(g.map({b.x + 2 * dist, b.y - dist}), {ref.x + n_cell + 2 * dist, ref.y - dist});
    // Before the first row and the first column: the shape stays.
    EXPECT_FALSE(g.map({a.x - dist, a.y - dist}).has_value());
}

// The first case that applies, every cell and edge tried in order, with
// nothing searched: the reference for the correction's search.
std::optional<geo_point> plain_map(const control_grid& g, geo_point p) {
    const auto& r = g.rows();
    const size_t pairs = r.size() - 1, cells = r[0].size() - 1;
    const geo_point o = r[0][0];
    for (size_t rr = 0; rr < pairs; ++rr)
        for (size_t cc = 0; cc < cells; ++cc) {
            const corners k = cell_of(g, rr, cc);
            const geo_point quad[] = {k.a, k.b, k.c, k.d};
            if (!point_in_polygon(p, quad, 4)) continue;
            const double xl = x_on(k.a, k.d, p.y), xr = x_on(k.b, k.c, p.y);
            const double yt = y_on(k.a, k.b, p.x), yb = y_on(k.d, k.c, p.x);
            return geo_point{cc * pitch + o.x + (p.x - xl) * pitch / (xr - xl),
                             rr * pitch + o.y + (p.y - yt) * pitch / (yb - yt)};
        }
    for (size_t rr = 0; rr < pairs; ++rr) {
        const corners k = cell_of(g, rr, 0);
        if (k.a.y <= p.y && p.y <= k.d.y && (p.x <= k.a.x || p.x <= k.d.x))
            return geo_point{o.x - (x_on(k.a, k.d, p.y) - p.x), rr * pitch + o.y + (p.y - k.a.y) * pitch / (k.d.y - k.a.y)};
    }
    for (size_t rr = 0; rr < pairs; ++rr) {
        const corners k = cell_of(g, rr, cells - 1);
        if (k.b.y <= p.y && p.y <= k.c.y && (p.x >= k.b.x || p.x >= k.c.x))
            return geo_point{cells * pitch + o.x + (p.x - x_on(k.b, k.c, p.y)),
                             rr * pitch + o.y + (p.y - k.b.y) * pitch / (k.c.y - k.b.y)};
    }
    for (size_t cc = 0; cc < cells; ++cc) {
        const corners k = cell_of(g, 0, cc);
        if (k.a.x <= p.x && p.x <= k.b.x && (p.y <= k.a.y || p.y <= k.b.y))
            return geo_point{cc * pitch + o.x + (p.x - k.a.x) * pitch / (k.b.x - k.a.x), o.y - (y_on(k.a, k.b, p.x) - p.y)};
    }
    for (size_t cc = 0; cc < cells; ++cc) {
        const corners k = cell_of(g, pairs - 1, cc);
        if (k.d.x <= p.x && p.x <= k.c.x && (p.y >= k.d.y || p.y >= k.c.y))
            return geo_point{cc * pitch + o.x + (p.x - k.d.x) * pitch / (k.c.x - k.d.x),
                             pairs * pitch + o.y + (p.y - y_on(k.d, k.c, p.x))};
    }
    const geo_point d = cell_of(g, pairs - 1, 0).d, c = cell_of(g, pairs - 1, cells - 1).c, b = cell_of(g, 0, cells - 1).b;
    if (p.x <= d.x && p.y >= d.y) return geo_point{o.x - (d.x - p.x), pairs * pitch + o.y + (p.y - d.y)};
    if (c.x <= p.x && c.y <= p.y) return geo_point{cells * pitch + o.x + (p.x - c.x), pairs * pitch + o.y + (p.y - c.y)};
    if (b.x <= p.x && p.y <= b.y) return geo_point{cells * pitch + o.x + (p.x - b.x), o.y - (b.y - p.y)};
    return std::nullopt;
}

TEST(ContourGrid, SearchAgreesWithAPlainScan) {
    std::mt19937 gen(11);
    for (unsigned seed : {1u, 2u, 3u}) {
        control_grid g;
        ASSERT_EQ(g.build(grid_points(6, 7, pitch / 10, seed), pitch), control_grid::status::built);
        std::uniform_real_distribution<double> x(ref.x - 0.3, ref.x + 0.9), y(ref.y - 0.3, ref.y + 0.8);
        for (int i = 0; i < 20000; ++i) {
            const geo_point p{x(gen), y(gen)};
            const auto want = plain_map(g, p), got = g.map(p);
            ASSERT_EQ(got.has_value(), want.has_value()) << "{" << p.x << ", " << p.y << "} seed " << seed;
            if (want) {
                ASSERT_NEAR(got->x, want->x, exact) << "{" << p.x << ", " << p.y << "} seed " << seed;
                ASSERT_NEAR(got->y, want->y, exact) << "{" << p.x << ", " << p.y << "} seed " << seed;
            }
        }
    }
}

}  // namespace
