// What the shape painters hand to the raster library, checked through a
// recording raster table.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "common/draw_records.h"
#include "painters.h"
#include "recording_raster.h"

using namespace dova::paint;
using dova::test::clear_recorded_calls;
using dova::test::recorded_calls;
using dova::test::recording_object;
using ::testing::ElementsAre;

namespace {

// One shape of every type drawn by the painters, around the origin.
struct shape_set {
    // The members below point at one another: the polyline and polygon use pts, and the two arc
    // shapes use their vertex vectors. Members are initialised in declaration order, so each
    // vector must stay above the shape that takes its data(). A copy of the set would still point
    // into the original's vectors.
    geo_rect rect{-0.3, -0.2, 0.3, 0.2};
    shape_center_rect crect{0, 0, 0.6, 0.4};
    shape_circle circle{0, 0, 0.5};
    shape_track track{0.1, 0.0, -0.3, 0, 0.3, 0, 0, 0};
    shape_arc arc{0.1, 0, 0, 0.6, 0, 180};
    std::vector<geo_point> pts{{-0.3, -0.3}, {0.3, -0.3}, {0.3, 0.3}, {-0.3, 0.3}};
    shape_polyline polyline{0.05, 0, 4, 0, pts.data(), 0, 0};
    shape_polygon polygon{4, 0, pts.data()};
    // A vertex holds width, centre x and y, diameter, start and end angle; diameter 0 marks a
    // plain corner. Mixing corners with an arc makes one path exercise both the straight and the
    // arc entries.
    std::vector<arc_vertex> path_v{{0, -0.4, 0, 0, 0, 0}, {0, 0, 0, 0.4, 180, 0}, {0, 0.4, 0.3, 0, 0, 0}};
    shape_arc_polyline path{3, 0, 0.05, path_v.data()};
    std::vector<arc_vertex> apoly_v{{0, -0.3, -0.3, 0, 0, 0}, {0, 0.3, 0, 0.6, -90, 90}, {0, -0.3, 0.3, 0, 0, 0}};
    shape_arc_polygon apoly{3, 0, apoly_v.data()};

