/*
 * Runs the kernel's offsets and polarity resolution through a polycalc binding pointed at
 * scripted_polycalc.so, and opens the same module again for its test controls. Both handles reach
 * the same module globals, so contours scripted through one come back from the kernel's calls
 * through the other, and what those calls sent can be read from the recorders. A test scripts
 * first, then calls the kernel, then checks both the returned contours and the recorded input. The
 * fixture clears only the scripted contours between tests, so a test that changes a switch,
 * callback or join type puts it back itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "dynlib/dynlib.h"
#include "geometry/hull.h"
#include "geometry/list_progress.h"
#include "geometry/shape_list.h"
#include "output/contour_offset.h"
#include "output/polycalc_operations.h"
#include "scripted_polycalc.h"
#include "test_support.h"

using namespace dova::boardcore;

// The outputs' offsets, band offsets and polarity resolution against a
// scripted polycalc (scripted_polycalc.cpp): its offset grows each polygon's
// box and appends the contours a test scripts; its polarity resolution keeps
// dark objects and turns clear rectangles into holes. What the kernel does
// with the results is tested against a stand-in of its polygon operations
// (tests/boardcore/geometry).

namespace {

using pts = std::vector<geo_point>;

struct scripted_library {
    dova::platform::dynamic_library lib;
    void (*clear)() = nullptr;
    void (*add_polygon)(const geo_point*, int32_t, int32_t) = nullptr;
    void (*add_arc_polygon)(const arc_vertex*, int32_t, int32_t) = nullptr;
    const std::vector<int32_t>* (*seen_tags)() = nullptr;
    const std::vector<int32_t>* (*seen_kinds)() = nullptr;
    double (*last_offset)() = nullptr;
    int32_t (*lists_alive)() = nullptr;
    const std::vector<scripted_object>* (*united)() = nullptr;
    std::vector<int32_t>* (*join_types)() = nullptr;
    void (*set_failing)(bool) = nullptr;

    // Binding comes first. If it or the open fails, the constructor returns with every pointer
    // still null, which ready() reports as false.
    scripted_library() {
        const auto path = dova::test::test_module("scripted_polycalc.so");
        if (bind_polycalc_file(path.string()) != 0 || !lib.open(path)) return;
        get(clear, "scripted_clear");
        get(add_polygon, "scripted_add_polygon");
        get(add_arc_polygon, "scripted_add_arc_polygon");
        get(seen_tags, "scripted_seen_tags");
        get(seen_kinds, "scripted_seen_kinds");
        get(last_offset, "scripted_last_offset");
        get(lists_alive, "scripted_lists_alive");
        get(united, "scripted_united");
        get(join_types, "scripted_join_types");
        get(set_failing, "scripted_set_failing");
    }
    // The cast checks nothing: each pointer's declared type has to match the exported function's
    // signature in scripted_polycalc.cpp by hand.
    template <class F> void get(F& f, const char* name) { f = reinterpret_cast<F>(lib.symbol(name)); }
    bool ready() const {
        return clear && add_polygon && add_arc_polygon && seen_tags && lists_alive && united && join_types &&
               set_failing;
    }
};

// The module is bound on first use and stays bound for all later tests in the process.
scripted_library& scripted() {
    static scripted_library s;
    return s;
}

// The contour is appended to every later offset or union result until the script is cleared. A
// positive tag makes it an outer contour, a negative one a hole.
void script_polygon(const std::vector<geo_point>& p, int32_t tag) {
    scripted().add_polygon(p.data(), static_cast<int32_t>(p.size()), tag);
}

class ScriptedOffset : public ::testing::Test {
protected:
    static scripted_library& poly() { return scripted(); }
    void SetUp() override {
        ASSERT_TRUE(poly().ready());
        poly().clear();
    }
    // The module counts a list up when it is created and down when it is deleted, so a nonzero
    // count here is a leak or a double free in the kernel's calls.
    void TearDown() override { EXPECT_EQ(poly().lists_alive(), 0) << "every calculation list is freed"; }
};

const pts unit_square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const arc_vertex disc4[] = {{0, 5, 5, 4, 0, 180}, {0, 5, 5, 4, 180, 360}};  // area 4 pi
// Its area of 100 exceeds every other contour here, so only its negative tag can be the reason it
// is dropped.
const pts big_hole{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};

double area_of(const pts& p) { return polygon_area(static_cast<int32_t>(p.size()), p.data()); }

TEST_F(ScriptedOffset, OuterContoursInEitherFormAndNoHoles) {
    poly().add_polygon(big_hole.data(), 4, -1);  // a hole: dropped however large
    poly().add_arc_polygon(disc4, 2, 1);
    const auto outer = polycalc_offset_outer({unit_square, {}}, 0.2);
    ASSERT_TRUE(outer);
    EXPECT_DOUBLE_EQ(poly().last_offset(), 0.2);
    ASSERT_EQ(outer->size(), 2u) << "in the order polycalc gives them";
    EXPECT_NEAR(area_of((*outer)[0].points), 1.44, 1e-12);
    EXPECT_TRUE((*outer)[0].arcs.empty());
    ASSERT_EQ((*outer)[1].arcs.size(), 2u);
    EXPECT_EQ((*outer)[1].arcs[0].diameter, 4.0);

    // The disc is still scripted and would come back from any offset call, so an empty result
    // shows that polycalc was not asked. The optional is still set, which keeps this apart from a
    // failure.
    const auto none = polycalc_offset_outer({{{0, 0}, {1, 1}}, {}}, 0.5);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty()) << "fewer than three points and no path are not offset";
}

TEST_F(ScriptedOffset, FirstContourOfTheListsIsReplacedByItsOffset) {
    std::vector<point_contour> polygons{unit_square, {{5, 5}, {9, 5}, {9, 9}}};
    std::vector<arc_contour> paths{{disc4[0], disc4[1]}};
    poly().add_arc_polygon(disc4, 2, 1);
    ASSERT_TRUE(offset_first_contour(polygons, paths, 0.2));
    // The triangle, second in the list, is gone: the result takes the place of the whole list, not
    // just of its first entry.
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_NEAR(area_of(polygons[0]), 1.44, 1e-12);
    EXPECT_EQ(paths.size(), 1u);
}

// Kept at namespace scope because the progress callback is a plain function without a context
// argument.
std::vector<int32_t> reported;
int32_t record_progress(int32_t percent) {
    reported.push_back(percent);
    return 0;
}

TEST_F(ScriptedOffset, PolarityResolutionLoadsTagsAndRenumbersTheResult) {
    Tbase_shapeEx list;
    list.set_current_tag(1);
    list.add_rect({0, 0}, {4, 4});
    list.add_rect({0, 0}, {4, 4});  // duplicate: dropped first
    list.set_current_tag(-2);
    list.add_rect({1, 1}, {3, 3});
    reported.clear();
    const polycalc_polygon_operations operations;
    // The kernel is given a pointer to a local object, so it must be uninstalled before this test
    // returns. Both globals are reset ahead of the assertions, since a failing ASSERT leaves the
    // function at once.
    install_polygon_operations(&operations);
    host_progress_callback = record_progress;
    list.resolve_polarity();
    host_progress_callback = nullptr;
    install_polygon_operations(nullptr);
    EXPECT_EQ(*poly().seen_tags(), (std::vector<int32_t>{1, -2}));
    EXPECT_EQ(*poly().seen_kinds(), (std::vector<int32_t>{4, 4}));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).type(), SHAPE_RECT);
    EXPECT_EQ(list.at(1).type(), SHAPE_POLYGON);
    EXPECT_EQ(list.tags(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(reported, (std::vector<int32_t>{50})) << "the percent only";
}

// An operation that reports failure changes nothing and says so.
TEST_F(ScriptedOffset, FailedOperationsLeaveTheirInputs) {
    Tbase_shapeEx list;
    list.set_current_tag(1);
    list.add_rect({0, 0}, {4, 4});
    list.add_rect({0, 0}, {4, 4});  // a duplicate the loader would drop
    list.set_current_tag(-2);
    list.add_rect({1, 1}, {3, 3});
    shape_value lender;
    lender.set_circle({9, 9}, 1);
    // The lent circle takes the current tag, -2, which makes it the fourth object.
    list.add_lent(lender);
    const polycalc_polygon_operations operations;
    poly().set_failing(true);
    EXPECT_FALSE(operations.unite(list));
    EXPECT_FALSE(operations.resolve_polarity(list));
    EXPECT_FALSE(polycalc_offset_outer({unit_square, {}}, 0.2)) << "a failed offset is not an empty one";
    pts points = unit_square;
    arc_contour arcs;
    EXPECT_FALSE(contour_band_offset(points, arcs, 0.2));
    poly().set_failing(false);
    EXPECT_EQ(points.size(), 4u);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.tags(), (std::vector<int32_t>{1, 1, -2, -2}));
    EXPECT_TRUE(list.is_lent(3));
    EXPECT_EQ(*poly().seen_tags(), (std::vector<int32_t>{1, -2, -2}));
}

// A union result: one outer contour and two holes, one of them tiny.
void script_band_union() {
    // The areas are 9 for the outer contour, 0.8 x 0.8 = 0.64 for the hole and about 5e-7 for the
    // speck, so each expected area names one contour.
    const pts outer{{-1, -1}, {2, -1}, {2, 2}, {-1, 2}};
    const pts hole{{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}};
    const pts speck{{0.5, 0.5}, {0.501, 0.5}, {0.501, 0.501}};
    script_polygon(outer, 1);
    script_polygon(hole, -1);
    script_polygon(speck, -2);
}

TEST_F(ScriptedOffset, BandOffsetTakesTheSideOfItsSign) {
    script_band_union();
    pts points = unit_square;
    arc_contour arcs;
    ASSERT_TRUE(contour_band_offset(points, arcs, -0.2));
    // This refers to the module's own vector, which the next union overwrites, so the strokes are
    // checked before the next call.
    const auto& strokes = *poly().united();
    ASSERT_EQ(strokes.size(), 4u) << "one stroke per edge, closing edge first";
    for (const scripted_object& o : strokes) {
        EXPECT_EQ(o.kind, 3);
        EXPECT_DOUBLE_EQ(o.value, 0.2);
    }
    EXPECT_EQ(strokes[0].a.y, 1.0);  // from the last point to the first
    EXPECT_EQ(strokes[0].b.x, 0.0);
    EXPECT_NEAR(area_of(points), 0.64, 1e-12) << "inward: the largest hole";

    // Each call replaces the points with its result, so the square is set again before the next
    // one.
    points = unit_square;
    ASSERT_TRUE(contour_band_offset(points, arcs, 0.2));
    EXPECT_NEAR(area_of(points), 9.0, 1e-12) << "outward: the outer contour";

    points = unit_square;
    // The call still succeeds; an empty contour with a true result is different from the failure
    // that returns false and keeps the input.
    ASSERT_TRUE(contour_band_offset(points, arcs, 0.0));
    EXPECT_TRUE(points.empty()) << "no side for a width of 0";

    std::vector<point_contour> polygons;
    std::vector<arc_contour> paths;
    ASSERT_TRUE(contour_band_offset_all(unit_square, {}, -0.2, polygons, paths));
    ASSERT_EQ(polygons.size(), 1u) << "the tiny hole is dropped";
    EXPECT_NEAR(area_of(polygons[0]), 0.64, 1e-12);
}

TEST_F(ScriptedOffset, BandOfAnArcIsItsAnnularSector) {
    // An arc of radius 1 about the origin from (1, 0) to (-1, 0), then a plain vertex, marked by
    // its diameter of 0, that closes the contour along the straight side.
    const arc_contour half_disc{{0, 0, 0, 2, 0, 180}, {0, 1, 0, 0, 0, 0}};
    pts points;
    arc_contour arcs = half_disc;
    // Nothing is scripted, so the union gives back no contour; only the strokes sent to it are of
    // interest here.
    ASSERT_TRUE(contour_band_offset(points, arcs, 0.2));
    const auto& strokes = *poly().united();
    // Arc: joint line from the plain vertex, then its sector; plain vertex:
    // line from the arc's end.
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_EQ(strokes[0].kind, 3);
    ASSERT_EQ(strokes[1].kind, 5);
    const auto& sector = strokes[1].arcs;
    ASSERT_EQ(sector.size(), 6u);
    // The band of width 0.2 is centred on the arc of diameter 2, so its edges have diameters 2 +
    // 0.2 and 2 - 0.2.
    EXPECT_EQ(sector[1].diameter, 2.2);
    EXPECT_EQ(sector[1].start_angle, 0.0);
    EXPECT_EQ(sector[4].diameter, 1.8);
    EXPECT_EQ(sector[4].start_angle, 180.0) << "the inner edge runs back";
    // The inner radius is 0.9, so the inner edge starts at x = -0.9, below the arc's end, and
    // finishes at 0.9, below its start.
    EXPECT_NEAR(sector[3].x, -0.9, 1e-12);
    EXPECT_NEAR(sector[5].x, 0.9, 1e-12);
    EXPECT_EQ(strokes[2].kind, 3);
    EXPECT_NEAR(strokes[2].a.x, -1.0, 1e-12);
}

TEST_F(ScriptedOffset, CornerRoundingUsesRoundJoinsThenTheUserSetting) {
    set_polygon_offset_join_type(2);
    // Join types pile up across tests and are cleared only here, after the user setting, so that
    // just those set by the rounding are compared.
    poly().join_types()->clear();
    script_band_union();
    pts points = unit_square;
    arc_contour arcs;
    ASSERT_TRUE(contour_round_corners(points, arcs, 0.1));
    EXPECT_EQ(*poly().join_types(), (std::vector<int32_t>{1, 2}));
    // A stroke's edge lies half its width from the contour, so moving by the radius 0.1 takes
    // strokes 0.2 wide. The recorder holds the last union only.
    EXPECT_DOUBLE_EQ(poly().united()->front().value, 0.2) << "the last pass is inward by the radius";
    // The setting outlives the test, so it is put back to 0 for the ones that follow.
    set_polygon_offset_join_type(0);
}

TEST_F(ScriptedOffset, ContoursThatVanishAreListed) {
    std::vector<point_contour> polygons{unit_square};
    std::vector<arc_contour> paths{{disc4[0], disc4[1]}};
    std::vector<point_contour> gone_polygons;
    std::vector<arc_contour> gone_paths;
    // The scripted union gives nothing: every contour vanishes on the way in.
    EXPECT_EQ(contours_round_corners(polygons, paths, 0.1, gone_polygons, gone_paths), 2);
    // The count of 2 is one polygon plus one path. Both leave the working lists and turn up in the
    // lists of vanished contours, the square with its four points.
    EXPECT_TRUE(polygons.empty());
    EXPECT_TRUE(paths.empty());
    ASSERT_EQ(gone_polygons.size(), 1u);
    EXPECT_EQ(gone_polygons[0].size(), 4u);
    EXPECT_EQ(gone_paths.size(), 1u);
}

}  // namespace
