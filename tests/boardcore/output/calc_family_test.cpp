/*
 * Checks how shapes are turned into polycalc objects by putting them into a polycalc list and
 * reading that list back. A shape built by make() goes through add(), which picks one conversion
 * function; read_back() then returns the stored objects, whose kinds, tags and numbers are
 * compared with expected ones. The global calc switches change what some conversions add, so tests
 * set them through scoped guards or reset them by hand. polycalc must be bound before a list is
 * created, which the fixture does before each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "geometry/shape_list.h"
#include "output/calc_outline.h"
#include "output/polycalc_operations.h"
#include "calc_read_back.h"

using namespace dova::boardcore;
using dova::boardcore::test::kinds_of;
using dova::boardcore::test::read_back;
using dova::boardcore::test::read_object;

// The conversion family against the built polycalc: what each member adds
// for each shape type, read back through polycalc's sequential reader.

namespace {

constexpr double growth_in = 1e-8;  // polycalc grows rounds, lines and rectangles by this on insert
using pts = std::vector<geo_point>;
using path = std::vector<arc_vertex>;

enum class fixture_shape {
    rect, center_rect, circle, round_track, rect_track, arc, round_polyline, rect_polyline, polygon,
    arc_polyline, arc_polygon, point, empty, one_point_polyline, nearly_closed_arc
};

shape_value make(fixture_shape which) {
    shape_value s;
    switch (which) {
    case fixture_shape::rect: s.set_rect({0, 0, 2, 1}); break;
    case fixture_shape::center_rect: s.set_center_rect({1, 2}, 4, 2); break;
    case fixture_shape::circle: s.set_circle({0, 0}, 1.0); break;
    case fixture_shape::round_track: s.set_track(0.1, 0.1, {0, 0}, {1, 0}, 0); break;
    case fixture_shape::rect_track: s.set_track(0.1, 0.2, {0, 0}, {1, 1}, 1); break;
    // Width 0.1 on a circle of diameter 2.0: the centre line has radius 1 and runs from (1, 0) at
    // 0 degrees to (0, 1) at 90. The flattening and growing tests take their expected points from
    // these numbers.
    case fixture_shape::arc: s.set_arc(0.1, {0, 0}, 2.0, 0.0, 90.0); break;
    case fixture_shape::round_polyline: {
        const pts p{{0, 0}, {1, 0}, {1, 1}};
        s.set_polyline(p.data(), 3, 0.1, 0, 0.1);
        break;
    }
    case fixture_shape::rect_polyline: {
        const pts p{{0, 0}, {1, 0}, {1, 1}};
        s.set_polyline(p.data(), 3, 0.1, 1, 0.2);
        break;
    }
    case fixture_shape::polygon: {
        const pts p{{0, 0}, {1, 0}, {0, 1}};
        s.set_polygon(p.data(), 3);
        break;
    }
    case fixture_shape::arc_polyline: {
        // Plain (0, 0), a half circle about (2, 0) from (1, 0) to (3, 0), plain (4, 0).
        const path v{{0.05, 0, 0, 0, 0, 0}, {0.05, 2, 0, 2, 180, 360}, {0.05, 4, 0, 0, 0, 0}};
        s.set_arc_polyline(v.data(), 3, 0.1);
        break;
    }
    case fixture_shape::arc_polygon: {
        const path v{{0, 0, 0, 1, 0, 180}, {0, 0, 0, 1, 180, 360}};
        s.set_arc_polygon(v.data(), 2);
        break;
    }
    case fixture_shape::point: s.set_point({1, 1}); break;
    case fixture_shape::empty: break;
    case fixture_shape::one_point_polyline: {
        const pts p{{1, 1}};
        s.set_polyline(p.data(), 1, 0.1, 0, 0.1);
        break;
    }
    // The centre line has radius 0.1, so the 10 degree gap is only about 0.017 wide. Grown by 0.05
    // the width is 0.15 and the round ends overlap across it; the table expects lines here instead
    // of the four-arc outline.
    case fixture_shape::nearly_closed_arc: s.set_arc(0.1, {0, 0}, 0.2, 0.0, 350.0); break;
    }
    return s;
}

enum class member { base, flat_arcs, as_lines, keep_arcs, for_drawing, as_areas, aperture, grown };

int32_t add(member m, polycalc_api::list list, const shape_value& s, double growth = 0.05) {
    switch (m) {
    case member::base: return add_shape_to_calc(list, s);
    case member::flat_arcs: return add_shape_to_calc_flat_arcs(list, s);
    case member::as_lines: return add_shape_to_calc_as_lines(list, s);
    case member::keep_arcs: return add_shape_to_calc_keep_arcs(list, s);
    case member::for_drawing: return add_shape_to_calc_for_drawing(list, s);
    case member::as_areas: return add_shape_to_calc_as_areas(list, s);
    case member::aperture: return add_aperture_shape_to_calc(list, s);
    case member::grown: return add_grown_shape_to_calc(list, s, growth);
    }
    // Reached only by a value without a case. An object count is never negative, so such a value
    // fails the count check instead of passing as nothing added.
    return -1;
}

class CalcFamily : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(bind_polycalc_operations(), 0);
        list = polycalc().create(0, 1);
        ASSERT_NE(list, nullptr);
        polycalc().set_tag(list, 7);
    }
    void TearDown() override { polycalc().destroy(list); }
    polycalc_api::list list = nullptr;
};

// flatten and square are the values the two global switches hold during the row. Some rows set
// them for a member that must ignore them, such as the round track for drawing, which stays a
// line.
struct family_row {
    const char* name;
    member m;
    fixture_shape shape;
    bool flatten;
    bool square;
    // One letter for each object in list order, empty when nothing may be added. L+ stands for a
    // run of lines whose number is left open, as for a flattened arc.
    const char* kinds;  // as kinds_of writes them
};

using fs = fixture_shape;
// An arc polyline gives CLL in the base member: the arc comes first, then the two straight joints,
// although the path starts with a plain point. As an area, a round track becomes two end circles
// and the band between them, RRP, while arc polylines and arc polygons add nothing. The square
// switch turns a round track from L into P in the base member; for drawing, as an aperture or
// grown it stays L.
const family_row family_rows[] = {
    // The base member and its two switches.
    {"base rect", member::base, fs::rect, false, false, "Q"},
    {"base centred rect", member::base, fs::center_rect, false, false, "Q"},
    {"base circle", member::base, fs::circle, false, false, "R"},
    {"base round track", member::base, fs::round_track, false, false, "L"},
    {"base round track square", member::base, fs::round_track, false, true, "P"},
    {"base rect-pen track", member::base, fs::rect_track, false, true, "P"},
    {"base arc", member::base, fs::arc, false, false, "C"},
    {"base arc flattened", member::base, fs::arc, true, false, "L+"},
    {"base round polyline", member::base, fs::round_polyline, false, false, "LL"},
    {"base round polyline square", member::base, fs::round_polyline, false, true, "PP"},
    {"base rect-pen polyline", member::base, fs::rect_polyline, false, false, "PP"},
    {"base polygon", member::base, fs::polygon, false, false, "P"},
    {"base arc polyline", member::base, fs::arc_polyline, false, false, "CLL"},
    {"base arc polyline flattened", member::base, fs::arc_polyline, true, false, "L+"},
    {"base arc polygon", member::base, fs::arc_polygon, false, false, "A"},
    {"base arc polygon flattened", member::base, fs::arc_polygon, true, false, "P"},
    {"base point", member::base, fs::point, false, false, ""},
    {"base empty", member::base, fs::empty, false, false, ""},
    {"base one-point polyline", member::base, fs::one_point_polyline, false, false, ""},
    // Closed arc outlines, arc polygons kept whatever the switch.
    {"flat arcs arc", member::flat_arcs, fs::arc, false, false, "P"},
    {"flat arcs arc polygon", member::flat_arcs, fs::arc_polygon, true, false, "A"},
    {"flat arcs round track", member::flat_arcs, fs::round_track, false, false, "L"},
    // Centre lines.
    {"as lines arc", member::as_lines, fs::arc, false, false, "L+"},
    {"as lines arc polygon", member::as_lines, fs::arc_polygon, false, false, "P"},
    {"as lines arc polyline", member::as_lines, fs::arc_polyline, false, false, "CLL"},
    // Arc paths kept whole.
    {"keep arcs round polyline", member::keep_arcs, fs::round_polyline, false, false, "Y"},
    {"keep arcs rect-pen polyline", member::keep_arcs, fs::rect_polyline, false, false, "PP"},
    {"keep arcs arc polyline", member::keep_arcs, fs::arc_polyline, true, false, "Y"},
    {"keep arcs arc polygon", member::keep_arcs, fs::arc_polygon, true, false, "A"},
    {"keep arcs arc", member::keep_arcs, fs::arc, false, false, "C"},
    {"keep arcs one-point polyline", member::keep_arcs, fs::one_point_polyline, false, false, ""},
    // Drawing: switches ignored, arcs as pieces.
    {"drawing round track square", member::for_drawing, fs::round_track, true, true, "L"},
    {"drawing rect-pen track", member::for_drawing, fs::rect_track, false, false, "P"},
    {"drawing arc", member::for_drawing, fs::arc, false, false, "L+"},
    {"drawing rect-pen polyline", member::for_drawing, fs::rect_polyline, false, false, "PP"},
    {"drawing arc polyline", member::for_drawing, fs::arc_polyline, false, false, "L+"},
    {"drawing arc polygon", member::for_drawing, fs::arc_polygon, true, false, "A"},
    // Areas.
    {"areas round track", member::as_areas, fs::round_track, false, false, "RRP"},
    {"areas rect-pen track", member::as_areas, fs::rect_track, false, false, "P"},
    {"areas arc", member::as_areas, fs::arc, false, false, "PRR"},
    {"areas round polyline", member::as_areas, fs::round_polyline, false, true, "LL"},
    {"areas arc polyline", member::as_areas, fs::arc_polyline, false, false, ""},
    {"areas arc polygon", member::as_areas, fs::arc_polygon, false, false, ""},
    {"areas circle", member::as_areas, fs::circle, false, false, "R"},
    // Apertures.
    {"aperture arc", member::aperture, fs::arc, false, false, "LL"},
    {"aperture round track square", member::aperture, fs::round_track, false, true, "L"},
    {"aperture arc polyline", member::aperture, fs::arc_polyline, false, false, ""},
    {"aperture arc polygon", member::aperture, fs::arc_polygon, false, false, "P"},
    // Grown by 0.05.
    {"grown circle", member::grown, fs::circle, false, false, "R"},
    {"grown rect", member::grown, fs::rect, false, false, "Q"},
    {"grown round track", member::grown, fs::round_track, false, true, "L"},
    {"grown rect-pen track", member::grown, fs::rect_track, false, false, "P"},
    {"grown arc", member::grown, fs::arc, true, false, "A"},
    {"grown nearly closed arc", member::grown, fs::nearly_closed_arc, false, false, "L+"},
    {"grown rect-pen polyline", member::grown, fs::rect_polyline, false, false, "PP"},
    {"grown arc polyline", member::grown, fs::arc_polyline, false, false, "ALL"},
    {"grown arc polygon", member::grown, fs::arc_polygon, true, false, "A"},
    {"grown point", member::grown, fs::point, false, false, ""},
};

TEST_F(CalcFamily, EachMemberAndShapeType) {
    for (const family_row& row : family_rows) {
        SCOPED_TRACE(row.name);
        polycalc_api::list l = polycalc().create(0, 1);
        polycalc().set_tag(l, -4);
        const shape_value s = make(row.shape);
        // The guards live for one pass of the loop, so the row's switches are back at false before
        // the next row and at the checks after the loop.
        calc_switch_guard flatten(calc_flatten_arcs, row.flatten);
        calc_switch_guard square(calc_square_tracks, row.square);
        const int32_t added = add(row.m, l, s);
        const std::vector<read_object> objects = read_back(l);
        EXPECT_EQ(kinds_of(objects), row.kinds);
        EXPECT_EQ(added, static_cast<int32_t>(objects.size())) << "the result counts what was added";
        for (const read_object& o : objects) EXPECT_EQ(o.tag, -4) << "every object takes the list's tag";
        polycalc().destroy(l);
    }
    EXPECT_FALSE(calc_flatten_arcs.load());
    EXPECT_FALSE(calc_square_tracks.load());
}

// Objects are read back in the order added, so o[0] to o[3] are the circle, the centred rectangle,
// the round track and the same track with square ends. Four wide about x = 1 gives -1 to 3, two
// high about y = 2 gives 1 to 3, each side then moved out by 1e-8.
TEST_F(CalcFamily, ValuesTheConversionGivesPolycalc) {
    // A circle of 1.0 is stored as 1.0 + 1e-8.
    ASSERT_EQ(add_shape_to_calc(list, make(fs::circle)), 1);
    // The centred rectangle at (1, 2) of 4 x 2, each side moved out by polycalc.
    ASSERT_EQ(add_shape_to_calc(list, make(fs::center_rect)), 1);
    // A round track: one line of its width.
    ASSERT_EQ(add_shape_to_calc(list, make(fs::round_track)), 1);
    {
        calc_switch_guard square(calc_square_tracks, true);
        ASSERT_EQ(add_shape_to_calc(list, make(fs::round_track)), 1);
    }
    const auto o = read_back(list);
    ASSERT_EQ(kinds_of(o), "RQLP");
    EXPECT_DOUBLE_EQ(o[0].va, 1.0 + growth_in);
    EXPECT_DOUBLE_EQ(o[1].a.x, -1.0 - growth_in);
    EXPECT_DOUBLE_EQ(o[1].a.y, 1.0 - growth_in);
    EXPECT_DOUBLE_EQ(o[1].b.x, 3.0 + growth_in);
    EXPECT_DOUBLE_EQ(o[1].b.y, 3.0 + growth_in);
    EXPECT_DOUBLE_EQ(o[2].va, 0.1 + growth_in);
    EXPECT_EQ(o[2].b.x, 1.0);
    // Square-ended: 4 points reaching w/2 beyond both ends.
    ASSERT_EQ(o[3].points.size(), 4u);
    // Start values far outside the shape, so the first point replaces them. The 0.1 wide track
    // from 0 to 1 must reach from -0.05 to 1.05; the tolerance of 1e-12 is finer than growth_in,
    // so the polygon must come back without that growth.
    double x_min = 1e9, x_max = -1e9, y_max = -1e9;
    for (const geo_point& p : o[3].points) {
        x_min = std::min(x_min, p.x);
        x_max = std::max(x_max, p.x);
        y_max = std::max(y_max, p.y);
    }
    EXPECT_NEAR(x_min, -0.05, 1e-12);
    EXPECT_NEAR(x_max, 1.05, 1e-12);
    EXPECT_NEAR(y_max, 0.05, 1e-12);
}

TEST_F(CalcFamily, ArcsFlattenedAlongTheCentreLine) {
    calc_switch_guard flatten(calc_flatten_arcs, true);
    ASSERT_GT(add_shape_to_calc(list, make(fs::arc)), 2);
    const auto o = read_back(list);
    for (const read_object& piece : o) {
        ASSERT_EQ(piece.kind, polycalc_api::read_line) << "no arc object";
        // Only the ends of a piece lie on the circle of radius 1; the middle of a chord is nearer
        // the centre. The first piece starting at (1, 0) and the last ending at (0, 1) show that
        // the direction of the arc is kept.
        EXPECT_NEAR(std::hypot(piece.a.x, piece.a.y), 1.0, 1e-9);
        EXPECT_NEAR(std::hypot(piece.b.x, piece.b.y), 1.0, 1e-9);
        EXPECT_DOUBLE_EQ(piece.va, 0.1 + growth_in);
    }
    EXPECT_NEAR(o.front().a.x, 1.0, 1e-12);
    EXPECT_NEAR(o.back().b.y, 1.0, 1e-12);
}

// The growth is added once to the width, half on each side: 0.1 + 0.1 = 0.2, so the edges have
// diameters 2.0 - 0.2 = 1.8 and 2.0 + 0.2 = 2.2. The path follows the inner edge to the arc's end,
// rounds the cap about (0, 1) from 270 degrees, facing the centre, to 90, returns along the outer
// edge and closes with the cap at the start, ending at -180, where the inner edge began.
TEST_F(CalcFamily, GrownArcIsItsOutlineOfFourArcs) {
    ASSERT_EQ(add_grown_shape_to_calc(list, make(fs::arc), 0.1), 1);
    const auto o = read_back(list);
    ASSERT_EQ(kinds_of(o), "A");
    const path& v = o[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_DOUBLE_EQ(v[0].diameter, 1.8) << "inner edge";
    EXPECT_DOUBLE_EQ(v[1].diameter, 0.2) << "end cap of the grown width";
    EXPECT_NEAR(v[1].x, 0.0, 1e-12);
    EXPECT_NEAR(v[1].y, 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(v[1].start_angle, 270.0);
    EXPECT_DOUBLE_EQ(v[1].end_angle, 90.0);
    EXPECT_DOUBLE_EQ(v[2].diameter, 2.2) << "outer edge back";
    EXPECT_DOUBLE_EQ(v[3].end_angle, -180.0);
    for (const arc_vertex& e : v) EXPECT_EQ(e.width, 0.0);
}

TEST_F(CalcFamily, BadInputAddsNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<shape_value> bad;
    bad.emplace_back().set_circle({nan, 0}, 1);
    bad.emplace_back().set_rect({0, 0, inf, 1});
    bad.emplace_back().set_track(nan, 0.1, {0, 0}, {1, 0}, 0);
    bad.emplace_back().set_arc(0.1, {0, 0}, 1, 0, inf);
    // The bad number is in the second point, after a good one, so looking at the first point alone
    // is not enough to refuse the shape.
    const pts with_nan{{0, 0}, {nan, 1}, {1, 1}};
    bad.emplace_back().set_polygon(with_nan.data(), 3);
    bad.emplace_back().set_polyline(with_nan.data(), 3, 0.1, 0, 0.1);
    const path v{{0, 0, 0, 1, 0, nan}, {0, 1, 1, 0, 0, 0}};
    bad.emplace_back().set_arc_polygon(v.data(), 2);
    bad.emplace_back().set_arc_polyline(v.data(), 2, 0.1);
    // All eight members get all eight shapes and the same list, so the size check at the end also
    // catches one that adds some pieces and then returns 0.
    for (member m : {member::base, member::flat_arcs, member::as_lines, member::keep_arcs, member::for_drawing,
                     member::as_areas, member::aperture, member::grown})
        for (const shape_value& s : bad) EXPECT_EQ(add(m, list, s), 0);
    EXPECT_EQ(add_grown_shape_to_calc(list, make(fs::circle), nan), 0);
    EXPECT_EQ(add_shape_to_calc(nullptr, make(fs::circle)), 0);
    EXPECT_EQ(polycalc().size(list), 0) << "the list is as it was";
}

// An unknown type code in a list record reaches the members as a lent entry.
TEST_F(CalcFamily, UnknownTypeAddsNothing) {
    shape_circle c{0, 0, 1};
    // The payload is a valid circle, so only the type code 42 gives a reason to refuse it. c is
    // declared first and outlives the shape that points to it.
    shape_value unknown = shape_value::from_entry({42, 0, &c});
    EXPECT_EQ(add_shape_to_calc(list, unknown), 0);
    EXPECT_EQ(add_grown_shape_to_calc(list, unknown, 0.1), 0);
    unknown.release();  // the payload is the test's
    EXPECT_EQ(polycalc().size(list), 0);
}

TEST_F(CalcFamily, SwitchGuardRestoresOnEveryPath) {
    // Set to true by hand, so that the guard is seen to restore the earlier value and not just
    // false.
    calc_flatten_arcs = true;
    {
        calc_switch_guard off(calc_flatten_arcs, false);
        EXPECT_FALSE(calc_flatten_arcs.load());
        const auto thrower = [] {
            // Unwinding from the throw destroys this guard before EXPECT_ANY_THROW catches, so the
            // switch must already be false again at the next check.
            calc_switch_guard on(calc_read_as_regions, true);
            throw 1;
        };
        EXPECT_ANY_THROW(thrower());
        EXPECT_FALSE(calc_read_as_regions.load());
    }
    EXPECT_TRUE(calc_flatten_arcs.load());
    // No guard covers the assignment at the start, and the switch is global: left on, it would
    // change what later tests add and break the table test's final check for false.
    calc_flatten_arcs = false;
}

TEST_F(CalcFamily, BandCornersOfASegment) {
    geo_point c[4]{};
    // 0.5 is the distance to each side, not the full width. The corners go round the band: start
    // at +0.5, start at -0.5, end at -0.5, end at +0.5.
    ASSERT_TRUE(segment_band_corners({0, 0}, {2, 0}, 0.5, c));
    EXPECT_NEAR(c[0].y, 0.5, 1e-15);
    EXPECT_NEAR(c[1].y, -0.5, 1e-15);
    EXPECT_NEAR(c[2].x, 2.0, 1e-15);
    EXPECT_NEAR(c[2].y, -0.5, 1e-15);
    EXPECT_NEAR(c[3].y, 0.5, 1e-15);
    geo_point untouched[4]{{9, 9}, {9, 9}, {9, 9}, {9, 9}};
    // The ends are 5e-9 apart, too short for a band, so the call returns false and the array keeps
    // its 9s. Callers must check the result before using the corners.
    EXPECT_FALSE(segment_band_corners({1, 1}, {1, 1 + 5e-9}, 0.5, untouched));
    EXPECT_EQ(untouched[0].x, 9.0);
}

}  // namespace