    // The order is the column order of the expected names in the table test, and index 2 is used
    // elsewhere as the circle. The entries point into this set, so it must outlive them.
    std::vector<shape_entry> entries() {
        return {{SHAPE_RECT, 0, &rect},         {SHAPE_CENTER_RECT, 0, &crect}, {SHAPE_CIRCLE, 0, &circle},
                {SHAPE_TRACK, 0, &track},       {SHAPE_ARC, 0, &arc},           {SHAPE_POLYLINE, 0, &polyline},
                {SHAPE_POLYGON, 0, &polygon},   {SHAPE_ARC_POLYLINE, 0, &path}, {SHAPE_ARC_POLYGON, 0, &apoly}};
    }
};

std::string entries_called() {
    // The set drops repeats and sorts the names, so call order and call counts are not tested
    // here. Expected strings with several names must therefore be in sorted order, as in "_sideC
    // _sideLineC _sideP".
    std::set<std::string> names;
    for (const auto& c : recorded_calls()) names.insert(c.name);
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

}  // namespace

TEST(ShapePainters, EveryTypeReachesItsEntriesInEveryFamilyAndMode) {
    // Columns: rect, centred rect, circle, track, arc, polyline, polygon,
    // arc path, arc polygon.
    struct row {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*paint)(draw_object&, const shape_entry&);
        std::vector<std::string> expected;
    };
    // Static so that the lambdas can read it without a capture.
    static const geo_point pos{1, 1};
    // Most rows set draw_mode themselves because one object serves the whole table and the mode
    // carries over from row to row. The rows that leave it alone, such as "job fill" and "job
    // outline", must reach their entries whatever mode the previous row left behind.
    const std::vector<row> rows = {
        {"line filled", [](draw_object& o, const shape_entry& e) { o.draw_mode = 0, draw_line_shape(o, e); },
         {"_solidR", "_solidR", "_colidC", "_solidLineC", "_solidonlyarc", "_solidLineC", "_solidP",
          "_solidLineC _solidonlyarc", "_solidarcPol"}},
        {"line outline", [](draw_object& o, const shape_entry& e) { o.draw_mode = 1, draw_line_shape(o, e); },
         {"_sideR", "_sideR", "_sideC", "_sideLineC", "_sideonlyarc", "_sideLineC", "_sideP",
          "_sideLineC _sideonlyarc", "_lineonlyarc"}},
        {"line centre line", [](draw_object& o, const shape_entry& e) { o.draw_mode = 5, draw_line_shape(o, e); },
         {"_sideR", "_sideR", "_sideC", "_lineOnly", "_lineonlyarc", "_lineOnly", "_sideP", "_lineonlyarc",
          "_lineonlyarc"}},
        {"flash filled", [](draw_object& o, const shape_entry& e) { o.draw_mode = 0, draw_flash_shape(o, e, pos); },
         {"_solidR", "_solidR", "_colidC", "_solidLineC", "_solidLineC", "_solidLineC", "_solidP", "_solidLineC",
          "_solidP"}},
        {"flash outline", [](draw_object& o, const shape_entry& e) { o.draw_mode = 1, draw_flash_shape(o, e, pos); },
         {"_sideR", "_sideR", "_sideC", "_sideLineC", "_sideC _sideP", "_sideLineC", "_sideP",
          "_sideC _sideLineC _sideP", "_sideP"}},
        {"flash centre line", [](draw_object& o, const shape_entry& e) { o.draw_mode = 2, draw_flash_shape(o, e, pos); },
         {"_sideR", "_sideR", "_sideC", "_lineOnly", "_lineonlyarc", "_lineOnly", "_sideP", "_lineonlyarc",
          "_lineonlyarc"}},
        {"turned filled",
         [](draw_object& o, const shape_entry& e) { o.draw_mode = 0, draw_flash_shape_rotated(o, e, pos, 30); },
         {"_solidP", "_solidP", "_colidC", "_solidLineC", "_solidLineC", "_solidLineC", "_solidP", "_solidLineC",
          "_solidP"}},
        {"turned outline",
         [](draw_object& o, const shape_entry& e) { o.draw_mode = 1, draw_flash_shape_rotated(o, e, pos, 30); },
         {"_sideP", "_sideP", "_sideC", "_sideLineC", "_sideC _sideP", "_sideLineC", "_sideP",
          "_sideC _sideLineC _sideP", "_sideP"}},
        {"turned centre line",
         [](draw_object& o, const shape_entry& e) { o.draw_mode = 2, draw_flash_shape_rotated(o, e, pos, 30); },
         {"_sideP", "_sideP", "_sideC", "_lineOnly", "_lineonlyarc", "_lineOnly", "_sideP", "_lineonlyarc",
          "_sideP"}},
        {"job fill", [](draw_object& o, const shape_entry& e) { job_fill(o, 3, e); },
         {"_solidR", "_solidR", "_colidC", "_solidLineC", "_solidonlyarc_thread", "_solidLineC", "_xxd",
          "_solidLineC _solidonlyarc_thread", "_solidarcPol_thread"}},
        {"job outline", [](draw_object& o, const shape_entry& e) { job_outline(o, 3, e); },
         {"_sideR", "_sideR", "_sideC", "_sideLineC", "_sideonlyarc", "_sideLineC", "_sideP",
          "_sideLineC _sideonlyarc", "_lineonlyarc"}},
        {"job centre line", [](draw_object& o, const shape_entry& e) { job_centreline(o, 3, e); },
         {"_sideR", "_sideR", "_sideC", "_lineOnly", "_lineonlyarc", "_lineOnly", "_sideP", "_lineonlyarc",
          "_lineonlyarc"}},
        {"job fill at", [](draw_object& o, const shape_entry& e) { o.draw_mode = 0, job_fill_at(o, 3, e, pos); },
         {"_solidR", "_solidR", "_colidC", "_solidLineC", "_solidLineC", "_solidLineC", "_xxd", "_solidLineC",
          "_xxd"}},
        {"job outline at", [](draw_object& o, const shape_entry& e) { job_outline_at(o, 3, e, pos); },
         {"_sideR", "_sideR", "_sideC", "_sideLineC", "_sideC _sideP", "_sideLineC", "_sideP",
          "_sideC _sideLineC _sideP", "_sideP"}},
        {"job centre line at", [](draw_object& o, const shape_entry& e) { job_centreline_at(o, 3, e, pos); },
         {"_sideR", "_sideR", "_sideC", "_lineOnly", "_lineonlyarc", "_lineOnly", "_sideP", "_lineonlyarc",
          "_lineonlyarc"}},
    };
    shape_set shapes;
    const auto entries = shapes.entries();
    // At this scale the rectangle is 600 by 400 pixels and the arcs have radii of 200 to 300
    // pixels, well above the sizes at which arcs start to be simplified.
    recording_object o(0.001);
    for (const row& r : rows) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(std::string(r.name) + ", shape type " + std::to_string(entries[i].type));
            // Without this the names of earlier shapes would stay in the set and hide a missing
            // call.
            clear_recorded_calls();
            r.paint(*o, entries[i]);
            EXPECT_EQ(entries_called(), r.expected[i]);
        }
    }
    // Points and unknown types draw nothing anywhere.
    geo_point dot{};
    // 42 stands for a type that no painter knows. The data pointer is still a real point, so the
    // test is about the type alone.
    for (shape_entry e : {shape_entry{SHAPE_POINT, 0, &dot}, shape_entry{42, 0, &dot}}) {
        clear_recorded_calls();
        // The log is not cleared between rows, so the single check afterwards covers all of them.
        for (const row& r : rows) r.paint(*o, e);
        EXPECT_TRUE(recorded_calls().empty());
    }
}

