/*
 * Builds shape lists for the kinds of custom pad and checks what outline_to_pad_record and
 * outline_path_points make of them. The outline goes through polycalc's union first, so sizes and
 * areas are compared with a tolerance. Polygon records also depend on the global app_mode: in the
 * main mode the points are turned and moved into the pad's own frame, in the other modes tested
 * they stay where they are. Refused outlines are told by the return value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "document/work/settings.h"
#include "geometry/hull.h"
#include "geometry/plane.h"
#include "geometry/shape_list.h"
#include "output/outline_pad_record.h"

using namespace dova::boardcore;

// Custom pad records and outline paths against the built polycalc.

namespace {

// polycalc's union grows every piece by about 1e-8 inch on each side.
constexpr double union_tol = 1e-7;

class OutlinePad : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(bind_polycalc(), 0); }
    // app_mode is global, and TearDown also runs after a failed assertion, so a test that switches
    // the mode cannot pass it on to the next.
    void TearDown() override { app_mode = app_mode_main; }
};

// A record no outline gives, to see that a refused outline leaves it alone.
outline_pad_record filled_record() {
    outline_pad_record r;
    r.width = 1.25;
    r.height = 0.75;
    r.angle = 17.0;
    r.centre = {3, 4};
    r.area = 0.5;
    r.reference = {3.1, 4.1};
    r.points = {{0, 0}, {1, 0}, {1, 1}};
    r.kind = pad_kind_polygon;
    r.square = 1;
    return r;
}

// A 2 x 1 plate with a notch cut into one long side, so that no half turn
// maps it onto itself; turned by angle about the origin, then moved to at.
std::vector<geo_point> notched_plate(double angle, geo_point at) {
    std::vector<geo_point> p = {{-1, -0.5}, {1, -0.5}, {1, 0.5}, {0.2, 0.5}, {0.2, 0.1}, {-0.2, 0.1}, {-0.2, 0.5},
                                {-1, 0.5}};
    // Turning comes before moving. The other way round, the plate would swing about the origin and
    // miss its place.
    rotate_points(p.data(), static_cast<int32_t>(p.size()), angle);
    for (auto& q : p) q = {q.x + at.x, q.y + at.y};
    return p;
}

bool near_point(geo_point a, geo_point b, double tol) { return std::hypot(a.x - b.x, a.y - b.y) < tol; }

// Each of the points is one of the vertices.
void expect_among(const std::vector<geo_point>& points, const std::vector<geo_point>& vertices) {
    for (const auto& p : points) {
        bool found = false;
        for (const auto& v : vertices) found = found || near_point(p, v, 1e-6);
        EXPECT_TRUE(found) << "(" << p.x << ", " << p.y << ") is no vertex of the pad";
    }
}

TEST_F(OutlinePad, RoundPad) {
    Tbase_shapeEx outline;
    outline.add_circle({1, 2}, 0.5);
    outline_pad_record r;
    ASSERT_TRUE(outline_to_pad_record(outline, r));
    EXPECT_EQ(r.kind, pad_kind_round);
    EXPECT_NEAR(r.width, 0.5, union_tol);
    EXPECT_NEAR(r.height, 0.5, union_tol);
    // The size given is a diameter, so the area is pi d x d / 4 = 0.196.
    EXPECT_NEAR(r.area, std::numbers::pi * 0.25 / 4.0, union_tol);
    EXPECT_EQ(r.square, 1);
    EXPECT_EQ(r.regular, 1);
    EXPECT_TRUE(near_point(r.centre, {1, 2}, 1e-9));
    // A round pad is described in full by its centre and size, so no points are stored.
    EXPECT_TRUE(r.points.empty());
}

TEST_F(OutlinePad, RectanglePads) {
    struct row {
        const char* name;
        geo_point a, b;
        // Tells whether the record should count as square; the kind stays a rectangle either way.
        // In the second row the sides are 0.3 and 0.30005, and the difference of 0.00005 is still
        // accepted.
        uint8_t square;
    };
    const row rows[] = {
        {"1 x 0.5", {0, 0}, {1, 0.5}, 0},
        {"sides differing by less than 0.0001", {2, 2}, {2.3, 2.30005}, 1},
        {"sides differing by 0.0002", {2, 2}, {2.3, 2.3002}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Tbase_shapeEx outline;
        outline.add_rect(row.a, row.b);
        outline_pad_record r;
        ASSERT_TRUE(outline_to_pad_record(outline, r));
        const double w = row.b.x - row.a.x, h = row.b.y - row.a.y;
        EXPECT_EQ(r.kind, pad_kind_rect);
        EXPECT_EQ(r.square, row.square);
        EXPECT_EQ(r.regular, 1);
        EXPECT_NEAR(r.width, w, union_tol);
        EXPECT_NEAR(r.height, h, union_tol);
        EXPECT_NEAR(r.area, w * h, union_tol);
        EXPECT_EQ(r.angle, 0.0);
    }
}

TEST_F(OutlinePad, TwoDisjointPadsGiveTheLargerOne) {
    // The rectangle has an area of 0.5 and the circle about 0.07. Trying both orders shows that
    // the piece is chosen by size and not by its place in the list.
    for (const bool rect_first : {true, false}) {
        SCOPED_TRACE(rect_first ? "rectangle first" : "circle first");
        Tbase_shapeEx outline;
        if (rect_first) outline.add_rect({0, 0}, {1, 0.5});
        outline.add_circle({5, 5}, 0.3);
        if (!rect_first) outline.add_rect({0, 0}, {1, 0.5});
        // Of several pieces polycalc gives polygons only.
        outline_pad_record r;
        ASSERT_TRUE(outline_to_pad_record(outline, r));
        EXPECT_EQ(r.kind, pad_kind_polygon);
        EXPECT_TRUE(near_point(r.centre, {0.5, 0.25}, union_tol));
        EXPECT_NEAR(r.width, 1.0, union_tol);
        EXPECT_NEAR(r.height, 0.5, union_tol);
        EXPECT_NEAR(r.area, 0.5, union_tol);
    }
}

// A stroke becomes the polygon of the area it covers (its rounded ends
// flattened), not a track. Its flattened ends are points far further apart
// than any table distance, so thinning keeps them all.
TEST_F(OutlinePad, StrokePadBecomesItsArea) {
    Tbase_shapeEx outline;
    outline.add_track(0.1, {0, 0}, {1, 0}, 0);
    outline_pad_record r;
    ASSERT_TRUE(outline_to_pad_record(outline, r));
    EXPECT_EQ(r.kind, pad_kind_polygon);
    // The stroke is a body of 1 x 0.1 and two half discs of radius 0.05, together 0.10785.
    // Flattened ends lie slightly inside the true arcs, which the wider tolerance allows for.
    EXPECT_NEAR(r.area, 0.1 + std::numbers::pi * 0.05 * 0.05, 1e-4);
    EXPECT_NEAR(r.width, 1.1, 1e-6);
    EXPECT_NEAR(r.height, 0.1, 1e-6);
    // Being a polygon does not limit a pad to the 64 points that the thinned ring further down
    // must keep to.
    EXPECT_GT(r.points.size(), 64u);
}

TEST_F(OutlinePad, PolygonInItsOwnFrameInTheMainMode) {
    const std::vector<geo_point> pad = notched_plate(30.0, {3, 4});
    Tbase_shapeEx outline;
    outline.add_polygon(pad.data(), static_cast<int32_t>(pad.size()));
    outline_pad_record r;
    ASSERT_TRUE(outline_to_pad_record(outline, r));
    EXPECT_EQ(r.kind, pad_kind_polygon);
    EXPECT_NEAR(r.width, 2.0, 1e-6);
    EXPECT_NEAR(r.height, 1.0, 1e-6);
    // A turn of 210 degrees gives the same box as one of 30, and either is accepted. The points
    // must then match the angle that was chosen, which turning them back below proves.
    EXPECT_NEAR(std::fmod(r.angle, 180.0), 30.0, 1e-6);
    EXPECT_TRUE(near_point(r.centre, {3, 4}, 1e-6));
    const double area = 2.0 - 0.4 * 0.4;
    EXPECT_NEAR(r.area, area, 1e-9);
    const geo_point centroid = polygon_centroid(static_cast<int32_t>(pad.size()), pad.data());
    // The reference point is the centroid, which the notch pulls away from the centre of the box,
    // so the record holds two different points.
    EXPECT_TRUE(near_point(r.reference, centroid, 1e-6));
    // Axis-aligned about the origin ...
    const geo_rect box = get_points_bounds(r.points.data(), static_cast<int32_t>(r.points.size()));
    EXPECT_NEAR(box.x1, -1.0, 1e-6);
    EXPECT_NEAR(box.x2, 1.0, 1e-6);
    EXPECT_NEAR(box.y1, -0.5, 1e-6);
    EXPECT_NEAR(box.y2, 0.5, 1e-6);
    // ... and turned by the angle and moved to the centre it is the pad again.
    std::vector<geo_point> back = r.points;
    // Undoes the change of frame in the order that matters: the points are turned about the origin
    // first and moved to the centre after that.
    rotate_points(back.data(), static_cast<int32_t>(back.size()), r.angle);
    for (auto& p : back) p = {p.x + r.centre.x, p.y + r.centre.y};
    EXPECT_EQ(back.size(), pad.size());
    expect_among(back, pad);
}

TEST_F(OutlinePad, PolygonStaysWhereItIsInTheOtherModes) {
    const std::vector<geo_point> pad = notched_plate(30.0, {3, 4});
    const geo_rect pad_box = get_points_bounds(pad.data(), static_cast<int32_t>(pad.size()));
    for (const int32_t mode : {app_mode_aperture_view, app_mode_inspection, app_mode_placement_export}) {
        SCOPED_TRACE(mode);
        // Set before the conversion, which depends on it; the fixture puts the main mode back.
        app_mode = mode;
        Tbase_shapeEx outline;
        outline.add_polygon(pad.data(), static_cast<int32_t>(pad.size()));
        outline_pad_record r;
        ASSERT_TRUE(outline_to_pad_record(outline, r));
        EXPECT_EQ(r.kind, pad_kind_polygon);
        EXPECT_EQ(r.angle, 0.0);
        // The box is that of the turned plate: 2 cos 30 + sin 30 = 2.232 wide and 2 sin 30 + cos
        // 30 = 1.866 high, not the 2 x 1 of the main mode.
        EXPECT_NEAR(r.width, pad_box.x2 - pad_box.x1, 1e-9);
        EXPECT_NEAR(r.height, pad_box.y2 - pad_box.y1, 1e-9);
        EXPECT_NEAR(r.area, 2.0 - 0.4 * 0.4, 1e-9);
        EXPECT_EQ(r.points.size(), pad.size());
        expect_among(r.points, pad);
    }
}

TEST_F(OutlinePad, LargePolygonIsThinned) {
    // 200 points 1.6e-5 in apart: the table's third distance leaves 34.
    std::vector<geo_point> ring;
    for (int i = 0; i < 200; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 200;
        ring.push_back({0.0005 * std::cos(a), 0.0005 * std::sin(a)});
    }
    Tbase_shapeEx outline;
    outline.add_polygon(ring.data(), static_cast<int32_t>(ring.size()));
    outline_pad_record r;
    ASSERT_TRUE(outline_to_pad_record(outline, r));
    EXPECT_EQ(r.kind, pad_kind_polygon);
    EXPECT_GE(r.points.size(), 4u);
    // Any count from 4 to 64 passes, so small changes in the points that come back from the union
    // do not matter.
    EXPECT_LE(r.points.size(), 64u);
}

TEST_F(OutlinePad, RefusedOutlinesLeaveTheRecordAlone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct row {
        const char* name;
        // Lambdas without captures convert to this plain function pointer. The case with the local
        // nan would need a capture, so it is built separately after the loop.
        void (*build)(Tbase_shapeEx&);
    };
    const row rows[] = {
        {"no shape", [](Tbase_shapeEx&) {}},
        {"a circle of no size", [](Tbase_shapeEx& o) { o.add_circle({1, 1}, 0.0); }},
        {"a line of no width", [](Tbase_shapeEx& o) { o.add_polyline(nullptr, 0, 0.0); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Tbase_shapeEx outline;
        row.build(outline);
        outline_pad_record r = filled_record();
        EXPECT_FALSE(outline_to_pad_record(outline, r));
        // The two functions treat a refusal differently: the record keeps its old contents, while
        // the path below is cleared. A caller must not take a path left over from an earlier pad
        // for this one.
        EXPECT_EQ(r, filled_record());
        std::vector<geo_point> path = {{1, 1}};
        EXPECT_FALSE(outline_path_points(outline, path));
        EXPECT_TRUE(path.empty());
    }
    // A value that is not finite refuses the whole outline, even beside a
    // good shape.
    Tbase_shapeEx outline;
    outline.add_rect({0, 0}, {1, 0.5});
    outline.add_circle({nan, 0}, 0.2);
    outline_pad_record r = filled_record();
    EXPECT_FALSE(outline_to_pad_record(outline, r));
    EXPECT_EQ(r, filled_record());
    std::vector<geo_point> path;
    EXPECT_FALSE(outline_path_points(outline, path));
}

TEST_F(OutlinePad, PathOfAPolygonPadIsItsOutline) {
    const std::vector<geo_point> pad = notched_plate(30.0, {3, 4});
    Tbase_shapeEx outline;
    outline.add_polygon(pad.data(), static_cast<int32_t>(pad.size()));
    std::vector<geo_point> path;
    ASSERT_TRUE(outline_path_points(outline, path));
    ASSERT_GE(path.size(), 3u);
    const double pad_area = polygon_area(static_cast<int32_t>(pad.size()), pad.data());
    // The tolerance is relative, about 1.8e-6 for this plate. With the check after it, it shows
    // that the path has its points on the pad's corners and leaves none out that matters to the
    // area.
    EXPECT_NEAR(polygon_area(static_cast<int32_t>(path.size()), path.data()), pad_area, 1e-6 * pad_area);
    // The path keeps the pad's place and turn, unlike the record's points in the main mode, so it
    // is compared with the pad directly.
    expect_among(path, pad);
}

TEST_F(OutlinePad, PathOfOtherPadsIsEmpty) {
    Tbase_shapeEx round;
    round.add_circle({0, 0}, 0.5);
    Tbase_shapeEx rect;
    rect.add_rect({0, 0}, {1, 0.5});
    for (const Tbase_shapeEx* outline : {&round, &rect}) {
        std::vector<geo_point> path = {{1, 1}};
        // Success with an empty path means that the pad has a record but no polygon outline.
        // Refused outlines leave the path empty too, so the return value is what tells the two
        // apart.
        EXPECT_TRUE(outline_path_points(*outline, path));
        EXPECT_TRUE(path.empty());
    }
}

}  // namespace
