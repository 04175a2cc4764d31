// The geometry routines against plain reference computations on random
// inputs (fixed seeds). A failing case prints itself as a table row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tools/plane_geometry.h"
#include "tools/polygon_geometry.h"

namespace dova::tools {
namespace {

// Feeds seeded random input to one geometry routine at a time and checks the result against a
// slower or more direct computation held here. Each test builds its own generator, so the tests
// share no state. cross and distance_to_segment carry much of the reference side: the hull and the
// winding number go by the sign of cross, the outline check and the edge filter by the distance.
// The loops use ASSERT macros, so the first bad case ends its test. The distributions' algorithm
// is left open by the standard, so another standard library may draw other inputs from the same
// seed.
constexpr int cases = 1000;

// Tests also draw counts and widths from rng. All of it is one stream, so an added or moved draw
// changes the inputs of every later case.
struct random_points {
    std::mt19937_64 rng;
    std::uniform_real_distribution<double> coord{-10.0, 10.0};
    explicit random_points(uint64_t seed) : rng(seed) {}
    geo_point next() { return {coord(rng), coord(rng)}; }
};

// Twice the signed area of the triangle o, a, b: above 0 when b lies left of the ray from o
// through a, 0 when the three are collinear. (0, 0), (1, 0), (0, 1) gives 1.
double cross(geo_point o, geo_point a, geo_point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

double distance_to_segment(geo_point p, geo_point a, geo_point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // The clamp makes a point beyond an end measure to that end: for p (5, 4) and the segment (0,
    // 0) to (2, 0), t is 10 / 4 = 2.5, held at 1, and the distance is hypot(3, 4) = 5. A segment
    // of no length keeps t at 0, which avoids dividing by 0.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

TEST(GeometryProperty, CircleFrom3PointsPassesThroughAllThree) {
    random_points rnd(0x60c1);
    int checked = 0;
    for (int i = 0; i < cases; ++i) {
        const geo_point a = rnd.next(), b = rnd.next(), c = rnd.next();
        // Near-collinear triples have huge, ill-conditioned circles: a
        // triangle of area under 1% of its bounding square is left out.
        const double side = std::max({std::hypot(a.x - b.x, a.y - b.y), std::hypot(a.x - c.x, a.y - c.y),
                                      std::hypot(b.x - c.x, b.y - c.y)});
        if (std::abs(cross(a, b, c)) < 0.01 * side * side) continue;
        geo_point m;
        double r = 0;
        ASSERT_TRUE(CircleFrom3Points(a, b, c, m, r));
        // The tolerance is relative to r, since the circle of a flat triangle can be far larger
        // than the coordinates themselves.
        for (const geo_point p : {a, b, c})
            ASSERT_NEAR(std::hypot(p.x - m.x, p.y - m.y), r, 1e-9 * r)
                << "{{" << a.x << ", " << a.y << "}, {" << b.x << ", " << b.y << "}, {" << c.x << ", " << c.y << "}}";
        ++checked;
    }
    // Guards against a filter that skips nearly everything: more than 500 triples must have been
    // checked.
    EXPECT_GT(checked, cases / 2);
}

// Brute force: the smallest box over every hull edge direction, with the
// hull from Andrew's monotone chain.
double brute_min_area(std::vector<geo_point> pts) {
    std::sort(pts.begin(), pts.end(), [](geo_point a, geo_point b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    std::vector<geo_point> hull(2 * pts.size());
    std::size_t k = 0;
    // Lower chain, left to right. The test <= 0 pops collinear points as well as right turns, so
    // hull edges run from corner to corner.
    for (std::size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    // Upper chain, from the second to last point back, as the last one already ends the lower
    // chain. t keeps the lower chain from being popped.
    for (std::size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    // The way back ends on the first point again; kept, it would form an edge of length 0 and a
    // division by it.
    hull.resize(k - 1);
    double best = 1e300;
    // A smallest enclosing rectangle has a side along some hull edge, so trying the edge
    // directions is enough.
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const geo_point a = hull[i], b = hull[(i + 1) % hull.size()];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
        double lo_u = 1e300, hi_u = -1e300, lo_v = 1e300, hi_v = -1e300;
        for (const geo_point p : hull) {
            const double u = p.x * ux + p.y * uy, v = -p.x * uy + p.y * ux;
            lo_u = std::min(lo_u, u), hi_u = std::max(hi_u, u), lo_v = std::min(lo_v, v), hi_v = std::max(hi_v, v);
        }
        best = std::min(best, (hi_u - lo_u) * (hi_v - lo_v));
    }
    return best;
}

TEST(GeometryProperty, MinAreaRectContainsAllAndMatchesBruteForce) {
    random_points rnd(0x60a2);
    std::uniform_int_distribution<int> count(3, 40);
    for (int i = 0; i < cases; ++i) {
        std::vector<geo_point> pts(static_cast<std::size_t>(count(rnd.rng)));
        for (geo_point& p : pts) p = rnd.next();
        const min_rect m = MinAreaRect(pts);
        SCOPED_TRACE(testing::Message() << "case " << i << ", " << pts.size() << " points");
        // width is the longer side, and angle gives, in degrees, the direction it runs in.
        ASSERT_GE(m.width, m.height - 1e-12);
        const double ux = std::cos(m.angle * deg_to_rad), uy = std::sin(m.angle * deg_to_rad);
        for (const geo_point p : pts) {
            const double u = (p.x - m.centre.x) * ux + (p.y - m.centre.y) * uy;
            const double v = -(p.x - m.centre.x) * uy + (p.y - m.centre.y) * ux;
            ASSERT_LE(std::abs(u), m.width / 2 + 1e-9);
            ASSERT_LE(std::abs(v), m.height / 2 + 1e-9);
        }
        // The loop above shows that the box is not too small; this shows that it is not too large.
        ASSERT_NEAR(m.width * m.height, brute_min_area(pts), 1e-6);
    }
}

// Random simple polygons: star-shaped about the origin, vertices at sorted
// angles with random radii.
std::vector<geo_point> star_polygon(std::mt19937_64& rng) {
    std::uniform_int_distribution<int> count(3, 20);
    std::uniform_real_distribution<double> angle(0, 2 * pi), radius(0.5, 8);
    std::vector<double> angles(static_cast<std::size_t>(count(rng)));
    for (double& a : angles) a = angle(rng);
    std::sort(angles.begin(), angles.end());
    std::vector<geo_point> poly;
    for (const double a : angles) {
        const double r = radius(rng);
        poly.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return poly;
}

// Adds 1 for an upward edge with p on its left and takes 1 off for a downward edge with p on its
// right; 0 means outside. In the square (0, 0), (2, 0), (2, 2), (0, 2) with p (1, 1), the right
// side adds 1 and the left side nothing.
int winding_number(geo_point p, const std::vector<geo_point>& poly) {
    int w = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const geo_point a = poly[i], b = poly[(i + 1) % poly.size()];
        // The half-open test a.y <= p.y < b.y counts a vertex level with p for one of two upward
        // edges, not both, and skips horizontal edges.
        if (a.y <= p.y) {
            if (b.y > p.y && cross(a, b, p) > 0) ++w;
        } else if (b.y <= p.y && cross(a, b, p) < 0) {
            --w;
        }
    }
    return w;
}

TEST(GeometryProperty, PointInPolygonAgreesWithTheWindingNumber) {
    random_points rnd(0x60b3);
    int inside = 0;
    for (int i = 0; i < cases; ++i) {
        const std::vector<geo_point> poly = star_polygon(rnd.rng);
        const geo_point p = rnd.next();
        double nearest = 1e300;
        for (std::size_t k = 0; k < poly.size(); ++k)
            nearest = std::min(nearest, distance_to_segment(p, poly[k], poly[(k + 1) % poly.size()]));
        if (nearest < 1e-9) continue;  // on an edge: the crossing rule decides, not the winding
        const int expect = winding_number(p, poly) != 0 ? 1 : 0;
        ASSERT_EQ(PointInPolygon(p, poly), expect) << "case " << i << " point (" << p.x << ", " << p.y << ")";
        inside += expect;
    }
    // More than 50 points must fall inside, so a routine that answers 0 throughout cannot pass.
    EXPECT_GT(inside, cases / 20);
}

TEST(GeometryProperty, RoundLineOutlineLiesAtTheRadiusFromTheSegment) {
    random_points rnd(0x60d4);
    std::uniform_real_distribution<double> width(0.2, 10);
    std::array<geo_point, round_line_max_points> out{};
    for (int i = 0; i < cases; ++i) {
        const geo_point a = rnd.next(), b = rnd.next();
        const double w = width(rnd.rng);
        const int n = RoundLineOutline(out, a.x, a.y, b.x, b.y, w);
        ASSERT_TRUE(n == 74 || n == 76);
        // A normal within 0.001 degree of the 5-degree grid is snapped onto
        // it, which pulls the side points in by up to r (1 - cos 0.001 deg).
        const double snap = n == 74 ? (1 - std::cos(0.001 * deg_to_rad)) * w / 2 : 0.0;
        for (int k = 0; k < n; ++k)
            ASSERT_NEAR(distance_to_segment(out[k], a, b), w / 2, 1e-12 * w / 2 + snap)
                << "case " << i << " point " << k << " of " << n;
    }
}

TEST(GeometryProperty, FlatEndCornersLieTheHalfWidthFromTheLine) {
    std::mt19937_64 rng(0x60e5);
    std::uniform_int_distribution<int32_t> coord(-5000, 5000), half(1, 200);
    for (int i = 0; i < cases; ++i) {
        const device_point a{coord(rng), coord(rng)}, b{coord(rng), coord(rng)};
        if (a == b) continue;
        const int32_t w = half(rng);
        device_corners c{};
        ASSERT_TRUE(FlatEndLineCornersInt(a, b, w, c));
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, len = std::hypot(dx, dy);
        for (int k = 0; k < 4; ++k) {
            // Signed distance across the line and position along it.
            const double across = ((c[k].x - a.x) * dy - (c[k].y - a.y) * dx) / len;
            const double along = ((c[k].x - a.x) * dx + (c[k].y - a.y) * dy) / len;
            // Corners 0 and 1 belong to a, 2 and 3 to b. For a (0, 0), b (10, 0), w 3, corner 0 is
            // (0, -3), and across is 3 * 10 / 10 = 3.
            const double expect_across = k == 0 || k == 3 ? w : -w;
            const double expect_along = k < 2 ? 0 : len;
            // Each coordinate is truncated toward zero, under a pixel each
            // way, so a corner may sit up to the root of 2 off on a diagonal.
            ASSERT_NEAR(across, expect_across, std::sqrt(2.0)) << "case " << i << " corner " << k;
            ASSERT_NEAR(along, expect_along, std::sqrt(2.0)) << "case " << i << " corner " << k;
        }
    }
}

}  // namespace
}  // namespace dova::tools