TEST(ShapePainters, CentredRectangleAtAPosition) {
    recording_object o(0.01);
    shape_center_rect r{0, 0, 2, 1};
    draw_flash_shape(*o, {SHAPE_CENTER_RECT, 0, &r}, {10, 10});
    const auto calls = recorded_calls("_solidR");
    ASSERT_EQ(calls.size(), 1u);
    // The position (10, 10) becomes pixel (1000, 1000). Half the width of 2 is 100 pixels and half
    // the height of 1 is 50, giving 900 to 1100 and 950 to 1050.
    EXPECT_THAT(calls[0].ints, ElementsAre(900, 950, 1100, 1050));
}

TEST(ShapePainters, CircleRadiusRoundsHalfAwayFromZero) {
    recording_object o(0.01);
    // The pixel radii before rounding are 0.25, 0.5 and 1.5. The middle case tells the rule apart
    // from rounding half to even, which would turn 0.5 into 0.
    for (auto [d, radius] : {std::pair{0.005, 0}, std::pair{0.01, 1}, std::pair{0.03, 2}}) {
        clear_recorded_calls();
        shape_circle c{0.5, 0.25, d};
        draw_line_shape(*o, {SHAPE_CIRCLE, 0, &c});
        const auto calls = recorded_calls("_colidC");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_THAT(calls[0].ints, ElementsAre(50, 25, radius));
    }
}

TEST(ShapePainters, TracksKeepTheirPenAndTurnTheirEnds) {
    recording_object o(0.01);
    shape_track t{0.2, 0.1, 0, 0, 1, 0, 1, 0};
    // In the centre line mode the pen is dropped: one _lineOnly call carries just the two ends.
    o->draw_mode = 2;
    draw_line_shape(*o, {SHAPE_TRACK, 0, &t});
    auto calls = recorded_calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "_lineOnly");
    EXPECT_THAT(calls[0].points, ElementsAre(0, 0, 100, 0));

    clear_recorded_calls();
    o->draw_mode = 0;
    // Turning by 90 degrees moves the end (1, 0) to (0, 1), and adding the position (1, 1) gives
    // (1, 2), pixel (100, 200). The start sits on the turning centre and only shifts to (100,
    // 100). The pen stays 20 by 10.
    draw_flash_shape_rotated(*o, {SHAPE_TRACK, 0, &t}, {1, 1}, 90);
    calls = recorded_calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "_solidLineR");
    EXPECT_THAT(calls[0].ints, ElementsAre(2, 20, 10));  // the pen is not turned
    EXPECT_THAT(calls[0].points, ElementsAre(100, 100, 100, 200));
}

TEST(ShapePainters, TinyAnglesTurnNothing) {
    recording_object o(0.01);
    geo_rect r{0, 0, 1, 0.5};
    std::vector<int32_t> at_zero, at_tiny;
    // The rotated painter sends a rectangle as a polygon even at angle 0, hence _solidP and not
    // _solidR.
    draw_flash_shape_rotated(*o, {SHAPE_RECT, 0, &r}, {0, 0}, 0);
    // at(0) throws when nothing was recorded, which fails the test instead of reading past the
    // end.
    at_zero = recorded_calls("_solidP").at(0).points;
    clear_recorded_calls();
    draw_flash_shape_rotated(*o, {SHAPE_RECT, 0, &r}, {0, 0}, 1e-6);
    at_tiny = recorded_calls("_solidP").at(0).points;
    EXPECT_THAT(at_zero, ElementsAre(0, 0, 100, 0, 100, 50, 0, 50));
    // Compared as whole pixel lists, so a single corner that rounds differently fails.
    EXPECT_EQ(at_tiny, at_zero);
}

