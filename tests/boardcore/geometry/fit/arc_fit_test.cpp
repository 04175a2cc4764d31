/*
 * Checks the fitting of arcs to chains of points, from its building blocks (circle through three
 * points, turn limit of a run, cleaning of a chain) up to whole outlines and open strokes. The
 * larger tests go round in a circle: arcs are turned into points, fitted back, and compared with
 * the arcs they came from. Tolerance and maximum angle are settings outside the context, so the
 * fixture resets them around each of its tests, while each fit keeps its working state in the
 * context. A fit result of 0 means that no path was made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "geometry/arc_fit.h"
#include "geometry/arc_flatten.h"
#include "geometry/hull.h"
#include "geometry/plane.h"
#include "geometry/shape.h"

using namespace dova::boardcore;

namespace {

constexpr double pi = std::numbers::pi;
using pts = std::vector<geo_point>;

// Every test starts from the default settings and leaves them so.
class ArcFit : public ::testing::Test {
protected:
    void SetUp() override {
        set_arc_fit_tolerance(0.0005);
        set_arc_fit_max_angle(6.0);
    }
    // The settings outlive the fixture object, so a test that changes them would otherwise affect
    // those that run after it.
    void TearDown() override { SetUp(); }

    // The points are taken by value because the fit is handed a writable array, and callers such
    // as the round-trip test still need their own chain. The kind of chain is left at its default;
    // tests of open strokes call the fit directly.
    int32_t fit(pts points, std::vector<arc_vertex>& out) {
        return fit_arcs_to_points(ctx, points.data(), static_cast<int32_t>(points.size()), out);
    }
    arc_fit_context ctx;
};

// Runs counter-clockwise from angle 0 and does not repeat the first point at the end.
pts regular_polygon(int n, double r, geo_point c = {}) {
    pts p;
    for (int i = 0; i < n; ++i) p.push_back({c.x + r * std::cos(2 * pi * i / n), c.y + r * std::sin(2 * pi * i / n)});
    return p;
}

// Takes the diameter, not the radius, so callers that think in radii pass 2 * r.
arc_vertex arc(geo_point c, double d, double s, double e) { return {0.0, c.x, c.y, d, s, e}; }

pts flatten(const std::vector<arc_vertex>& path) {
    pts out;
    append_flattened_path(path.data(), static_cast<int32_t>(path.size()), out);
    return out;
}

// With 72 sides each step turns 5 degrees, below the maximum of 6. Corners fall on 0, 90, 180 and
// 270 degrees, so the box is exactly 2 by 2 and gives the diameter. The points run
// counter-clockwise, but the two half arcs go clockwise: 180 down to 0, then 360 down to 180.
TEST_F(ArcFit, RegularPolygonOfManySidesIsOneCircle) {
    std::vector<arc_vertex> out;
    ASSERT_EQ(fit(regular_polygon(72, 1.0, {2.0, -1.0}), out), 2);
    ASSERT_EQ(out.size(), 2u);
    for (const arc_vertex& v : out) {
        EXPECT_NEAR(v.x, 2.0, 1e-9);
        EXPECT_NEAR(v.y, -1.0, 1e-9);
        EXPECT_NEAR(v.diameter, 2.0, 1e-9);  // the box's smaller side
    }
    EXPECT_EQ(out[0].start_angle, 180.0);
    EXPECT_EQ(out[0].end_angle, 0.0);
    EXPECT_EQ(out[1].start_angle, 360.0);
    EXPECT_EQ(out[1].end_angle, 180.0);
}

TEST_F(ArcFit, SquareGivesItsCornersClockwise) {
    std::vector<arc_vertex> out;
    ASSERT_EQ(fit({{3.5, 1.5}, {2.5, 1.5}, {2.5, 2.5}, {3.5, 2.5}}, out), 4);
    // Offsets from the centre (3, 2), in the order expected: lower left, upper left, upper right,
    // lower right. The input starts at the lower right corner, so the result does not keep the
    // starting point.
    const pts want{{-0.5, -0.5}, {-0.5, 0.5}, {0.5, 0.5}, {0.5, -0.5}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(arc_vertex_is_plain(out[i]));
        EXPECT_NEAR(out[i].x, 3.0 + want[i].x, 1e-9) << i;
        EXPECT_NEAR(out[i].y, 2.0 + want[i].y, 1e-9) << i;
    }
}

TEST_F(ArcFit, TriangleAndSlightlyRoundedSquareAreNotShortened) {
    // This odd arc marks the vector, to show that a failed fit does not clear or extend it.
    std::vector<arc_vertex> out{arc({9, 9}, 1, 0, 1)};
    EXPECT_EQ(fit({{0, 0}, {1, 0}, {0, 1}}, out), 0);
    EXPECT_EQ(out.size(), 1u);  // untouched on failure

    // A 1 by 1 square with corners rounded at 0.05: too far from the fully
    // rounded area for the rectangle fit, so the corners come from arc runs.
    std::vector<arc_vertex> rounded;
    // The arc centres lie at 0.45 from the middle. The first arc ends at (0.45, 0.5) and the next
    // starts at (-0.45, 0.5), so the straight sides are the gaps between arcs and need no vertices
    // of their own.
    const double r = 0.05, h = 0.5 - r;
    rounded.push_back(arc({h, h}, 2 * r, 0, 90));
    rounded.push_back(arc({-h, h}, 2 * r, 90, 180));
    rounded.push_back(arc({-h, -h}, 2 * r, 180, 270));
    rounded.push_back(arc({h, -h}, 2 * r, 270, 360));
    ASSERT_GT(fit(flatten(rounded), out), 0);
    // The marker arc from above has diameter 1 and would fail the check below, so this also proves
    // that a successful fit replaces the old contents.
    int arcs = 0;
    for (const arc_vertex& v : out)
        if (!arc_vertex_is_plain(v)) {
            ++arcs;
            EXPECT_NEAR(v.diameter, 2 * r, 1e-6);
        }
    EXPECT_EQ(arcs, 4);
}

// The context holds the limits really used, and the settings keep what was asked for. An angle of
// 50 is used as 30 and an angle of 1 as 3, while the getters still return 50 and 1.0 after the
// first fit.
TEST_F(ArcFit, SettingsAreClampedForOneFitOnly) {
    set_arc_fit_max_angle(50.0);
    set_arc_fit_tolerance(1.0);
    std::vector<arc_vertex> out;
    fit({{0, 0}, {2, 0}, {2, 1}, {1, 1.2}, {0, 1}}, out);
    EXPECT_EQ(ctx.max_angle, 30.0);
    EXPECT_DOUBLE_EQ(ctx.tolerance, 0.4);
    EXPECT_EQ(arc_fit_max_angle(), 50.0);
    EXPECT_EQ(arc_fit_tolerance(), 1.0);

    set_arc_fit_max_angle(1.0);
    fit({{0, 0}, {2, 0}, {2, 1}, {1, 1.2}, {0, 1}}, out);
    EXPECT_EQ(ctx.max_angle, 3.0);
}

// Points on one line or repeated points have no circle and must be refused, also when the line is
// vertical and has no slope. A very large circle counts as a line: radius 5 is accepted, radius 11
// is not.
TEST(CircleThroughPoints, Cases) {
    struct row {
        const char* name;
        geo_point a, b, c;
        bool ok;
        geo_point centre;
        double radius;
    };
    const double s = std::sqrt(0.5);
    const row rows[] = {
        {"unit circle", {1, 0}, {0, 1}, {-1, 0}, true, {0, 0}, 1},
        {"first two share x", {2, 0}, {2, 2}, {3, 1}, true, {2, 1}, 1},
        {"radius 5", {5 + 3, 3}, {3 + 5 * s, 3 + 5 * s}, {3, 3 + 5}, true, {3, 3}, 5},
        {"horizontal line", {0, 1}, {1, 1}, {2, 1}, false, {}, 0},
        {"vertical line", {1, 0}, {1, 1}, {1, 2}, false, {}, 0},
        {"repeated point", {0, 0}, {0, 0}, {1, 1}, false, {}, 0},
        {"collinear slope", {0, 0}, {1, 1}, {2, 2}, false, {}, 0},
        {"radius 11", {11, 0}, {11 * s, 11 * s}, {0, 11}, false, {}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The rows are const, so the first and last point go in as local copies. Centre and radius
        // are compared only after a success.
        geo_point a = r.a, c = r.c, centre{};
        double radius = 0;
        ASSERT_EQ(circle_through_points(a, r.b, c, centre, radius), r.ok);
        if (!r.ok) continue;
        EXPECT_NEAR(centre.x, r.centre.x, 1e-9);
        EXPECT_NEAR(centre.y, r.centre.y, 1e-9);
        EXPECT_NEAR(radius, r.radius, 1e-9);
    }
}

// A run may turn at most 30 degrees per point about its centre, whatever the
// tolerance.
TEST_F(ArcFit, RunsTurningTooFastAreNoArcs) {
    // Nine sides turn 40 degrees per point and thirteen about 27.7, one on each side of the limit.
    for (int n : {9, 13}) {
        SCOPED_TRACE(n);
        pts p = regular_polygon(n, 1.0);
        // The run check is called without a whole fit, so the context is filled by hand, and the
        // segments must be built before the check. The tolerance of 10 is far larger than the
        // circle, so only the turn can reject the run.
        ctx.points = p.data();
        ctx.count = n;
        ctx.tolerance = 10.0;
        build_fit_segments(p.data(), n, ctx.segments);
        double dev = 0;
        EXPECT_EQ(check_arc_run(ctx, 1, 6, dev), n == 13);
    }
}

// The point (0.5, 0) lies on the line from (0, 0) to (1, 0) and goes. Of the three points near (1,
// 1) the last one stays. The final point stays too, although it is only 1e-6 from the first: the
// two ends are not compared with each other.
TEST_F(ArcFit, CleaningDropsRepeatsAndStraightRuns) {
    pts p{{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {1, 1 + 1e-6}, {1, 1 + 2e-6}, {0, 1}, {0, 1e-6}};
    // The chain is shortened in place and the new count returned; what lies behind that count is
    // cut off before comparing.
    const int32_t n = clean_point_chain(p.data(), static_cast<int32_t>(p.size()), 0.0005);
    p.resize(static_cast<size_t>(n));
    const pts want{{0, 0}, {1, 0}, {1, 1 + 2e-6}, {0, 1}, {0, 1e-6}};
    ASSERT_EQ(p.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        // Exact comparison is right here because points are kept or dropped, not moved or
        // averaged.
        EXPECT_EQ(p[i].x, want[i].x) << i;
        EXPECT_EQ(p[i].y, want[i].y) << i;
    }
}

// Paths of arcs joined by straight lines, flattened and fitted back: every
// arc comes back with its centre and diameter, and no other arc appears.
TEST_F(ArcFit, FlattenedArcPathsFitBack) {
    // A fixed seed makes a failing path come back on the next run.
    std::mt19937 rng(20261213);
    std::uniform_real_distribution<double> radius(0.08, 0.3), sweep(70.0, 150.0), ring(0.8, 1.5);
    std::uniform_int_distribution<int> arcs_in_path(3, 6);
    for (int path_no = 0; path_no < 10; ++path_no) {
        std::vector<arc_vertex> path;
        const int k = arcs_in_path(rng);
        const double big = ring(rng);
        // The centres sit evenly on a ring and each arc bulges outwards about its own direction.
        // Even with six arcs on the smallest ring, neighbouring centres are 0.8 apart while two
        // radii add up to at most 0.6, so the arcs cannot touch.
        for (int i = 0; i < k; ++i) {
            const double phi = 360.0 * i / k;
            const double half = sweep(rng) / 2;
            const geo_point c{big * std::cos(phi * pi / 180), big * std::sin(phi * pi / 180)};
            path.push_back(arc(c, 2 * radius(rng), phi - half, phi + half));
        }
        std::string row = "path " + std::to_string(path_no) + ":";
        for (const arc_vertex& a : path)
            row += " {" + std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(a.diameter) + "," +
                   std::to_string(a.start_angle) + "," + std::to_string(a.end_angle) + "}";
        SCOPED_TRACE(row);

        pts flat = flatten(path);
        const double area = polygon_area(static_cast<int32_t>(flat.size()), flat.data());
        const double length = polygon_perimeter(flat.data(), static_cast<int32_t>(flat.size()));
        std::vector<arc_vertex> out;
        ASSERT_GT(fit(flat, out), 0);
        // The fitted path runs the same way round the same area.
        const pts again = flatten(out);
        // Moving an outline sideways by the tolerance changes its area by about its length times
        // the tolerance, which gives the bound.
        EXPECT_NEAR(polygon_area(static_cast<int32_t>(again.size()), again.data()), area,
                    length * arc_fit_tolerance());
        const double tol = arc_fit_tolerance();
        // Compares centre and diameter but not the angles, so a shortened arc would still match
        // here; the area check above covers the shape as a whole.
        const auto same = [&](const arc_vertex& a, const arc_vertex& b) {
            return std::hypot(a.x - b.x, a.y - b.y) <= tol && std::fabs(a.diameter - b.diameter) <= tol;
        };
        // Checked both ways: first that no original arc is lost, then that no fitted arc is
        // without an original.
        for (const arc_vertex& want : path) {
            bool found = false;
            for (const arc_vertex& got : out) found = found || (!arc_vertex_is_plain(got) && same(got, want));
            EXPECT_TRUE(found) << "arc at " << want.x << "," << want.y << " lost";
        }
        for (const arc_vertex& got : out) {
            if (arc_vertex_is_plain(got)) continue;
            bool known = false;
            for (const arc_vertex& want : path) known = known || same(got, want);
            EXPECT_TRUE(known) << "stray arc at " << got.x << "," << got.y;
        }
    }
}

// Points of an arc from angle a to b [deg] in steps of about step degrees,
// both ends included.
pts arc_points(geo_point c, double r, double a, double b, double step) {
    // Rounding up keeps the real step no larger than asked: 90 degrees in steps of 3 give 30
    // pieces and 31 points. At least one piece is used, so equal angles do not divide by zero.
    // With b below a the points run clockwise.
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(b - a) / step)));
    pts p;
    for (int i = 0; i <= n; ++i) {
        const double t = (a + (b - a) * i / n) * pi / 180;
        p.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
    return p;
}

// Each point is compared only with the last one kept. An end shared by two parts therefore appears
// once, while a full circle keeps its last point on top of its first, which the closed case below
// relies on.
pts joined(std::initializer_list<pts> parts) {
    pts out;
    for (const pts& part : parts)
        for (const geo_point& q : part)
            if (out.empty() || std::hypot(out.back().x - q.x, out.back().y - q.y) > 1e-12) out.push_back(q);
    return out;
}

geo_point start_of(const arc_vertex& v) { return arc_vertex_start_point(v); }
geo_point end_of(const arc_vertex& v) { return arc_vertex_end_point(v); }

// An open stroke keeps its first and last point and every edge between
// them; only a stroke whose ends meet is fitted as an outline.
TEST_F(ArcFit, OpenStrokesKeepTheirEnds) {
    struct row {
        std::string name;
        pts points;
        double tolerance;
        bool closed;        // fitted as an outline
        size_t elements;
        int arcs;
        geo_point first, last;  // of the path (open strokes only)
    };
    // Goes clockwise over the top from (0, 5) to (1, 5), so in the first row it is reached by an
    // edge of length 5 and left by one of length 1.
    const pts half_circle = arc_points({0.5, 5}, 0.5, 180, 0, 2);
    const row rows[] = {
        // The longest edge is the first: a closed reading would rotate the
        // chain to start after it and lose it as the closing edge.
        {"line, half circle, line", joined({{{0, 0}}, half_circle, {{1, 4}}}), 2e-4, false, 3, 1, {0, 0}, {1, 4}},
        {"starts on an arc", joined({arc_points({0, 0}, 1, 0, 90, 3), {{-2, 1}, {-2, 3}}}), 5e-4, false, 4, 1, {1, 0},
         {-2, 3}},
        {"ends on an arc", joined({{{-3, 0}, {-3, 1}}, arc_points({-2, 1}, 1, 180, 0, 3)}), 5e-4, false, 2, 1, {-3, 0},
         {-1, 1}},
        {"zigzag without arcs", {{0, 0}, {1, 1}, {1.5, 1}, {2, 1}, {3, 0}, {4, 1}}, 5e-4, false, 5, 0, {0, 0}, {4, 1}},
        {"ends meet: a circle", joined({arc_points({0, 0}, 1, 180, -180, 5)}), 5e-4, true, 2, 2, {}, {}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        set_arc_fit_tolerance(c.tolerance);
        std::vector<arc_vertex> out;
        // The fit is asked for an open chain in each row. It may still decide on an outline when
        // the ends meet, and the context tells which reading was used.
        ASSERT_EQ(fit_arcs_to_points(ctx, pts(c.points).data(), static_cast<int32_t>(c.points.size()), out,
                                     fit_chain::open),
                  static_cast<int32_t>(c.elements));
        ASSERT_EQ(out.size(), c.elements);
        EXPECT_EQ(ctx.closed, c.closed);
        int arcs = 0;
        for (const arc_vertex& v : out) arcs += !arc_vertex_is_plain(v);
        EXPECT_EQ(arcs, c.arcs);
        // An outline has no first or last point to keep, and its row leaves them blank.
        if (c.closed) continue;
        EXPECT_NEAR(start_of(out.front()).x, c.first.x, 1e-9);
        EXPECT_NEAR(start_of(out.front()).y, c.first.y, 1e-9);
        EXPECT_NEAR(end_of(out.back()).x, c.last.x, 1e-9);
        EXPECT_NEAR(end_of(out.back()).y, c.last.y, 1e-9);
    }
    // The half circle of the first row comes back whole, starting where the
    // first edge ends.
    set_arc_fit_tolerance(2e-4);
    std::vector<arc_vertex> out;
    pts p = rows[0].points;
    ASSERT_EQ(fit_arcs_to_points(ctx, p.data(), static_cast<int32_t>(p.size()), out, fit_chain::open), 3);
    EXPECT_NEAR(start_of(out[1]).x, 0, 1e-9);
    EXPECT_NEAR(start_of(out[1]).y, 5, 1e-9);
    EXPECT_NEAR(out[1].x, 0.5, 1e-9);
    EXPECT_NEAR(out[1].y, 5, 1e-9);
    EXPECT_NEAR(out[1].diameter, 1, 1e-9);
    // The sweep may be stored falling, as for a clockwise arc, so only its size is compared.
    EXPECT_NEAR(std::fabs(out[1].end_angle - out[1].start_angle), 180, 1e-6);
}

// Distance from p to a path of plain vertices and arcs, read open (no edge
// from its last element back to its first), arcs measured as arcs.
double distance_to_open_path(geo_point p, const std::vector<arc_vertex>& path) {
    // An empty path leaves this huge value, which fails a later distance check instead of passing
    // as zero.
    double best = 1e300;
    geo_point prev{};
    for (size_t i = 0; i < path.size(); ++i) {
        const arc_vertex& v = path[i];
        const geo_point s = start_of(v);
        // The straight piece between two elements runs from the end of one to the start of the
        // next; where they join it shrinks to a point.
        if (i > 0) best = std::min(best, point_segment_distance(p, prev, s));
        best = std::min(best, std::hypot(p.x - s.x, p.y - s.y));
        if (!arc_vertex_is_plain(v)) {
            const geo_point e = end_of(v);
            best = std::min(best, std::hypot(p.x - e.x, p.y - e.y));
            // On the arc's circle where the point's direction lies within the sweep.
            const double lo = std::min(v.start_angle, v.end_angle), hi = std::max(v.start_angle, v.end_angle);
            // The direction comes out between -180 and 180 and is raised by whole turns until it
            // is not below the sweep. For an arc from 200 to 300, a point at -100 becomes 260 and
            // counts as beside the arc. Outside the sweep only the two arc ends measured above
            // count.
            double a = std::atan2(p.y - v.y, p.x - v.x) * 180 / pi;
            while (a < lo) a += 360;
            if (a <= hi) best = std::min(best, std::fabs(std::hypot(p.x - v.x, p.y - v.y) - v.diameter / 2));
        }
        prev = end_of(v);
    }
    return best;
}

// Random open strokes of straight edges and flattened arcs: after fitting,
// each keeps its two end points, and every straight edge longer than the
// tolerance still lies on the path.
TEST_F(ArcFit, RandomOpenStrokesKeepEndsAndStraightEdges) {
    std::mt19937 rng(26);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double tol = arc_fit_tolerance();
    int fitted = 0;
    for (int stroke = 0; stroke < 200; ++stroke) {
        pts p{{unit(rng) * 4 - 2, unit(rng) * 4 - 2}};
        std::vector<std::pair<geo_point, geo_point>> straight;
        double heading = unit(rng) * 360;
        const int pieces = 2 + static_cast<int>(unit(rng) * 5);
        for (int k = 0; k < pieces; ++k) {
            const geo_point at = p.back();
            if (unit(rng) < 0.5) {
                // The product of two random numbers favours short edges. The shortest is 0.002,
                // four times the default tolerance, so short edges that a fit could easily swallow
                // are well represented.
                const double len = 0.002 + unit(rng) * unit(rng) * 1.5;
                heading += unit(rng) * 180 - 90;
                const geo_point to{at.x + len * std::cos(heading * pi / 180), at.y + len * std::sin(heading * pi / 180)};
                straight.emplace_back(at, to);
                p.push_back(to);
            } else {
                // An arc leaving along the heading, to either side.
                const double r = 0.05 + unit(rng) * 1.0, sweep = 30 + unit(rng) * 240;
                const double side = unit(rng) < 0.5 ? 1 : -1;
                // The centre lies at a right angle to the heading, so the arc leaves without a
                // corner. With heading 0 and side 1 it is straight above the last point, the arc
                // starts at -90 as seen from the centre, and a sweep of 60 leaves the heading at
                // 60.
                const double to_centre = (heading + side * 90) * pi / 180;
                const geo_point c{at.x + r * std::cos(to_centre), at.y + r * std::sin(to_centre)};
                const double a0 = heading - side * 90;
                const pts run = arc_points(c, r, a0, a0 + side * sweep, 2 + unit(rng) * 4);
                // The first point of the run is the last point of the stroke and is skipped to
                // avoid a repeat.
                p.insert(p.end(), run.begin() + 1, run.end());
                heading += side * sweep;
            }
        }
        // Strokes whose ends come within 0.005 of each other are left out, since they might be
        // fitted as an outline, which need not keep its ends.
        if (std::hypot(p.front().x - p.back().x, p.front().y - p.back().y) <= 10 * tol) continue;
        std::string row = "{";
        for (const geo_point& q : p) row += "{" + std::to_string(q.x) + "," + std::to_string(q.y) + "},";
        SCOPED_TRACE("stroke " + std::to_string(stroke) + ": " + row + "}");
        pts work = p;
        std::vector<arc_vertex> out;
        // A stroke that gives no path is no failure by itself. The count at the end makes sure
        // that enough strokes were really checked.
        if (fit_arcs_to_points(ctx, work.data(), static_cast<int32_t>(work.size()), out, fit_chain::open) == 0)
            continue;
        ++fitted;
        ASSERT_FALSE(ctx.closed);
        EXPECT_NEAR(start_of(out.front()).x, p.front().x, 1e-9);
        EXPECT_NEAR(start_of(out.front()).y, p.front().y, 1e-9);
        EXPECT_NEAR(end_of(out.back()).x, p.back().x, 1e-9);
        EXPECT_NEAR(end_of(out.back()).y, p.back().y, 1e-9);
        for (const auto& [a, b] : straight) {
            if (std::hypot(b.x - a.x, b.y - a.y) <= tol) continue;
            // Points inside the edge are tested as well as its ends, since an arc through both
            // ends would pass a test of the ends alone.
            for (const double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                const geo_point q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
                EXPECT_LE(distance_to_open_path(q, out), tol + 1e-9) << "edge point " << q.x << "," << q.y;
            }
        }
    }
    // Without this the test would also pass if nearly all fits gave up.
    EXPECT_GT(fitted, 150);
}

}  // namespace
