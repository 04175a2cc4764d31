/*
 * Checks the convex hull, polygon measures and smallest-rectangle functions against hand-worked
 * answers and against a slower search held in the nested reference namespace. turned_square,
 * turned_rect and rounded build shapes whose answers are known, while point_maker draws awkward
 * point sets from a seeded generator. In the caliper test a point set goes through hull_of, its
 * hull is walked in several orders, and expect_same_bits compares the two searches. That
 * comparison allows no rounding difference, so the order of floating-point operations in the
 * reference code matters as much as its mathematics.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "geometry/arc_flatten.h"
#include "geometry/hull.h"
#include "geometry/hull_p.h"
#include "geometry/plane.h"
#include "geometry/plane_p.h"

using namespace dova::boardcore;

namespace {

using pts = std::vector<geo_point>;

// Takes the points by value, so whatever convex_hull does to its input stays off the caller's
// vector. A hull has no more points than its input, so the output starts at that size and is then
// cut to the count returned.
pts hull_of(pts in) {
    pts out(in.size());
    out.resize(static_cast<size_t>(convex_hull(static_cast<int32_t>(in.size()), in.data(), out.data())));
    return out;
}

void expect_points(const pts& got, const pts& want) {
    // A failed ASSERT leaves only this helper, not the calling test. It has to come first, because
    // the loop indexes got by the length of want.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].x, want[i].x) << i;
        EXPECT_DOUBLE_EQ(got[i].y, want[i].y) << i;
    }
}

// Corners run counter-clockwise from the lower left before turning, and a positive angle turns
// them counter-clockwise. With side 2, angle 90 and centre (0, 0) the corner (-1, -1) lands on (1,
// -1).
pts turned_square(double side, double angle_deg, geo_point centre) {
    const double a = angle_deg * std::numbers::pi / 180.0;
    pts out;
    for (const geo_point c : pts{{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}) {
        const double x = c.x * side, y = c.y * side;
        out.push_back({centre.x + x * std::cos(a) - y * std::sin(a), centre.y + x * std::sin(a) + y * std::cos(a)});
    }
    return out;
}

// Both the starting point and the direction are pinned, since expect_points compares index by
// index. Where two points are equally low, as (0, 0) and (1, 0) in the first row, the left one
// leads. A point lying on the closing edge is kept, so it comes out after the last corner.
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
    // The filler 7 shows that every flag is written: one left over would break the sums below.
    std::vector<int32_t> flags(in.size(), 7);
    EXPECT_EQ(mark_convex_hull_points(static_cast<int32_t>(in.size()), in.data(), flags.data()), 1);
    EXPECT_EQ(flags[0] + flags[1] + flags[4], 3);
    EXPECT_EQ(flags[3], 0);
    // (1, 1) stands at indices 2 and 5. Exactly one of the two is marked, and the test leaves open
    // which.
    EXPECT_EQ(flags[2] + flags[5], 1);
}

TEST(Hull, OrientationAreaAndCentroid) {
    const pts ccw_triangle{{0, 0}, {1, 0}, {0, 1}};
    const pts cw_triangle{{0, 0}, {0, 1}, {1, 0}};
    const pts two{{0, 0}, {1, 1}};
    EXPECT_TRUE(polygon_is_ccw(3, ccw_triangle.data()));
    EXPECT_FALSE(polygon_is_ccw(3, cw_triangle.data()));
    // Two points enclose no area, so neither direction is right; the answer is pinned to true for
    // callers that pass such input.
    EXPECT_TRUE(polygon_is_ccw(2, two.data()));

    const pts ccw_square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const pts cw_square{{0, 0}, {0, 2}, {2, 2}, {2, 0}};
    EXPECT_DOUBLE_EQ(polygon_area(4, ccw_square.data()), 4.0);
    // The area comes out positive for either direction, so it cannot be used to tell orientation.
    EXPECT_DOUBLE_EQ(polygon_area(4, cw_square.data()), 4.0);

    // An L of a 2x2 square with its upper right 1x1 quarter cut away.
    const pts l_shape{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    // The full square has area 4 and centre 1, the missing quarter area 1 and centre 1.5, so each
    // coordinate is (4 * 1 - 1 * 1.5) / 3 = 5/6.
    const geo_point c = polygon_centroid(6, l_shape.data());
    EXPECT_NEAR(c.x, 5.0 / 6.0, 1e-12);
    EXPECT_NEAR(c.y, 5.0 / 6.0, 1e-12);
    EXPECT_DOUBLE_EQ(polygon_area(6, l_shape.data()), 3.0);
    // Points on one line have zero area, which a centroid weighted by area would divide by. The
    // expected answer is exactly the origin, not a NaN.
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
    // All four edges tie, so rounding decides which one wins. Edges running at 120 degrees report
    // 30, and those running at 30 degrees report -60.
    EXPECT_TRUE(std::fabs(r.angle - 30.0) < 1e-9 || std::fabs(r.angle + 60.0) < 1e-9) << r.angle;

    // Axis-parallel 2 by 1: equal areas replace the box, the last edge
    // (upright) decides. The point form searches the hull, whose last edge is
    // the bottom one (90), and turns that by 90.
    const pts box{{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    const enclosing_rect b = min_area_rect(box.data(), 4);
    // w is measured along the chosen edge and h across it, so the upright edge of length 1 gives w
    // 1 and h 2, although the box is wider than it is tall.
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
    // The added points run from (-0.3, -0.2) to (0.27, 0.18), well within a square of side 2, so
    // the area must stay 4.
    for (int i = 0; i < 20; ++i) cloud.push_back({0.03 * i - 0.3, 0.02 * i - 0.2});
    const pts before = cloud;
    const enclosing_rect c = points_min_area_rect(cloud.data(), static_cast<int32_t>(cloud.size()));
    EXPECT_NEAR(c.w * c.h, 4.0, 1e-9);
    expect_points(cloud, before);

    // An empty set gives an all-zero rectangle, without the 90 degrees that the point form
    // otherwise adds to the angle.
    const enclosing_rect none = points_min_area_rect(nullptr, 0);
    EXPECT_EQ(none.w + none.h + none.angle + none.centre.x + none.centre.y, 0.0);
}

// Coordinates rounded to a micro-inch, as files store them.
pts rounded(pts p) {
    // Each coordinate moves by at most 5e-7: 0.1234567 becomes 0.123457. Corners of a turned shape
    // are then no longer exactly square.
    for (geo_point& q : p) q = {std::round(q.x * 1e6) / 1e6, std::round(q.y * 1e6) / 1e6};
    return p;
}

// Starts from a turned unit square and undoes the turn, so that w and h stretch along the sides.
// Scaling the turned corners directly would shear the shape into a parallelogram.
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
    // Only x of one corner moves, and only after rounding, so this shape differs from the accepted
    // 10 x 8 row by that single 0.001.
    pts big_moved = rounded(turned_rect(10, 8, 30, {3.3, 4.7}));
    big_moved[2].x += 0.001;
    // The rows squeeze the tolerance from both sides. Rounding can tilt the 0.01 side of the small
    // pad by about 1e-4 radians, and a shift of 0.001 tilts a side of 10 by about as much, yet the
    // first must pass and the second fail. An angle limit alone would hardly separate them.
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

// The smallest rectangle as it was found before the rotating calipers:
// every edge measured against every point. Kept here, word for word, as the
// reference the calipers must match bit for bit.
namespace reference {

// Finds the farthest point on either side of the line e0-e1 and adds the two distances. For the
// bottom edge (0, 0)-(2, 0) of a 2 by 1 box, left becomes (2, 1) at distance 1, right stays e0 at
// distance 0, and the extent is 1.
void edge_extent(geo_point e0, geo_point e1, const geo_point* points, int32_t count, geo_point& right,
                 geo_point& left, double& extent) {
    // Starting both contacts on the edge gives a side without points a contact at distance 0,
    // which the centre computation can still use.
    right = left = e0;
    double dr = 0.0, dl = 0.0;
    const double len = std::hypot(e0.x - e1.x, e0.y - e1.y);
    // Below this length the quotient cross / len is not used and point_line_distance takes over,
    // so a zero-length edge never divides by zero here.
    const bool measurable = len >= shortest_measured_line;
    for (int32_t i = 0; points && i < count; ++i) {
        const geo_point t = points[i];
        // Positive when t lies to the left of the direction from e0 to e1. Points on the line
        // count as left but, at distance 0, do not replace the contact.
        const double side = (e0.x - t.x) * (e1.y - t.y) - (e0.y - t.y) * (e1.x - t.x);
        const double d =
            measurable ? std::fabs(plane_detail::cross(e0, e1, t)) / len : point_line_distance(t, e0, e1);
        if (side >= 0.0) {
            // The strict comparison keeps the first of equally distant points. The contact chosen
            // feeds the centre, so taking a later one could change its last bits.
            if (d > dl) {
                dl = d;
                left = t;
            }
        } else if (d > dr) {
            dr = d;
            right = t;
        }
    }
    extent = dr + dl;
}

// Tries the rectangle with one side along e0-e1 and overwrites best unless the new area is larger.
// The first scan gives the height across the edge; a second scan, against a line perpendicular to
// it, gives the width along it.
void fit_rect_along_edge(geo_point e0, geo_point e1, const geo_point* points, int32_t count, enclosing_rect& best) {
    const double len = std::hypot(e1.x - e0.x, e1.y - e0.y);
    // Edges this short are passed over, so a polygon made only of them keeps the box that best
    // held on entry.
    if (len < 1e-5) return;
    geo_point r, l;
    double h1 = 0.0;
    reference::edge_extent(e0, e1, points, count, r, l, h1);
    // The tiny addend disappears in any area of ordinary size and matters only near zero. Equal
    // areas get past the > tests below, so among tied edges the last one wins.
    const double best_area = best.w * best.h + 1e-190;
    // Both ends of the edge are among the points, so the rectangle is at least len long. If len *
    // h1 is already too large, the second scan can be spared.
    if (len * h1 > best_area) return;
    const geo_point u{(e1.x - e0.x) / len, (e1.y - e0.y) / len};
    // r plus the edge direction turned by 90 degrees gives a line through the right contact that
    // is perpendicular to the edge. The distances to either side of it add up to the width.
    const geo_point across{r.x - u.y, r.y + u.x};
    geo_point a1, a2;
    double w2 = 0.0;
    reference::edge_extent(r, across, points, count, a1, a2, w2);
    if (w2 * h1 > best_area) return;
    const geo_point v{-u.y, u.x};
    // The centre is found in the edge's own frame as the midpoint between opposite contacts, then
    // turned back. For the bottom edge of the 2 by 1 box the contacts give along = (2 + 0) / 2 = 1
    // and side = (0 + 1) / 2 = 0.5, hence (1, 0.5).
    const double along = ((a1.x + a2.x) * u.x + (a1.y + a2.y) * u.y) / 2.0;
    const double side = ((r.x + l.x) * v.x + (r.y + l.y) * v.y) / 2.0;
    best.centre = {u.x * along + v.x * side, u.y * along + v.y * side};
    best.w = w2;
    best.h = h1;
    const double dx = e0.x - e1.x, dy = e0.y - e1.y;
    // The angle is that of the edge's normal: an upright edge gives 0, an edge at 30 degrees gives
    // -60. Nearly level edges are set to 90 directly, which also avoids dividing by dy = 0.
    best.angle = std::fabs(dy) <= 1e-6 ? 90.0 : -std::atan(dx / dy) * 180.0 / std::numbers::pi;
}

// Begins with the axis-parallel bounding box and lets each edge in turn replace it. The starting
// box survives only if every edge is too short or gives a larger area.
enclosing_rect min_area_rect(const geo_point* points, int32_t count) {
    enclosing_rect best;
    if (!points || count < 1) return best;
    const geo_rect box = get_points_bounds(points, count);
    best.centre = {(box.x1 + box.x2) / 2.0, (box.y1 + box.y2) / 2.0};
    best.w = box.x2 - box.x1;
    best.h = box.y2 - box.y1;
    best.angle = 90.0;
    // The last index wraps to 0 to include the closing edge. A single point yields one edge of
    // zero length, which is skipped.
    for (int32_t i = 0; i < count; ++i)
        reference::fit_rect_along_edge(points[i], points[i + 1 == count ? 0 : i + 1], points, count, best);
    return best;
}

enclosing_rect points_min_area_rect(const geo_point* points, int32_t count) {
    if (!points || count < 1) return {};
    // The hull is built from a copy because the caller's points are const and are scanned again
    // below when no usable hull comes out.
    std::vector<geo_point> copy(points, points + count);
    std::vector<geo_point> hull(static_cast<size_t>(count));
    int32_t n = 0;
    if (count > 2) n = convex_hull(count, copy.data(), hull.data());
    // With two hull points or fewer there is no polygon, so the points are searched in the order
    // given.
    enclosing_rect r = n > 2 ? reference::min_area_rect(hull.data(), n) : reference::min_area_rect(points, count);
    // Applied even when no edge replaced the bounding box, whose angle of 90 then becomes 180.
    r.angle += 90.0;
    return r;
}

}  // namespace reference

// Comparing bit patterns is stricter than == in that 0.0 and -0.0 differ, yet it accepts two NaNs
// with the same bits. The second property is needed for the polygon with a NaN coordinate.
void expect_same_bits(const enclosing_rect& got, const enclosing_rect& want) {
    const double g[] = {got.centre.x, got.centre.y, got.w, got.h, got.angle};
    const double w[] = {want.centre.x, want.centre.y, want.w, want.h, want.angle};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::bit_cast<uint64_t>(g[i]), std::bit_cast<uint64_t>(w[i]))
            << "value " << i << ": " << g[i] << " against " << w[i];
}

// Point sets that make the rectangle search hard: ties between many edges,
// collinear runs kept on the hull, repeated points, slivers, rounding.
class point_maker {
public:
    explicit point_maker(uint64_t seed) : rng_(seed) {}
    // Keeps the top 53 bits, as many as a double's significand holds, so the result is an exact
    // multiple of 2^-53 in [0, 1) and never reaches 1.
    double unit() { return static_cast<double>(rng_() >> 11) * 0x1p-53; }
    double between(double a, double b) { return a + (b - a) * unit(); }
    // Both ends are included: count(3, 400) takes a remainder of 398, which is 0 to 397, and adds
    // 3.
    int32_t count(int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(rng_() % uint64_t(hi - lo + 1)); }

    pts cloud(int32_t n, double size, geo_point at) {
        pts p;
        for (int32_t i = 0; i < n; ++i) p.push_back({at.x + size * unit(), at.y + size * unit()});
        return p;
    }
    // A regular polygon (all its edges tie in pairs or more), turned.
    pts regular(int32_t n, double radius, double turn, geo_point at) {
        pts p;
        for (int32_t i = 0; i < n; ++i) {
            const double a = turn + 2.0 * std::numbers::pi * i / n;
            p.push_back({at.x + radius * std::cos(a), at.y + radius * std::sin(a)});
        }
        return p;
    }
    // A rectangle with points spread along its sides: long collinear runs.
    pts lined_rect(int32_t per_side, double w, double h, double turn, geo_point at) {
        pts p;
        const double c = std::cos(turn), s = std::sin(turn);
        const auto put = [&](double x, double y) { p.push_back({at.x + x * c - y * s, at.y + x * s + y * c}); };
        // Each step puts one point on each side, and step 0 puts the four corners. Every side
        // stops short of its far corner, which the next side supplies, so a total of 4 * per_side
        // points has no repeats by design.
        for (int32_t i = 0; i < per_side; ++i) {
            const double f = static_cast<double>(i) / per_side;
            put(-w / 2 + w * f, -h / 2);
            put(w / 2, -h / 2 + h * f);
            put(w / 2 - w * f, h / 2);
            put(-w / 2, h / 2 - h * f);
        }
        return p;
    }
    // Nearly on one line: a sliver whose width is a tiny share of its length.
    pts sliver(int32_t n, double length, double width, double turn, geo_point at) {
        pts p;
        const double c = std::cos(turn), s = std::sin(turn);
        for (int32_t i = 0; i < n; ++i) {
            const double x = length * unit(), y = width * (unit() - 0.5);
            p.push_back({at.x + x * c - y * s, at.y + x * s + y * c});
        }
        return p;
    }
    // Points on a coarse grid: many exactly collinear and repeated.
    pts grid(int32_t n, int32_t cells, double step, geo_point at) {
        pts p;
        // Each axis has cells positions. With 12 cells there are 144 places, so 300 points must
        // repeat some of them.
        for (int32_t i = 0; i < n; ++i)
            p.push_back({at.x + step * static_cast<double>(rng_() % uint64_t(cells)),
                         at.y + step * static_cast<double>(rng_() % uint64_t(cells))});
        return p;
    }
    // n is taken before the vector grows, so only original points are copied. The shuffle then
    // separates the copies, and the hull cannot rely on equal points being neighbours.
    void repeat_some(pts& p) {
        const size_t n = p.size();
        for (size_t i = 0; i < n / 3; ++i) p.push_back(p[rng_() % n]);
        std::shuffle(p.begin(), p.end(), rng_);
    }
    // Braces evaluate from left to right, so x is drawn before y on every compiler.
    geo_point somewhere() { return {between(-40.0, 40.0), between(-40.0, 40.0)}; }
    double turn() {
        // Axis-parallel, the eighth turns and any angle.
        const double steps[] = {0.0, std::numbers::pi / 4, std::numbers::pi / 2, std::numbers::pi};
        // About half the turns come from the list, where edges are exactly or nearly axis-parallel
        // and the level-edge case of the angle is reached.
        return rng_() % 2 ? steps[rng_() % 4] : between(0.0, 2.0 * std::numbers::pi);
    }

private:
    std::mt19937_64 rng_;
};

TEST(Hull, CalipersChooseTheSameRectangleAsEveryEdgeAgainstEveryPoint) {
    point_maker make(20261215);
    // Counts the hull orders the calipers accepted. Without it, a function that refused everything
    // would skip its comparisons unnoticed.
    int32_t convex_runs = 0;
    for (int32_t round = 0; round < 1200; ++round) {
        pts p;
        std::string kind;
        const geo_point at = make.somewhere();
        const double turn = make.turn();
        switch (round % 8) {
        case 0:
            kind = "cloud";
            p = make.cloud(make.count(3, 400), make.between(1e-3, 30.0), at);
            break;
        case 1:
            kind = "regular";
            p = make.regular(make.count(3, 300), make.between(1e-3, 10.0), turn, at);
            break;
        case 2:
            kind = "lined rectangle";
            p = make.lined_rect(make.count(1, 60), make.between(1e-2, 10.0), make.between(1e-2, 10.0), turn, at);
            break;
        case 3: {
            kind = "lined square";
            const double side = make.between(1e-2, 10.0);
            p = make.lined_rect(make.count(1, 60), side, side, turn, at);
            break;
        }
        case 4:
            kind = "sliver";
            p = make.sliver(make.count(3, 300), make.between(1e-2, 20.0), make.between(0.0, 1e-6), turn, at);
            break;
        case 5:
            kind = "grid";
            p = make.grid(make.count(3, 300), make.count(2, 12), make.between(1e-3, 1.0), at);
            break;
        case 6:
            kind = "rounded regular";
            p = rounded(make.regular(make.count(3, 300), make.between(1e-2, 10.0), turn, at));
            break;
        default:
            kind = "regular with a cloud inside";
            // With at least eight corners the polygon's sides stay 0.92 or more from the centre,
            // while the cloud reaches at most 0.85, so the added points never touch the hull.
            p = make.regular(make.count(8, 200), 1.0, turn, {0, 0});
            for (const geo_point q : make.cloud(50, 1.2, {-0.6, -0.6})) p.push_back(q);
            break;
        }
        // Since 3 and 8 share no factor, each of the eight kinds gets repeated points in 50 of its
        // 150 rounds.
        if (round % 3 == 0) make.repeat_some(p);
        SCOPED_TRACE(kind + " round " + std::to_string(round) + ", " + std::to_string(p.size()) + " points");
        const auto n = static_cast<int32_t>(p.size());
        expect_same_bits(points_min_area_rect(p.data(), n), reference::points_min_area_rect(p.data(), n));

        // The hull itself, clockwise as made, counter-clockwise, and started
        // elsewhere: each against the full scan of the same sequence.
        pts hull = hull_of(p);
        if (hull.size() < 3) continue;
        std::vector<pts> orders{hull, pts(hull.rbegin(), hull.rend())};
        orders.push_back(hull);
        // This reference is taken after the last push_back, because growing the vector would
        // invalidate it.
        pts& turned = orders.back();
        // Tied edges are settled by their place in the sequence, so starting halfway round can
        // change the expected winner. The calipers have to follow that too.
        std::rotate(turned.begin(), turned.begin() + static_cast<long>(hull.size() / 2), turned.end());
        for (const pts& h : orders) {
            const auto m = static_cast<int32_t>(h.size());
            const enclosing_rect want = reference::min_area_rect(h.data(), m);
            expect_same_bits(min_area_rect(h.data(), m), want);
            // The caliper function improves a rectangle handed to it, so got must begin with the
            // same bounding box and angle as reference::min_area_rect. Another start could win or
            // lose ties differently.
            enclosing_rect got;
            const geo_rect box = get_points_bounds(h.data(), m);
            got.centre = {(box.x1 + box.x2) / 2.0, (box.y1 + box.y2) / 2.0};
            got.w = box.x2 - box.x1;
            got.h = box.y2 - box.y1;
            got.angle = 90.0;
            if (hull_detail::calipers_min_area_rect(h.data(), m, got)) {
                ++convex_runs;
                expect_same_bits(got, want);
            }
        }
    }
    // The calipers, not the full scan, answered most of the hulls.
    EXPECT_GT(convex_runs, 1500);
}

TEST(Hull, CalipersLeaveOtherPolygonsToTheFullScan) {
    point_maker make(7);
    // The pulled-in points at radius 0.4 lie well inside the chords between their neighbours,
    // which are 0.81 from the centre, so the outline turns both ways.
    const pts star = [&] {
        pts p;  // ten points, every other one pulled in
        for (int32_t i = 0; i < 10; ++i) {
            const double a = 2.0 * std::numbers::pi * i / 10, r = i % 2 ? 0.4 : 1.0;
            p.push_back({r * std::cos(a), r * std::sin(a)});
        }
        return p;
    }();
    pts twice_round = make.regular(5, 1.0, 0.0, {0, 0});  // the five-pointed star, all turns one way
    // Going two corners ahead turns 144 degrees at each point. All turns have the same sign, but
    // they add up to far more than 360 degrees, so a test of signs alone would take this for
    // convex.
    twice_round = {twice_round[0], twice_round[2], twice_round[4], twice_round[1], twice_round[3],
                   twice_round[0], twice_round[2], twice_round[4], twice_round[1], twice_round[3]};
    pts flat;
    for (int32_t i = 0; i < 12; ++i) flat.push_back({0.1 * i, 0.2 * i});
    pts not_finite = make.regular(12, 1.0, 0.0, {0, 0});
    not_finite[5].x = std::nan("");
    const struct row {
        std::string name;
        pts points;
    } rows[] = {{"star", star}, {"winds twice", twice_round}, {"no area", flat}, {"not finite", not_finite}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The rectangle is passed for updating, so a refusal must leave the caller's values in
        // place. The full scan can then start from them.
        enclosing_rect untouched{{1, 2}, 3, 4, 5};
        const auto n = static_cast<int32_t>(r.points.size());
        EXPECT_FALSE(hull_detail::calipers_min_area_rect(r.points.data(), n, untouched));
        EXPECT_EQ(untouched.w, 3.0);
        expect_same_bits(min_area_rect(r.points.data(), n), reference::min_area_rect(r.points.data(), n));
    }
}

// An arc's centre line needs no hull: the rectangle the calipers find along
// the chain is the one the full search finds among its hull's edges (the
// same area, centre and sides; the same direction unless the sides are
// equal or a whole turn leaves every edge alike, when the first is taken).
// Tiny arcs, whose edges are all too short to count, keep the axis-parallel
// box.
TEST(Hull, ArcChainsGiveTheRectangleOfTheFullSearch) {
    // d is the diameter, and the angles are in degrees. An end below the start describes a
    // clockwise arc.
    struct arc_case {
        double cx, cy, d, start, end;
    };
    std::vector<arc_case> cases{{0, 0, 2, 0, 90},        {1, 1, 2, 0, 180},      {-3, 7, 0.5, 30, 300},
                                {0, 0, 0.0356, 0, 360},  {12, -4, 0.118, 180, 270.097}, {0, 0, 2, 90, -45},
                                {5, 5, 1, 10, 369.5},    {0, 0, 1e-6, 0, 120},   {0, 0, 2, 0, 0.5},
                                {20, 20, 0.01, -170, 170}, {12, -4, 0.2362, 0, 360},
                                {0, 0, 2, 90, -270}};
    std::mt19937 random(110);
    std::uniform_real_distribution<double> where(-20, 20), size(1e-3, 5), angle(-360, 360);
    for (int32_t i = 0; i < 300; ++i) {
        // Drawn first because it serves twice: the end is this start plus a sweep of up to a whole
        // turn either way.
        const double s = angle(random);
        cases.push_back({where(random), where(random), size(random), s, s + angle(random)});
    }
    for (const arc_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.d) + " from " + std::to_string(c.start) + " to " + std::to_string(c.end));
        shape_arc a{};
        a.cx = c.cx;
        a.cy = c.cy;
        a.diameter = c.d;
        a.start_angle = c.start;
        a.end_angle = c.end;
        geo_point p[uniform_max_points];
        const int32_t n = shape_arc_to_points(a, p);
        if (std::fabs(c.end - c.start) > 360.0) continue;  // overlapping itself: not a convex chain
        // A whole turn is a regular polygon: its first edge is measured.
        const enclosing_rect got = convex_chain_min_area_rect(p, n, std::fabs(c.end - c.start) == 360.0);
        const enclosing_rect want = points_min_area_rect(p, n);
        // The floor of 1e-3 keeps the tolerance for the arc of diameter 1e-6 from shrinking along
        // with it.
        const double scale = std::max(c.d, 1e-3);
        EXPECT_NEAR(got.w * got.h, want.w * want.h, 1e-12 * scale * scale);
        // Round a whole turn, or nearly, many edges give rectangles of the
        // same area within rounding, turned and shifted by a chord's height.
        if (std::fabs(c.end - c.start) > 359.0) {
            EXPECT_NEAR(got.centre.x, want.centre.x, 1e-4 * scale);
            EXPECT_NEAR(got.centre.y, want.centre.y, 1e-4 * scale);
            continue;
        }
        // The allowance grows with the distance from the origin, since coordinates near 20 carry
        // coarser rounding than the arc's own size suggests.
        EXPECT_NEAR(got.centre.x, want.centre.x, 1e-12 * (scale + std::fabs(c.cx)));
        EXPECT_NEAR(got.centre.y, want.centre.y, 1e-12 * (scale + std::fabs(c.cy)));
        // The two searches may settle on edges at right angles to each other, which swaps w and h,
        // so the longer and shorter sides are compared instead.
        EXPECT_NEAR(std::max(got.w, got.h), std::max(want.w, want.h), 1e-12 * scale);
        EXPECT_NEAR(std::min(got.w, got.h), std::min(want.w, want.h), 1e-12 * scale);
        // With nearly equal sides, rounding decides which is longer, and the direction could jump
        // by 90 degrees.
        if (std::fabs(want.w - want.h) < 1e-9 * scale) continue;
        // The direction of the longer side, modulo a half turn.
        const auto long_side = [](const enclosing_rect& r) {
            // Swapped descriptions of one rectangle agree here: w 2, h 1, angle -60 gives 750 mod
            // 180 = 30, and w 1, h 2, angle 30 gives 30 as well. Adding 720 keeps fmod away from
            // negative values.
            return std::fmod((r.w >= r.h ? r.angle + 90.0 : r.angle) + 720.0, 180.0);
        };
        const double turn = std::fabs(long_side(got) - long_side(want));
        // Directions wrap at 180, so 179.9999999 and 0 count as neighbours.
        EXPECT_LT(std::min(turn, 180.0 - turn), 1e-6);
    }
    const pts none{};
    EXPECT_EQ(convex_chain_min_area_rect(none.data(), 0).w, 0.0);
}

}  // namespace