TEST(ShapePainters, SmallArcsOfArcPolygonsAreChordedLargeOnesSentWhole) {
    // A semicircle edge of pixel radius 49 or 50 at scale 0.01.
    for (auto [radius_px, whole] : {std::pair{49, false}, std::pair{50, true}}) {
        SCOPED_TRACE(radius_px);
        recording_object o(0.01);
        // The vertex stores a diameter in logical units, so radius 50 gives 2 x 50 x 0.01 = 1.0.
        const double d = 2 * radius_px * 0.01;
        std::vector<arc_vertex> v{{0, 0, 0, 0, 0, 0}, {0, 1, 0, d, -90, 90}, {0, 0, 1, 0, 0, 0}};
        shape_arc_polygon p{3, 0, v.data()};
        job_fill(*o, 4, {SHAPE_ARC_POLYGON, 0, &p});
        const auto calls = recorded_calls("_solidarcPol_thread");
        ASSERT_EQ(calls.size(), 1u);
        // The thread number given to job_fill must arrive unchanged at the raster entry.
        EXPECT_EQ(calls[0].thread, 4);
        int arcs = 0;
        // Corners and chord points travel in the same array with diameter 0, so counting positive
        // diameters counts the real arcs.
        for (const raster_arc& a : calls[0].arcs) arcs += a.diameter > 0;
        if (whole) {
            EXPECT_EQ(calls[0].arcs.size(), 3u);
            EXPECT_EQ(arcs, 1);
            EXPECT_EQ(calls[0].arcs[1].diameter, 2 * radius_px);
            EXPECT_EQ(calls[0].arcs[1].x, 100);
        } else {
            EXPECT_EQ(arcs, 0);
            // -90, -85 .. 85, 90: 37 chord points between the two vertices.
            EXPECT_EQ(calls[0].arcs.size(), 2u + 37u);
            // The first chord point is the arc's own start at -90 degrees, straight below the
            // centre at pixel (100, 0).
            EXPECT_EQ(calls[0].arcs[1].x, 100);
            EXPECT_EQ(calls[0].arcs[1].y, -radius_px);
        }
    }
}

TEST(ShapePainters, ArcPathWalkJoinsElementsAndLeavesThePayloadAlone) {
    recording_object o(0.01);
    // An arc first: no lead-in; then a plain vertex joined to the arc's end.
    std::vector<arc_vertex> v{{0.5, 0, 0, 2, 0, 90}, {0, -2, 1, 0, 0, 0}};
    shape_arc_polyline path{2, 0, 0.1, v.data()};
    draw_line_shape(*o, {SHAPE_ARC_POLYLINE, 0, &path});
    const auto calls = recorded_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "_solidonlyarc");
    EXPECT_EQ(calls[0].arcs[0].width, 10);  // the path width, not the element's
    EXPECT_EQ(calls[0].arcs[0].diameter, 200);
    EXPECT_EQ(calls[1].name, "_solidLineC");
    EXPECT_THAT(calls[1].ints, ElementsAre(2, 10));
    // The arc has centre (0, 0) and radius 1 and ends at 90 degrees, so the line starts at (0, 1),
    // pixel (0, 100). It ends at the plain vertex (-2, 1), pixel (-200, 100).
    EXPECT_THAT(calls[1].points, ElementsAre(0, 100, -200, 100));
    EXPECT_EQ(v[0].width, 0.5);  // two drawing threads may share this payload

    clear_recorded_calls();
    // Skipping the first element leaves a path of one plain vertex. It has nothing to join to, so
    // no call is made.
    shape_arc_polyline single{1, 0, 0.1, v.data() + 1};
    draw_line_shape(*o, {SHAPE_ARC_POLYLINE, 0, &single});
    EXPECT_TRUE(recorded_calls().empty());
}

