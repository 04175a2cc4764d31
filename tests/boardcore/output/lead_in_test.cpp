/*
 * Checks the choice of a pierce point in stages: the candidates around one vertex, the clearance
 * of one candidate, the best candidate of a whole contour, then arc contours and complete pads.
 * Rebuilt arc contours are judged by geometry, with helpers that measure the distance to a path,
 * sample it and add up its sweeps, because the rebuilt path may start anywhere on the outline. The
 * complete pads need polycalc, which their fixture binds before each test. The tests before them
 * call the lead-in functions without it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "laser_test_support.h"
#include "output/laser/lead_in.h"
#include "output/laser/pad_cut_paths.h"
#include "output/polycalc_operations.h"

using namespace dova::boardcore;
using namespace laser_test;

// Pierce points and lead-ins: the fan of candidates, their clearance, the
// choice among them, and arc contours rebuilt to start at the contact.

namespace {

TEST(LeadInFan, EighteenPointsFromTheBisectorCounterClockwise) {
    geo_point fan[lead_in_fan_points];
    const double x = 0.004;
    // The neighbours lie at 0 and 90 degrees, so the bisector is at 45 and the points follow in
    // steps of 10. Point 13 is at 175 degrees and point 14 at 185, which atan2 reports as -175;
    // hence the 360 taken off from index 14 on.
    ASSERT_EQ(lead_in_fan({1, 0}, {0, 0}, {0, 1}, x, fan), 18);
    EXPECT_NEAR(fan[0].x, x / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(fan[0].y, x / std::sqrt(2.0), 1e-15);
    for (int i = 0; i < 18; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(distance(fan[i], {0, 0}), x, 1e-15);
        EXPECT_NEAR(std::atan2(fan[i].y, fan[i].x) * 180 / M_PI, 45.0 + 10.0 * i - (i >= 14 ? 360.0 : 0.0), 1e-9);
    }
    // No fan when a neighbour is the vertex itself, or the corner folds back.
    EXPECT_EQ(lead_in_fan({0, 0}, {0, 0}, {0, 1}, x, fan), 0);
    EXPECT_EQ(lead_in_fan({1, 0}, {0, 0}, {0, 0}, x, fan), 0);
    EXPECT_EQ(lead_in_fan({1, 0}, {0, 0}, {-1, 0}, x, fan), 0);
    // A length that is not a number gives no fan either, although the corner itself is good.
    EXPECT_EQ(lead_in_fan({1, 0}, {0, 0}, {0, 1}, std::numeric_limits<double>::quiet_NaN(), fan), 0);
}

TEST(LeadInClearance, DistanceToTheContourOrMinusOne) {
    // The square, the notched and the huge contour run clockwise while the grazed one runs
    // counter-clockwise, so the clearance is checked for both directions.
    const std::vector<geo_point> square{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // A notch from the top reaching down between x = 0.4 and 0.6 to y = 0.2.
    const std::vector<geo_point> notched{{0, 0}, {0, 1}, {0.4, 1}, {0.4, 0.2}, {0.6, 0.2}, {0.6, 1}, {1, 1}, {1, 0}};
    const std::vector<geo_point> huge{{0, 0}, {0, 120}, {120, 120}, {120, 0}};
    // A notch at the top right whose mouth corners lie on the line x + y = 1
    // and whose floor dips below it: a lead-in along that line touches the
    // two corners and runs outside between them.
    const std::vector<geo_point> grazed{{0, 0},        {1, 0},     {1, 0.4}, {0.6, 0.4},
                                        {0.45, 0.45}, {0.4, 0.6}, {0.4, 1}, {0, 1}};
    // k is the index of the vertex the lead-in runs to, p the candidate pierce point, and want the
    // expected clearance, with -1 for a candidate that is refused. A null contour stands for the
    // two-point list below.
    struct row {
        std::string name;
        const std::vector<geo_point>* contour;
        int32_t k;
        geo_point p;
        double want;
    };
    // In the notch row the line from (0, 0) to (0.8, 0.5) is at y = 0.25 when it reaches x = 0.4.
    // That is above the notch floor at 0.2, so it leaves the contour there. The point (0.2, 0.1)
    // stays below the floor, and its nearest edge is the bottom one, 0.1 away.
    const std::vector<row> rows = {
        {"nearest to an edge at the vertex", &square, 0, {0.1, 0.3}, 0.1},
        {"nearest to a far edge", &square, 0, {0.3, 0.95}, 0.05},
        {"lead-in crosses the notch", &notched, 0, {0.8, 0.5}, -1},
        {"beside the notch, clear of it", &notched, 0, {0.2, 0.1}, 0.1},
        {"lead-in grazing two far corners", &grazed, 1, {0.1, 0.9}, -1},
        {"within 1e-6 of a far edge", &square, 0, {0.5, 1 - 5e-7}, -1},
        {"just beyond 1e-6 of a far edge", &square, 0, {0.5, 1 - 2e-6}, 2e-6},
        {"a clearance of 50 or more", &huge, 0, {60, 60}, -1},
        {"just under 50", &huge, 0, {49.9, 60}, 49.9},
        {"two points are no contour", nullptr, 0, {0.1, 0.1}, -1},
    };
    const std::vector<geo_point> two{{0, 0}, {1, 0}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(lead_in_clearance(r.contour ? *r.contour : two, r.k, r.p), r.want, 1e-12);
    }
}

TEST(FindLeadInPoint, LargestClearanceTiesToSmallerXThenY) {
    // A parallelogram: its two obtuse corners give equal clearances, the
    // one at (1, 1) with the smaller x, the one at (2, 0) with the smaller
    // y. Whichever vertex comes first, the smaller x wins.
    const std::vector<geo_point> base{{0, 0}, {2, 0}, {3, 1}, {1, 1}};
    const double x = 0.1;
    // At (1, 1) the neighbours lie at 0 and -135 degrees, so the bisector points to -67.5. A
    // candidate there is 0.1 x sin 67.5 = 0.092 from both edges, against 0.1 x sin 22.5 = 0.038 at
    // the sharp corners. That is why the obtuse corners win.
    const geo_point want{1 + x * std::cos(-67.5 * M_PI / 180), 1 + x * std::sin(-67.5 * M_PI / 180)};
    // Four starting vertices in both directions give eight orders of the same contour. A tie
    // settled by whichever vertex is met first would fail in some of them.
    for (size_t start = 0; start < base.size(); ++start) {
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(std::to_string(start) + (reversed ? " reversed" : ""));
            std::vector<geo_point> c;
            for (size_t i = 0; i < base.size(); ++i) c.push_back(base[(start + i) % base.size()]);
            if (reversed) std::reverse(c.begin(), c.end());
            geo_point p{};
            bool found = false;
            // k counts in the rotated and perhaps reversed contour c, so its value differs from
            // run to run. The checks below look up the vertex in c instead of expecting a fixed
            // index.
            const int32_t k = find_lead_in_point(c, x, p, found);
            EXPECT_TRUE(found);
            EXPECT_NEAR(p.x, want.x, 1e-12);
            EXPECT_NEAR(p.y, want.y, 1e-12);
            EXPECT_EQ(c[static_cast<size_t>(k)].x, 1.0);
            EXPECT_EQ(c[static_cast<size_t>(k)].y, 1.0);
        }
    }
    // A lead-in longer than the contour is wide finds nothing: the first
    // vertex, index 0.
    geo_point p{};
    // Starts as true so that the call has to clear it.
    bool found = true;
    EXPECT_EQ(find_lead_in_point(std::vector<geo_point>{{0, 0}, {0.01, 0}, {0, 0.01}}, 1.0, p, found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 0.0);
}

// A circle given as one element of 360 degrees gets its pierce point on the radius to its start
// point, and the path is left as it was, since it already starts at the contact.
TEST(AddQieruArcs, FullCirclePiercesOnItsStartRadius) {
    struct row {
        std::string name;
        double diameter;
        geo_point want;
    };
    // The circle of 0.010 starts at x = 1 + 0.005, and 0.004 inwards from there is 1.001. In the
    // circle of 0.006 the same step would go past the centre, because the radius is only 0.003, so
    // the centre is taken.
    const std::vector<row> rows = {
        {"smaller than twice the lead-in: the centre", 0.006, {1, 2}},
        {"larger: 0.004 in from the start point", 0.010, {1.001, 2}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        arc_contour path{{0, 1, 2, r.diameter, 0, 360}};
        const arc_contour before = path;
        geo_point p{};
        bool found = false;
        EXPECT_EQ(add_qieru_arcs(path, 0.004, p, found), 0);
        EXPECT_TRUE(found);
        EXPECT_NEAR(p.x, r.want.x, 1e-12);
        EXPECT_NEAR(p.y, r.want.y, 1e-12);
        ASSERT_EQ(path.size(), 1u);
        EXPECT_EQ(path[0].diameter, before[0].diameter);
        EXPECT_EQ(path[0].end_angle, 360.0);
    }
}

// Distance from p to a closed arc path: arcs by their circle within their
// sweep, the joins between elements as straight lines.
double distance_to_path(geo_point p, const arc_contour& path) {
    double best = std::numeric_limits<double>::max();
    const auto to_segment = [&](geo_point a, geo_point b) {
        // The foot of the perpendicular is clamped to the segment. A segment without length, as
        // between two arcs that touch, takes t = 0 and gives the distance to that point.
        const double len2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
        const double t =
            len2 > 0 ? std::clamp(((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, distance(p, {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}));
    };
    for (size_t i = 0; i < path.size(); ++i) {
        const arc_vertex& v = path[i];
        // The index wraps around, so the join from the last element back to the first counts as
        // part of the outline.
        const arc_vertex& next = path[(i + 1) % path.size()];
        const geo_point end = arc_vertex_is_plain(v) ? geo_point{v.x, v.y} : arc_vertex_end_point(v);
        to_segment(end, arc_vertex_is_plain(next) ? geo_point{next.x, next.y} : arc_vertex_start_point(next));
        if (arc_vertex_is_plain(v)) continue;
        // A clockwise arc has its end angle below its start, for instance 90 to -90, so the two
        // are put in order before the test of the sweep.
        const double lo = std::min(v.start_angle, v.end_angle), hi = std::max(v.start_angle, v.end_angle);
        // atan2 gives -180 to 180, while an arc may run from 180 to 360. Full turns are added
        // until the angle reaches lo: -135 becomes 225 and falls within that arc.
        double t = std::atan2(p.y - v.y, p.x - v.x) * 180 / M_PI;
        while (t < lo) t += 360;
        if (t <= hi) best = std::min(best, std::fabs(distance(p, {v.x, v.y}) - v.diameter / 2));
        // The ends count even when the point lies outside the sweep, where the nearest point of
        // the arc is one of them.
        best = std::min({best, distance(p, arc_vertex_start_point(v)), distance(p, end)});
    }
    return best;
}

// Points along a path every half degree of its arcs, and its plain vertices.
std::vector<geo_point> sample_path(const arc_contour& path) {
    std::vector<geo_point> out;
    for (const arc_vertex& v : path) {
        if (arc_vertex_is_plain(v)) {
            out.push_back({v.x, v.y});
            continue;
        }
        out.push_back(arc_vertex_start_point(v));
        // The sweep keeps its sign, so a clockwise arc from 90 to -90 is sampled over -180 degrees
        // and not along the opposite side of the circle.
        sample_arc({v.x, v.y}, arc_vertex_start_point(v), v.end_angle - v.start_angle, 0.5, out);
    }
    return out;
}

// Sweeps are added without their sign. Cutting an arc in two at the contact, say 180 into 60 and
// 120, leaves the sum as it was, while a lost or doubled piece changes it.
double total_sweep(const arc_contour& path) {
    double s = 0;
    for (const arc_vertex& v : path)
        if (!arc_vertex_is_plain(v)) s += std::fabs(v.end_angle - v.start_angle);
    return s;
}

TEST(AddQieruArcs, RebuiltPathStartsAtTheContactAndKeepsTheOutline) {
    struct row {
        std::string name;
        arc_contour path;
    };
    const std::vector<row> rows = {
        {"circle as two half arcs", {{0, 1, 1, 0.009, 0, 180}, {0, 1, 1, 0.009, 180, 360}}},
        {"rounded rectangle", rounded_rect({0.5, 0.2}, 0.02, 0.012, 0.003)},
        {"stadium, clockwise", {{0, 0, 0, 0.008, 270, 90}, {0, 0.01, 0, 0.008, 90, -90}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The call rewrites its argument, so it works on a copy and r.path remains the outline to
        // compare with.
        arc_contour path = r.path;
        geo_point p{};
        bool found = false;
        EXPECT_EQ(add_qieru_arcs(path, 0.002, p, found), 0);
        ASSERT_TRUE(found);
        ASSERT_FALSE(path.empty());
        // The lead-in ends where the rebuilt path begins: 0.002 from p.
        const geo_point start = arc_vertex_is_plain(path[0]) ? geo_point{path[0].x, path[0].y}
                                                             : arc_vertex_start_point(path[0]);
        EXPECT_NEAR(distance(p, start), 0.002, 1e-9);
        EXPECT_LT(distance_to_path(start, r.path), 1e-9);
        // The pierce point itself must lie off the outline, or piercing would mark the contour.
        EXPECT_GT(distance_to_path(p, r.path), 0.0);
        // Same outline both ways, the arcs as long as before.
        for (const geo_point& q : sample_path(path)) ASSERT_LT(distance_to_path(q, r.path), 1e-6);
        // The check before this one would pass if the rebuilt path had lost a side, since what
        // remains would still lie on the old outline. Sampling the old outline against the new
        // path finds such a gap.
        for (const geo_point& q : sample_path(r.path)) ASSERT_LT(distance_to_path(q, path), 1e-6);
        EXPECT_NEAR(total_sweep(path), total_sweep(r.path), 1e-9);
    }
}

// A lead-in of 0.01 cannot fit in a disc 0.004 across. Unlike the single full circle above, which
// falls back to its centre, a disc of two half arcs then gets no pierce point, and p becomes the
// start of the path at (0.002, 0).
TEST(AddQieruArcs, WithoutAPiercePointThePathStaysAndSaysSo) {
    arc_contour path{{0, 0, 0, 0.004, 0, 180}, {0, 0, 0, 0.004, 180, 360}};
    const arc_contour before = path;
    // Both outputs start with values the call must not leave behind, so the checks below show that
    // they were written.
    geo_point p{9, 9};
    bool found = true;
    testing::internal::CaptureStdout();
    add_qieru_arcs(path, 0.01, p, found);
    // The message is compared character for character, with its carriage return and line feed.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "unfind a qieru point Tbase_shape::add_qieru_arcs\r\n");
    EXPECT_FALSE(found);
    EXPECT_NEAR(p.x, 0.002, 1e-15);
    EXPECT_NEAR(p.y, 0.0, 1e-15);
    ASSERT_EQ(path.size(), before.size());
    EXPECT_EQ(path[1].start_angle, 180.0);
}

class PadCutPaths : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no pad is computed without
    // polycalc.
    void SetUp() override { ASSERT_EQ(bind_polycalc_operations(), 0); }
};

TEST_F(PadCutPaths, ContourWithoutCandidateIsCutFromItsStartAndReported) {
    // A triangle whose kerf contour is far smaller than the lead-in.
    const shape_value pad = polygon({{0, 0}, {0.02, 0}, {0, 0.02}});
    std::vector<cut_path> paths, failures;
    // The contour still appears in paths, so it is cut although it has no lead-in, and a copy goes
    // to failures for the caller to report.
    ASSERT_TRUE(pad_cut_paths(pad, 1.0, paths, failures, 0.001));
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(failures.size(), 1u);
    const cut_path& c = paths[0];
    // Three corners give five steps: the move to the start, a line of no length in place of the
    // lead-in, then three edges, of which the last returns to the start.
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].code, CUT_MOVE);
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(c[i].code, CUT_LINE);
    EXPECT_EQ(c[1].x, c[0].x);  // the first line has no length
    EXPECT_EQ(c[1].y, c[0].y);
    EXPECT_EQ(c[4].x, c[0].x);
    ASSERT_EQ(failures[0].size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(failures[0][i].x, c[i].x);
        EXPECT_EQ(failures[0][i].y, c[i].y);
        EXPECT_EQ(failures[0][i].code, c[i].code);
    }
}

TEST_F(PadCutPaths, ClosedPathsStartWithALeadInOpenOnesAtTheirStart) {
    struct row {
        std::string name;
        shape_value pad;
        // Only the beginning of the path is compared with these codes; the size check before the
        // loop keeps the index in range. For the circle, the line is the lead-in and the arc
        // begins the contour. For the hairline, the line is already the cut.
        std::vector<int32_t> first_codes;
    };
    std::vector<row> rows;
    rows.push_back({"rectangle", center_rect({0, 0}, 0.02, 0.01), {CUT_MOVE, CUT_LINE}});
    rows.push_back({"circle", circle({0, 0}, 0.02), {CUT_MOVE, CUT_LINE, CUT_ARC_END}});
    rows.push_back({"hairline track", track(0.0, 0.0, {0, 0}, {0.02, 0}, 0), {CUT_MOVE, CUT_LINE}});
    for (row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<cut_path> paths, failures;
        ASSERT_TRUE(pad_cut_paths(r.pad, 0.003, paths, failures, 0.001));
        EXPECT_TRUE(failures.empty());
        ASSERT_EQ(paths.size(), 1u);
        ASSERT_GE(paths[0].size(), r.first_codes.size());
        for (size_t i = 0; i < r.first_codes.size(); ++i) EXPECT_EQ(paths[0][i].code, r.first_codes[i]);
    }
    // The hairline is cut once along its centre line, from its start.
    std::vector<cut_path> paths, failures;
    pad_cut_paths(track(0.0, 0.0, {0, 0}, {0.02, 0}, 0), 0.003, paths, failures, 0.001);
    ASSERT_EQ(paths[0].size(), 2u);
    EXPECT_EQ(paths[0][0].x, 0.0);
    EXPECT_EQ(paths[0][1].x, 0.02);
}

TEST_F(PadCutPaths, LengthsOutOfRangeGiveNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct row {
        double x, a;
    };
    // Each row spoils one of the two lengths and keeps the other good. NaN needs rows of its own
    // because it compares false with everything: a test for a negative value alone would let it
    // through.
    for (const row& r : {row{-0.001, 0.001}, row{nan, 0.001}, row{inf, 0.001}, row{0.003, -0.001}, row{0.003, nan},
                         row{0.003, inf}}) {
        SCOPED_TRACE(std::to_string(r.x) + " " + std::to_string(r.a));
        std::vector<cut_path> paths, failures;
        EXPECT_FALSE(pad_cut_paths(circle({0, 0}, 0.02), r.x, paths, failures, r.a));
        EXPECT_TRUE(paths.empty());
        EXPECT_TRUE(failures.empty());
    }
}

}  // namespace
