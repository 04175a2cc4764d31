/*
 * Checks the numbers measured from shapes against values worked out by hand: pad parameters,
 * measure records, perimeter, area, segment hits, pad size, stroke path and polygon points. Small
 * builders return a filled shape_value, so a shape can be written inside a table row or a single
 * call. Larger tests move their shapes into rows and loop over them, with the row's name traced on
 * failure. The tests share no variables, but within a test an output such as p, out or w is often
 * reused, so some checks depend on what the call before left there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/shape.h"
#include "geometry/shape_measures.h"
#include "geometry/stroke_outlines.h"

using namespace dova::boardcore;

namespace {

constexpr double pi = std::numbers::pi;
using pts = std::vector<geo_point>;

// A negative h stands for a pen as high as it is wide, so an explicit 0 still reaches set_track as
// 0. track(a, b, 0.2) has a 0.2 by 0.2 pen, track(a, b, 0.3, 1, 0.2) one of 0.3 by 0.2.
shape_value track(geo_point a, geo_point b, double w, int32_t rect_pen = 0, double h = -1) {
    shape_value s;
    s.set_track(w, h < 0 ? w : h, a, b, rect_pen);
    return s;
}
// Unlike in track(), h goes through unchanged, and its default is 0, not w. Rows keep shapes built
// from temporary point lists, so the tests rely on the shape holding its own copy of the points.
shape_value polyline(const pts& p, double w, int32_t rect_pen = 0, double h = 0) {
    shape_value s;
    s.set_polyline(p.data(), static_cast<int32_t>(p.size()), w, rect_pen, h);
    return s;
}
shape_value polygon(const pts& p) {
    shape_value s;
    s.set_polygon(p.data(), static_cast<int32_t>(p.size()));
    return s;
}
shape_value center_rect(double w, double h) {
    shape_value s;
    s.set_center_rect({0, 0}, w, h);
    return s;
}
// Arcs from 0 to 180 and from 180 to 360 about one centre, with one diameter, close to a full
// circle. This gives a circle that is stored as an arc polygon.
shape_value two_half_arcs(geo_point c, double d) {
    const arc_vertex v[2] = {{0, c.x, c.y, d, 0, 180}, {0, c.x, c.y, d, 180, 360}};
    shape_value s;
    s.set_arc_polygon(v, 2);
    return s;
}

// Starts from an empty vector, so the indices used by callers count from the shape's first record.
std::vector<geo_point> records(const shape_value& s) {
    std::vector<geo_point> out;
    s.get_measure_values(out);
    return out;
}

TEST(PadParams, StrokesFoldTheirAngleByHalfTurns) {
    pad_params p;
    // Left to right, round pen 0.01, length 1: the stroke angle 90 gains 90
    // when the sides are swapped.
    EXPECT_EQ(get_shape_pad_params(track({0, 0}, {1, 0}, 0.01), p), pad_stroke);
    // The pen adds half its width at both ends: 1 + 2 * 0.005 = 1.01.
    EXPECT_NEAR(p.width, 1.01, 1e-12);
    EXPECT_NEAR(p.height, 0.01, 1e-12);
    EXPECT_NEAR(p.angle, 180.0, 1e-9);
    EXPECT_NEAR(p.centre.x, 0.5, 1e-12);
    EXPECT_EQ(p.rectangular, 1);
    EXPECT_EQ(p.square + p.round, 0);
    // The two round caps make one full disc of diameter 0.01, and the body adds 1 * 0.01.
    EXPECT_NEAR(p.area, pi * 0.0001 / 4 + 0.01, 1e-12);

    // Straight down: 90 in the pad parameters, 270 in the records.
    EXPECT_EQ(get_shape_pad_params(track({0, 1}, {0, 0}, 0.01), p), pad_stroke);
    EXPECT_NEAR(p.angle, 90.0, 1e-9);
    const auto r = records(track({0, 1}, {0, 0}, 0.01));
    ASSERT_EQ(r.size(), 5u);
    EXPECT_NEAR(r[2].x, 270.0, 1e-9);

    // The same segment given by its ends and pen sizes, without a shape. p still holds the
    // downward track, whose width is also 1.01 because it is as long; its angle is 90, so q's
    // angle is compared with the number instead.
    pad_params q;
    EXPECT_EQ(segment_measure_values({0, 0}, {1, 0}, 0.01, 0.01, q), pad_stroke);
    EXPECT_NEAR(q.width, p.width, 1e-12);
    EXPECT_NEAR(q.angle, 180.0, 1e-9);
}

TEST(PadParams, RectanglesSquaresAndRounds) {
    struct row {
        std::string name;
        shape_value shape;
        int32_t code;
        uint8_t rect, square, round;
        double width, height;
    };
    std::vector<row> rows;
    rows.push_back({"square", center_rect(1, 1), pad_rectangle, 1, 1, 0, 1, 1});
    // This pair of rows encloses the tolerance for square: sides 1e-5 apart still count, 1e-4
    // apart do not. In both, width takes the larger side.
    rows.push_back({"1e-5 apart is square", center_rect(1, 1.00001), pad_rectangle, 1, 1, 0, 1.00001, 1});
    rows.push_back({"1e-4 apart is not", center_rect(1, 1.0001), pad_rectangle, 1, 0, 0, 1.0001, 1});
    shape_value circle;
    circle.set_circle({1, 2}, 0.5);
    rows.push_back({"circle", std::move(circle), pad_round, 1, 1, 1, 0.5, 0.5});
    rows.push_back({"two half arcs", two_half_arcs({1, 1}, 0.3), pad_round, 1, 1, 1, 0.3, 0.3});
    // The code says how the shape is stored and the flags what it looks like: an upright 2 by 1
    // polygon is pad_polygon and still rectangular.
    rows.push_back({"axis polygon", polygon({{0, 0}, {2, 0}, {2, 1}, {0, 1}}), pad_polygon, 1, 0, 0, 2, 1});
    shape_value point;
    point.set_point({3, 4});
    rows.push_back({"point", std::move(point), pad_none, 0, 0, 0, 0, 0});
    rows.push_back({"empty", shape_value{}, pad_none, 0, 0, 0, 0, 0});
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        pad_params p;
        // A value no row expects. The point and empty rows want 0, so they pass only if the call
        // resets the width even when it returns pad_none.
        p.width = 99;
        EXPECT_EQ(get_shape_pad_params(r.shape, p), r.code);
        EXPECT_EQ(p.rectangular, r.rect);
        EXPECT_EQ(p.square, r.square);
        EXPECT_EQ(p.round, r.round);
        EXPECT_NEAR(p.width, r.width, 1e-9);
        EXPECT_NEAR(p.height, r.height, 1e-9);
    }
    pad_params p;
    get_shape_pad_params(two_half_arcs({1, 1}, 0.3), p);
    EXPECT_DOUBLE_EQ(p.centre.x, 1.0);
    EXPECT_NEAR(p.area, pi * 0.09 / 4, 1e-12);
}

TEST(MeasureValues, RecordsPerKind) {
    // The five records as read here: centre, sizes with the larger first, angle and area, kind,
    // and last the length with the pen width. For this track the lengths are 1.01 with the caps
    // and 1.0 along the centre line.
    const auto r = records(track({0, 0}, {1, 0}, 0.01));
    ASSERT_EQ(r.size(), 5u);
    EXPECT_NEAR(r[0].x, 0.5, 1e-12);
    EXPECT_NEAR(r[1].x, 1.01, 1e-12);
    EXPECT_NEAR(r[1].y, 0.01, 1e-12);
    EXPECT_NEAR(r[2].x, 180.0, 1e-9);
    EXPECT_EQ(r[3].x, 13.0);
    EXPECT_EQ(r[3].y, 13.0);
    EXPECT_NEAR(r[4].x, 1.0, 1e-12);
    EXPECT_NEAR(r[4].y, 0.01, 1e-12);

    struct row {
        std::string name;
        shape_value shape;
        // last is the y of the fifth record: the perimeter of the rectangle, circle and polygon,
        // the centre-line length of the arc and polyline.
        double kind, larger, smaller, area, last;
    };
    std::vector<row> rows;
    shape_value rect;
    rect.set_rect({0, 0, 1, 3});
    rows.push_back({"rect", std::move(rect), 11, 3, 1, 3, 8});
    shape_value circle;
    circle.set_circle({0, 0}, 2);
    rows.push_back({"circle", std::move(circle), 12, 2, 2, pi, 2 * pi});
    shape_value arc;
    // Half a circle of radius 1: the sizes 2 and 1 are those of the centre line, without the pen,
    // and the area is its length pi times 0.1.
    arc.set_arc(0.1, {0, 0}, 2, 0, 180);
    rows.push_back({"arc", std::move(arc), 14, 2, 1, pi * 0.1, pi});
    // Here the sizes include the pen, 2 + 0.1 and 1 + 0.1. The area is a disc for the caps, 5 *
    // 0.1 for the segments, and for both corners a quarter disc less the 0.05 by 0.05 square that
    // two segments share.
    rows.push_back({"polyline", polyline({{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 0.1, 0, 0.1), 15, 2.1, 1.1,
                    pi * 0.01 / 4 + 0.5 + 2 * (pi * 0.01 / 16 - 0.0025), 5});
    rows.push_back({"polygon", polygon({{0, 0}, {2, 0}, {2, 1}, {0, 1}}), 16, 2, 1, 2, 6});
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto v = records(r.shape);
        ASSERT_EQ(v.size(), 5u);
        EXPECT_EQ(v[3].x, r.kind);
        // The arc's centre line has no point at exactly 90 degrees.
        EXPECT_NEAR(v[1].x, r.larger, 1e-4);
        EXPECT_NEAR(v[1].y, r.smaller, 1e-4);
        EXPECT_NEAR(v[2].y, r.area, 1e-6);
        EXPECT_NEAR(v[4].y, r.last, 1e-6);
        // Angles are kept from 0 to below 360, with a little room for rounding at zero.
        EXPECT_GE(v[2].x, -1e-5);
        EXPECT_LE(v[2].x, 359.999);
    }
    shape_value point;
    point.set_point({1, 1});
    EXPECT_TRUE(records(point).empty());
    // The final step works on the last five records only.
    std::vector<geo_point> acc{{7, 7}};
    // The new records go behind the one already there, so each index is one higher: acc[2].x is
    // the larger side, 2, and acc[3].x the angle 90, as the longer side stands upright.
    center_rect(1, 2).get_measure_values(acc);
    ASSERT_EQ(acc.size(), 6u);
    EXPECT_EQ(acc[0].x, 7.0);
    EXPECT_EQ(acc[2].x, 2.0);
    EXPECT_EQ(acc[3].x, 90.0);
}

// An arc's records follow its values: measured again they are the same, and
// an arc changed where it lies (turned about its centre, grown) gives new ones.
TEST(MeasureValues, ArcsChangedInPlaceAreMeasuredAnew) {
    shape_value s;
    ASSERT_TRUE(s.set_arc(0.01, {1, 1}, 2.0, 0.0, 180.0));  // upper half of a circle of radius 1
    const auto first = records(s);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_NEAR(std::max(first[1].x, first[1].y), 2.0, 1e-4);
    // Measured along the flattened centre line: within a chord's height.
    EXPECT_NEAR(first[0].y, 1.5, 1e-4);
    const auto again = records(s);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(again[i].x, first[i].x) << i;
        EXPECT_EQ(again[i].y, first[i].y) << i;
    }
    // Writes straight into the payload, with no setter called, so the next measurement has to
    // notice the change from the values themselves.
    shape_arc& a = *s.payload_as<shape_arc>();
    a.start_angle = 180.0;
    a.end_angle = 360.0;  // the lower half
    // The lower half spans y from 0 to 1, which puts the centre at 0.5.
    EXPECT_NEAR(records(s)[0].y, 0.5, 1e-4);
    // With radius 2 the lower half spans y from -1 to 1: the centre moves to 0 and the larger size
    // becomes 4.
    a.diameter = 4.0;
    const auto grown = records(s);
    EXPECT_NEAR(std::max(grown[1].x, grown[1].y), 4.0, 1e-4);
    EXPECT_NEAR(grown[0].y, 0.0, 1e-4);
}

TEST(Measures, OutlinePerimeterAndArea) {
    std::vector<geo_point> a, b;
    polyline({{0, 0}, {1, 1}}, 0.2).get_outline_points(a);
    track({0, 0}, {1, 1}, 0.2).get_outline_points(b);
    // The loop below indexes both vectors by the size of the first, so a difference must stop the
    // test here.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].x, b[i].x);

    struct row {
        std::string name;
        shape_value shape;
        double perimeter, area;
    };
    std::vector<row> rows;
    // Two sides of length 3 and two half-circle caps, which together are pi * 0.1.
    rows.push_back({"track as a polyline", track({0, 0}, {3, 0}, 0.1), pi * 0.1 + 6, pi * 0.01 / 4 + 0.3});
    // Without a width there is one line and no band: the length counts once, 3 and not 6.
    rows.push_back({"thin track", track({0, 0}, {3, 0}, 0), 3, 0});
    rows.push_back({"polyline", polyline({{0, 0}, {3, 0}}, 0.1), pi * 0.1 + 6, pi * 0.01 / 4 + 0.3});
    rows.push_back({"polygon", polygon({{0, 0}, {3, 0}, {3, 4}}), 12, 6});
    shape_value arc;
    arc.set_arc(0.1, {0, 0}, 2, 0, 90);
    // The sides have radii 1.05 and 0.95, so their quarter turns add up to pi / 2 * 2 = pi, and
    // the caps add pi * 0.1. The area is length times width without the caps: their disc of 0.0079
    // would be far outside the 2e-4 allowed.
    rows.push_back({"arc", std::move(arc), pi + pi * 0.1, pi / 2 * 0.1});
    const arc_vertex path[2] = {{0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}};
    shape_value arc_line;
    arc_line.set_arc_polyline(path, 2, 0.1);
    // A wide path of points and arcs is measured round both sides and both
    // caps, like a track; its arcs as arcs.
    rows.push_back({"arc polyline", std::move(arc_line), 2 * 1 + pi * 0.1, pi * 0.01 / 4 + 0.1});
    // The arc about (1, 1) starts at 270 degrees, which is (1, 0), where the straight part ends.
    // The centre line is therefore 1 + pi / 2 long.
    const arc_vertex hook[2] = {{0, 0, 0, 0, 0, 0}, {0, 1, 1, 2, 270, 360}};
    shape_value wide_hook, thin_hook;
    wide_hook.set_arc_polyline(hook, 2, 0.1);
    thin_hook.set_arc_polyline(hook, 2, 0.0);
    // An area of -1 marks a row that checks the perimeter alone.
    rows.push_back({"arc polyline with an arc", std::move(wide_hook), 2 * (1 + pi / 2) + pi * 0.1, -1});
    rows.push_back({"thin arc polyline with an arc", std::move(thin_hook), 1 + pi / 2, -1});
    rows.push_back({"circle of half arcs", two_half_arcs({0, 0}, 2), 2 * pi, pi});
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(r.shape.get_perimeter(), r.perimeter, 2e-4);
        if (r.area >= 0) {
            EXPECT_NEAR(r.shape.get_area(), r.area, 2e-4);
        }
    }
}

TEST(Measures, StrokeAreaOfARightAngle) {
    const double w = 0.1;
    const pts l{{0, 0}, {1, 0}, {1, 1}};
    // At the corner the two segment bands overlap in a square of w / 2, counted twice and so taken
    // off once, while the round joint fills a quarter disc outside. For w = 0.1 the sum is about
    // 0.2073.
    const double want = pi * w * w / 4 + w * 2 + pi * w * w / 16 - w * w / 4;
    EXPECT_NEAR(polyline_stroke_area(l, w), want, 1e-12);
    // A joint without a turn adds nothing, so this equals one segment of length 2.
    const pts straight{{0, 0}, {1, 0}, {2, 0}};
    EXPECT_NEAR(polyline_stroke_area(straight, w), pi * w * w / 4 + w * 2, 1e-12);
    // A single point leaves just the disc of the pen.
    EXPECT_NEAR(polyline_stroke_area(std::span(l).first(1), w), pi * w * w / 4, 1e-15);
}

TEST(Measures, SegmentHits) {
    const shape_value square = polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    EXPECT_TRUE(square.hits_segment({0.5, 0.5}, {1, 1}));   // wholly inside
    EXPECT_TRUE(square.hits_segment({-1, 1}, {3, 1}));      // across, no end inside
    EXPECT_FALSE(square.hits_segment({3, 0}, {3, 2}));

    // Strokes are touched within half their width of the centre line.
    shape_value arc;
    arc.set_arc(0.2, {0, 0}, 2, 0, 90);
    EXPECT_TRUE(arc.hits_segment({1.05, -0.5}, {1.05, 0.5}));
    // These ends lie about 0.85 and 0.88 from the centre; the stroke begins at 0.9, the chord of
    // the whole quarter lies at 0.71.
    EXPECT_FALSE(arc.hits_segment({0.6, 0.6}, {0.62, 0.62}));  // between chord and arc, off the stroke
    const arc_vertex path[2] = {{0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}};
    shape_value arc_line;
    arc_line.set_arc_polyline(path, 2, 0.2);
    EXPECT_TRUE(arc_line.hits_segment({0.5, 0.09}, {0.6, 0.09}));
    EXPECT_FALSE(arc_line.hits_segment({0.5, 0.11}, {0.6, 0.11}));

    EXPECT_TRUE(track({0, 0}, {1, 0}, 0.2).hits_segment({0.5, 0.09}, {0.5, 0.5}));
    EXPECT_FALSE(track({0, 0}, {1, 0}, 0.2).hits_segment({0.5, 0.11}, {0.5, 0.5}));
    const shape_value rect_pen = polyline({{0, 0}, {1, 0}, {1, 1}}, 0.2, 1, 0.2);
    EXPECT_TRUE(rect_pen.hits_segment({1.05, 0.5}, {2, 0.5}));
    // Stops at x = 0.8, short of the upright segment's band, which begins at 0.9.
    EXPECT_FALSE(rect_pen.hits_segment({0.5, 0.5}, {0.8, 0.5}));
}

TEST(PadSize, PrimitivesAndPolygonsAboutTheOrigin) {
    bool rect = true;
    double w = 0, h = 0;
    EXPECT_TRUE(polygon({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}).get_pad_size(rect, w, h));
    EXPECT_TRUE(rect);
    EXPECT_DOUBLE_EQ(w, 2.0);
    EXPECT_DOUBLE_EQ(h, 2.0);
    // Moved by 0.001, the square is no longer centred on the origin and is refused, yet its sizes
    // are still reported.
    EXPECT_FALSE(polygon({{-0.999, -1}, {1.001, -1}, {1.001, 1}, {-0.999, 1}}).get_pad_size(rect, w, h));
    EXPECT_FALSE(rect);
    EXPECT_NEAR(w, 2.0, 1e-12);
    EXPECT_NEAR(h, 2.0, 1e-12);
    // The return value and rect are separate answers: this call succeeds with rect false.
    EXPECT_TRUE(track({0, 0}, {1, 0}, 0.3, 1, 0.2).get_pad_size(rect, w, h));
    EXPECT_FALSE(rect);
    EXPECT_DOUBLE_EQ(w, 0.2);
    EXPECT_FALSE(shape_value{}.get_pad_size(rect, w, h));
    // w and h still held the track's sizes, so the failing call has to clear them.
    EXPECT_EQ(w + h, 0.0);
}

TEST(StrokePath, CentreLinesOfRoundPens) {
    std::vector<geo_point> out;
    EXPECT_DOUBLE_EQ(track({0, 0}, {1, 0}, 0.1).get_stroke_path(out), 0.1);
    EXPECT_EQ(out.size(), 2u);
    // A rectangular pen has no stroke path and returns 0; the size checked below stays 2, without
    // the polyline's three points.
    EXPECT_EQ(track({0, 0}, {1, 0}, 0.1, 1).get_stroke_path(out), 0.0);
    EXPECT_EQ(polyline({{0, 0}, {1, 0}, {1, 1}}, 0.1, 1, 0.1).get_stroke_path(out), 0.0);
    EXPECT_EQ(out.size(), 2u);
    shape_value arc;
    arc.set_arc(0.05, {0, 0}, 2, 0, 90);
    EXPECT_DOUBLE_EQ(arc.get_stroke_path(out), 0.05);
    EXPECT_GT(out.size(), 10u);
}

TEST(PolygonPoints, RectanglesClosedAndEveryPenSegmentSwept) {
    std::vector<geo_point> out;
    shape_value rect;
    rect.set_rect({0, 0, 1, 2});
    rect.get_polygon_points(out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[4].x, out[0].x);
    EXPECT_EQ(out[2].y, 2.0);

    // Both segments of a rectangular-pen polyline, not only the first.
    out.clear();
    polyline({{0, 0}, {1, 0}, {1, 1}}, 0.2, 1, 0.2).get_polygon_points(out);
    // Four corners for each of the two segments. The second ends at y = 1 and the pen reaches 0.1
    // further, hence the top at 1.1.
    ASSERT_EQ(out.size(), 8u);
    double top = -1;
    for (const geo_point p : out) top = std::max(top, p.y);
    EXPECT_NEAR(top, 1.1, 1e-12);

    out.clear();
    // Round pens and circles yield no polygon points, so out is still empty after both calls.
    track({0, 0}, {1, 0}, 0.2).get_polygon_points(out);
    shape_value circle;
    circle.set_circle({0, 0}, 1);
    circle.get_polygon_points(out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