TEST(ShapePainters, PositionedArcsAreFlattenedAtPixelSize) {
    recording_object o(0.001);
    // The pixel size is 0.001, so the radius is 10 pixels. The fields are width, centre, diameter
    // and the two angles in degrees.
    shape_arc a{0.02, 0, 0, 0.02, 0, 90};  // radius 0.01, 5-degree steps
    draw_flash_shape(*o, {SHAPE_ARC, 0, &a}, {1, 2});
    const auto calls = recorded_calls("_solidLineC");
    ASSERT_EQ(calls.size(), 1u);
    // One start point, sixteen points from 10 to 85 and one end point make 18.
    EXPECT_EQ(calls[0].ints[0], 18);  // 0, 10, 15, ..., 85, 90 degrees
    EXPECT_EQ(calls[0].ints[1], 20);
    // The start at angle 0 lies one radius right of the centre: (1 + 0.01, 2) is pixel (1010,
    // 2000).
    EXPECT_THAT(std::vector<int32_t>(calls[0].points.begin(), calls[0].points.begin() + 2), ElementsAre(1010, 2000));
    // The position is applied to the output only; the shape's stored centre must not move, since
    // the same shape can be drawn at many positions.
    EXPECT_EQ(a.cx, 0.0);

    // Radius below the pixel size: one point.
    clear_recorded_calls();
    // Building a second object clears the shared log again. At 0.1 per pixel the radius is only a
    // tenth of a pixel.
    recording_object coarse(0.1);
    draw_flash_shape(*coarse, {SHAPE_ARC, 0, &a}, {1, 2});
    EXPECT_EQ(recorded_calls("_solidLineC").at(0).ints[0], 1);
}

// A batched turned pad's record hands the raster what the polygon of its
// corners hands it, every entry and every pixel, in each way records are
// drawn; a record whose rectangle is missing or of another kind draws
// nothing.
TEST(ShapePainters, TurnedRectangleRecordsDrawThePolygonOfTheirCorners) {
    struct way {
        const char* name;
        void (*paint)(draw_object&, const shape_entry&);
    };
    // Static for the same reason as in the table test: the lambdas below cannot capture.
    static const geo_point pos{1.25, 0.5};
    const way ways[] = {
        {"job fill at", [](draw_object& o, const shape_entry& e) { o.draw_mode = 0, job_fill_at(o, 3, e, pos); }},
        {"job outline at", [](draw_object& o, const shape_entry& e) { job_outline_at(o, 3, e, pos); }},
        {"job centre line at", [](draw_object& o, const shape_entry& e) { job_centreline_at(o, 3, e, pos); }},
        {"flash filled", [](draw_object& o, const shape_entry& e) { o.draw_mode = 0, draw_flash_shape(o, e, pos); }},
    };
    // Compares names, ints and points in call order. Thread numbers and arcs are left out of the
    // comparison.
    const auto same_calls = [](const std::vector<dova::test::raster_call>& a,
                               const std::vector<dova::test::raster_call>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].name != b[i].name || a[i].ints != b[i].ints || a[i].points != b[i].points) return false;
        return true;
    };
    shape_set shapes;
    const shape_entry rect{SHAPE_RECT, 0, &shapes.rect}, crect{SHAPE_CENTER_RECT, 0, &shapes.crect};
    recording_object o(0.001);
    for (const shape_entry* turned : {&rect, &crect}) {
        // A slight turn, a plain one and a negative one with no round value.
        for (double degrees : {0.36, 30.0, -123.456}) {
            const double a = degrees * std::numbers::pi / 180.0;
            // The record stores the cosine and sine and not the angle, and it points at the
            // rectangle's entry without owning it.
            turned_rect_record record{turned, std::cos(a), std::sin(a)};
            geo_point corners[4];
            // The corners array is uninitialised until this call succeeds, so the test must stop
            // here on false.
            ASSERT_TRUE(turned_rect_corners(record, corners));
            shape_polygon polygon{4, 0, corners};
            for (const way& w : ways) {
                SCOPED_TRACE(std::string(w.name) + ", shape type " + std::to_string(turned->type) + ", " +
                             std::to_string(degrees));
                clear_recorded_calls();
                w.paint(*o, {SHAPE_POLYGON, 0, &polygon});
                // A copy of the log, so it survives the clear that follows.
                const auto expected = recorded_calls();
                clear_recorded_calls();
                w.paint(*o, {DRAW_SHAPE_TURNED_RECT, 0, &record});
                // Two empty logs would compare equal, so the reference drawing must have produced
                // something.
                ASSERT_FALSE(expected.empty());
                EXPECT_TRUE(same_calls(recorded_calls(), expected));
            }
        }
    }
    // First a missing rectangle, then one whose entry is the circle at index 2. The angle is valid
    // in both (cosine 1, sine 0), so the rectangle is the only reason to draw nothing.
    turned_rect_record no_rect{nullptr, 1, 0};
    // Kept in a named vector because the circle record points into it.
    const std::vector<shape_entry> every_type = shapes.entries();
    turned_rect_record circle{&every_type[2], 1, 0};
    clear_recorded_calls();
    for (turned_rect_record* r : {&no_rect, &circle})
        for (const way& w : ways) w.paint(*o, {DRAW_SHAPE_TURNED_RECT, 0, r});
    EXPECT_TRUE(recorded_calls().empty());
}
