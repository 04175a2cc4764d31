/*
 * Checks two stages of the laser path: turning a shape into cut steps, and shrinking a shape by
 * the kerf into contours. The step tests compare the sequence of codes first and then single
 * coordinates, because the codes show whether a contour was closed. The kerf tests pass a shape
 * through one helper that gathers the success flag, the open flag, the straight polygons and the
 * arc paths. They need the polygon operations bound first, which their fixture does. Lengths are
 * in inches, except the radius in a cut step, which is in metres.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "laser_test_support.h"
#include "output/laser/cut_steps.h"
#include "output/laser/kerf_contours.h"
#include "output/polycalc_operations.h"

using namespace dova::boardcore;
using namespace laser_test;

// Plain outline steps and the kerf contours of every pad type.

namespace {

std::vector<int32_t> codes(const cut_path& path) {
    std::vector<int32_t> out;
    for (const cut_step& s : path) out.push_back(s.code);
    return out;
}

// Four vertices give a move and four lines, the last back to (0, 0), while three polyline points
// give a move and two lines. The circle also has a line between its two half arcs, since each arc
// element is joined to the next by a line even where their ends meet.
TEST(OutlineSteps, ClosedContoursEndAtTheirStartOpenOnesDoNot) {
    cut_path square;
    EXPECT_TRUE(append_outline_steps(polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), square));
    EXPECT_EQ(codes(square), (std::vector<int32_t>{CUT_MOVE, CUT_LINE, CUT_LINE, CUT_LINE, CUT_LINE}));
    EXPECT_EQ(square.back().x, 0.0);
    EXPECT_EQ(square.back().y, 0.0);

    shape_value line;
    const geo_point pts[3] = {{0, 0}, {1, 0}, {1, 2}};
    ASSERT_TRUE(line.set_polyline(pts, 3, 0.0, 0, 0.0));
    cut_path open;
    EXPECT_TRUE(append_outline_steps(line, open));
    EXPECT_EQ(codes(open), (std::vector<int32_t>{CUT_MOVE, CUT_LINE, CUT_LINE}));
    EXPECT_EQ(open.back().y, 2.0);

    // A circle: two half arcs and the closing line back to their start.
    cut_path round;
    append_outline_steps(circle({0, 0}, 2), round);
    EXPECT_EQ(codes(round), (std::vector<int32_t>{CUT_MOVE, CUT_ARC_END, CUT_ARC_CENTRE, CUT_ARC_RADIUS, CUT_LINE,
                                                  CUT_ARC_END, CUT_ARC_CENTRE, CUT_ARC_RADIUS, CUT_LINE}));
    EXPECT_NEAR(round.back().x, 1.0, 1e-12);
}

// The path moves to the pierce point, runs a line to the first element's start and then follows
// the elements. A closing line is added only if the last element starts away from the first: (-1,
// 0) against (1, 0) needs one, (1 + 5e-6, 0) does not.
TEST(OutlineSteps, PathFromPierceClosesOnlyWhenItsStartsDiffer) {
    // A half disc: the arc from (1, 0) to (-1, 0), then a plain vertex at
    // (-1, 0) whose line runs back along the diameter.
    const arc_vertex half{0, 0, 0, 2, 0, 180};
    struct row {
        std::string name;
        std::vector<arc_vertex> arcs;
        bool closes;
    };
    const std::vector<row> rows = {
        {"last element starts far from the first", {half, {0, -1, 0, 0, 0, 0}}, true},
        {"last element starts within 1e-5 of the first", {half, {0, 1 + 5e-6, 0, 0, 0, 0}}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        for (const bool found : {true, false}) {
            // Both lists start with an entry of their own, so the test also shows that steps are
            // appended and earlier ones kept. This is why the indices below begin at 1.
            cut_path path{{9, 9, CUT_LINE}};
            cut_path failures{{7, 7, CUT_MOVE}};
            arc_path_append_cut_steps_from(r.arcs, path, {0.5, 0.1}, found, failures);
            std::vector<int32_t> want{CUT_LINE, CUT_MOVE, CUT_LINE, CUT_ARC_END, CUT_ARC_CENTRE, CUT_ARC_RADIUS,
                                      CUT_LINE};
            if (r.closes) want.push_back(CUT_LINE);
            EXPECT_EQ(codes(path), want);
            EXPECT_EQ(path[1].x, 0.5);
            EXPECT_EQ(path[2].x, 1.0);
            // Diameter 2 is a radius of 1 inch, or 0.0254 m; the angles rise from 0 to 180, which
            // gives the minus sign.
            EXPECT_NEAR(path[5].x, -0.0254, 1e-8);  // counter-clockwise: negative radius [m]
            if (r.closes) {
                EXPECT_EQ(path.back().x, 1.0);
            }
            // Without a pierce point every step is copied to the failures.
            const cut_path added(path.begin() + 1, path.end());
            const cut_path copied(failures.begin() + 1, failures.end());
            EXPECT_EQ(copied.size(), found ? 0u : added.size());
            for (size_t i = 0; i < copied.size(); ++i) {
                EXPECT_EQ(copied[i].x, added[i].x);
                EXPECT_EQ(copied[i].y, added[i].y);
                EXPECT_EQ(copied[i].code, added[i].code);
            }
        }
    }
}

// Every kerf test runs with polycalc bound, for the polygon offsets.
class Kerf : public ::testing::Test {
protected:
    // Binding gives 0 on success. After a fatal failure in SetUp GoogleTest skips the test body,
    // so no offset runs unbound.
    void SetUp() override { ASSERT_EQ(bind_polycalc_operations(), 0); }
};

// The full width of the cut. Each side of a shape therefore moves in by half of it, 0.0005.
constexpr double kerf = 0.001;

// Straight contours arrive in polygons and those with arcs in paths. With open set, the contour is
// a line to follow from end to end and not a closed loop. A true ok with both lists empty means
// that nothing is left to cut, which is not an error.
struct kerf_result {
    bool ok = false;
    bool open = false;
    std::vector<point_contour> polygons;
    std::vector<arc_contour> paths;
};

kerf_result kerf_of(const shape_value& s, double a = kerf) {
    kerf_result r;
    r.ok = kerf_contours(s, r.polygons, r.paths, r.open, a);
    return r;
}

// The points of b match those of a, one for one in some order, within tol.
void expect_same_points(const point_contour& a, const point_contour& b, double tol) {
    // A fatal failure here leaves only this helper; the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (const geo_point& p : a) {
        // Searched by distance because neither the start corner nor the direction of the contour
        // is part of what is checked.
        const bool any = std::any_of(b.begin(), b.end(), [&](const geo_point& q) { return distance(p, q) <= tol; });
        EXPECT_TRUE(any) << p.x << ", " << p.y;
    }
}

// The first row spans 0.99 to 1.01 in x, and 0.0005 off each side leaves 0.9905 to 1.0095. Corners
// stored in reverse give the same kind of contour. A side equal to the kerf already leaves
// nothing, so the limit itself counts as vanished.
TEST_F(Kerf, RectanglesAreInsetByHalfTheKerfOrVanish) {
    struct row {
        std::string name;
        shape_value shape;
        point_contour want;  // empty: no contour
    };
    std::vector<row> rows;
    rows.push_back({"centred 0.02 x 0.01", center_rect({1, 2}, 0.02, 0.01),
                    {{0.9905, 1.9955}, {0.9905, 2.0045}, {1.0095, 2.0045}, {1.0095, 1.9955}}});
    rows.push_back({"by corners, stored reversed", rect({0.01, 0.004, 0, 0}),
                    {{0.0005, 0.0005}, {0.0005, 0.0035}, {0.0095, 0.0035}, {0.0095, 0.0005}}});
    rows.push_back({"exactly as narrow as the kerf", center_rect({0, 0}, 0.02, kerf), {}});
    rows.push_back({"narrower than the kerf", rect({0, 0, 0.0009, 0.02}), {}});
    for (row& r : rows) {
        SCOPED_TRACE(r.name);
        const kerf_result k = kerf_of(r.shape);
        ASSERT_TRUE(k.ok);
        EXPECT_FALSE(k.open);
        EXPECT_TRUE(k.paths.empty());
        if (r.want.empty()) {
            EXPECT_TRUE(k.polygons.empty());
            continue;
        }
        ASSERT_EQ(k.polygons.size(), 1u);
        expect_same_points(k.polygons[0], r.want, 1e-12);
    }
}

// A diameter of 0.01 less the kerf of 0.001 leaves 0.009. A circle below the kerf does not vanish
// as a rectangle does: its arcs stay, with diameter 0. A track exactly as wide as the kerf also
// keeps two arcs of diameter 0 and is still closed; only a narrower one becomes an open centre
// line.
TEST_F(Kerf, CirclesAndRoundPenTracksBecomeArcsNarrowerByTheKerf) {
    struct row {
        std::string name;
        shape_value shape;
        double diameter;  // of every arc of the contour
    };
    std::vector<row> rows;
    rows.push_back({"circle", circle({1, 1}, 0.01), 0.009});
    rows.push_back({"circle smaller than the kerf", circle({1, 1}, 0.0004), 0.0});
    rows.push_back({"round-pen track", track(0.01, 0.01, {0, 0}, {0.02, 0.01}, 0), 0.009});
    rows.push_back({"round-pen track as wide as the kerf", track(kerf, kerf, {0, 0}, {0.02, 0}, 0), 0.0});
    for (row& r : rows) {
        SCOPED_TRACE(r.name);
        const kerf_result k = kerf_of(r.shape);
        ASSERT_TRUE(k.ok);
        EXPECT_FALSE(k.open);
        EXPECT_TRUE(k.polygons.empty());
        ASSERT_EQ(k.paths.size(), 1u);
        ASSERT_EQ(k.paths[0].size(), 2u);
        for (const arc_vertex& v : k.paths[0]) {
            EXPECT_NEAR(v.diameter, r.diameter, 1e-15);
            // Each contour is two half turns: the halves of the circle, or the round ends of the
            // track with the straight sides between them.
            EXPECT_DOUBLE_EQ(v.end_angle - v.start_angle, 180.0);
        }
    }
    // The circle's halves run 0 to 180 and 180 to 360 degrees.
    const kerf_result c = kerf_of(circle({1, 1}, 0.01));
    EXPECT_EQ(c.paths[0][0].start_angle, 0.0);
    EXPECT_EQ(c.paths[0][1].end_angle, 360.0);
}

TEST_F(Kerf, RectPenTracksAreInsetByHalfTheKerfAtAnyAngle) {
    struct row {
        std::string name;
        geo_point a, b;
    };
    const std::vector<row> rows = {
        {"along x", {0, 0}, {0.02, 0}},
        {"along y", {0, 0.02}, {0, 0}},
        {"at 30 degrees", {0, 0}, {0.02 * 0.8660254037844386, 0.01}},
        {"at 135 degrees", {0.01, 0}, {0, 0.01}},
    };
    const double w = 0.008, h = 0.005;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const shape_value pad = track(w, h, r.a, r.b, 1);
        point_contour outline;
        std::vector<arc_vertex> unused;
        bool open = false;
        // The pad's own outline is the reference for the distances, so the check holds at any
        // angle without expected corners worked out by hand.
        pad.split_points_and_arcs(outline, unused, open);
        const kerf_result k = kerf_of(pad);
        ASSERT_TRUE(k.ok);
        EXPECT_FALSE(k.open);
        ASSERT_EQ(k.polygons.size(), 1u);
        // Every corner of the contour and the middle of every side lie a/2
        // from the nearest side of the pad's outline (polycalc rounds to
        // 1e-6 inch). A pen shrunk by a leaves slanted sides deeper inside.
        const point_contour& c = k.polygons[0];
        // Corners alone could lie at the right distance while a side between them was wrong, so
        // the middle of each side is tested too.
        std::vector<geo_point> probes = c;
        for (size_t i = 0; i < c.size(); ++i) {
            const geo_point a = c[i], b = c[(i + 1) % c.size()];
            probes.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
        }
        for (const geo_point& p : probes) {
            double nearest = std::numeric_limits<double>::max();
            for (size_t i = 0; i < outline.size(); ++i) {
                const geo_point e0 = outline[i], e1 = outline[(i + 1) % outline.size()];
                const double len = distance(e0, e1);
                // The foot of the perpendicular from p, as a fraction of the side. Clamping to 0
                // to 1 keeps it on the side itself and not on the line beyond its ends. The side
                // needs a length above zero, because len squared divides.
                const double t = std::clamp(((p.x - e0.x) * (e1.x - e0.x) + (p.y - e0.y) * (e1.y - e0.y)) / (len * len),
                                            0.0, 1.0);
                nearest = std::min(nearest, distance(p, {e0.x + t * (e1.x - e0.x), e0.y + t * (e1.y - e0.y)}));
            }
            EXPECT_NEAR(nearest, kerf / 2, 2e-6) << p.x << ", " << p.y;
        }
    }
}

// One pen dimension of 0.0008, below the kerf of 0.001, is enough, whether it is the width or the
// height. The contour is then the track's two end points, unchanged and not inset.
TEST_F(Kerf, StrokesNarrowerThanTheKerfAreFollowedAlongTheirCentreLine) {
    struct row {
        std::string name;
        shape_value shape;
    };
    std::vector<row> rows;
    rows.push_back({"round pen", track(0.0008, 0.0008, {0, 0}, {0.02, 0.01}, 0)});
    rows.push_back({"rect pen, narrow", track(0.0008, 0.004, {0, 0}, {0.02, 0.01}, 1)});
    rows.push_back({"rect pen, low", track(0.004, 0.0008, {0, 0}, {0.02, 0.01}, 1)});
    for (row& r : rows) {
        SCOPED_TRACE(r.name);
        const kerf_result k = kerf_of(r.shape);
        ASSERT_TRUE(k.ok);
        EXPECT_TRUE(k.open);
        ASSERT_EQ(k.polygons.size(), 1u);
        ASSERT_EQ(k.polygons[0].size(), 2u);
        EXPECT_EQ(k.polygons[0][0].x, 0.0);
        EXPECT_EQ(k.polygons[0][1].x, 0.02);
        EXPECT_EQ(k.polygons[0][1].y, 0.01);
    }
}

// Both shapes must come out as the square from 0.0005 to 0.0095, although one is a polygon and the
// other a plain rectangle.
TEST_F(Kerf, SquarePolygonAndSquareRectangleAgree) {
    const point_contour square{{0, 0}, {0, 0.01}, {0.01, 0.01}, {0.01, 0}};
    const kerf_result as_polygon = kerf_of(polygon(square));
    const kerf_result as_rect = kerf_of(rect({0, 0, 0.01, 0.01}));
    ASSERT_TRUE(as_polygon.ok);
    ASSERT_EQ(as_polygon.polygons.size(), 1u);
    ASSERT_EQ(as_rect.polygons.size(), 1u);
    // The offset's distance is a change of size: a/2 per side, like every
    // other shape.
    expect_same_points(as_polygon.polygons[0], as_rect.polygons[0], 1e-9);
}

TEST_F(Kerf, ArcPolygonsAreOffsetInward) {
    const kerf_result k = kerf_of(arc_polygon(rounded_rect({0, 0}, 0.02, 0.01, 0.002)));
    ASSERT_TRUE(k.ok);
    EXPECT_FALSE(k.open);
    // The result may come as points or as arcs, and either is accepted as long as there is exactly
    // one contour.
    ASSERT_EQ(k.polygons.size() + k.paths.size(), 1u);
    // The straight sides move in by a/2: the box is 0.019 x 0.009.
    std::vector<geo_point> points = k.polygons.empty() ? point_contour{} : k.polygons[0];
    // The quarter arcs begin and end on the straight sides, so their end points alone reach the
    // extremes of the box and the curve need not be sampled.
    for (const arc_vertex& v : k.paths.empty() ? arc_contour{} : k.paths[0]) {
        points.push_back(arc_vertex_start_point(v));
        points.push_back(arc_vertex_end_point(v));
    }
    // The limits start well outside the shape and inverted, so with no points at all the width
    // would be -2 and the check would fail.
    double x1 = 1, y1 = 1, x2 = -1, y2 = -1;
    for (const geo_point& p : points) {
        x1 = std::min(x1, p.x), x2 = std::max(x2, p.x), y1 = std::min(y1, p.y), y2 = std::max(y2, p.y);
    }
    EXPECT_NEAR(x2 - x1, 0.019, 2e-6);
    EXPECT_NEAR(y2 - y1, 0.009, 2e-6);
}

// Three outcomes for a thin arc or a bad kerf: a stroke with some width but below the kerf
// succeeds without a contour, a stroke of width 0 is followed as an open arc with its angles
// unchanged, and a kerf that is negative or not finite makes the call fail.
TEST_F(Kerf, StrokedArcsHairlinesAndKerfsOutOfRange) {
    shape_value wide;
    // Despite the variable's name the width is only 1e-5; what counts is that it is not zero,
    // unlike the hairline below.
    wide.set_arc(1e-5, {0, 0}, 0.02, 0, 90);
    EXPECT_TRUE(kerf_of(wide).ok);
    EXPECT_TRUE(kerf_of(wide).paths.empty());
    EXPECT_TRUE(kerf_of(wide).polygons.empty());

    shape_value hairline;
    hairline.set_arc(0.0, {0, 0}, 0.02, 0, 90);
    const kerf_result k = kerf_of(hairline);
    EXPECT_TRUE(k.open);
    ASSERT_EQ(k.paths.size(), 1u);
    EXPECT_EQ(k.paths[0][0].end_angle, 90.0);

    for (const double a : {-0.001, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(a);
        const kerf_result bad = kerf_of(circle({0, 0}, 0.01), a);
        EXPECT_FALSE(bad.ok);
        EXPECT_TRUE(bad.paths.empty());
    }
}

}  // namespace
