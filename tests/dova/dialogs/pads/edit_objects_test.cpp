/*
 * Checks how pad edit records are measured, classified, bounded and emitted, without opening a
 * window. Small builders fill TmpEditEntry values, which go either straight to a free function
 * such as GetBounds or Emit, or through TmpEditObjSet::Load into a set that the measuring,
 * classifying and placing functions read. Emitted shapes end in a recording target whose list the
 * tests read back. The last tests cover ownership: a set holds its own copies of the vertex
 * arrays, so the arrays it was loaded from may change or go away. The tests share no state, as
 * each builds its own sets and targets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "dialogs/pads/edit_emit.h"
#include "dialogs/pads/edit_measure.h"
#include "dialogs/pads/edit_objects.h"
#include "recording_emit_target.h"

namespace {

// Centre in x1 and y1, diameter in size: round(1, 1, 0.5) is bounded by 0.75 to 1.25. The braces
// zero the fields that are not set here, so counts are 0 and pointers are null.
TmpEditEntry round(double x, double y, double d, int32_t tag = 0) {
    TmpEditEntry e{};
    e.kind = host_kind_round, e.x1 = x, e.y1 = y, e.size = d, e.tag = tag;
    return e;
}
TmpEditEntry rect(double x1, double y1, double x2, double y2) {
    TmpEditEntry e{};
    e.kind = host_kind_rect, e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2;
    return e;
}
// Reuses rect for the two end points, then replaces the kind; size carries the line width.
TmpEditEntry track(double x1, double y1, double x2, double y2, double w) {
    TmpEditEntry e = rect(x1, y1, x2, y2);
    e.kind = host_kind_track, e.size = w;
    return e;
}

void expect_point(geo_point p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

// Loads the entries into a set of its own and returns the measure by value. The measuring
// function's return code goes out through the pointer only when a caller passes one.
edit_measure measure(std::vector<TmpEditEntry> entries, int32_t* code = nullptr) {
    TmpEditObjSet set;
    set.Load(entries.data(), static_cast<int32_t>(entries.size()));
    edit_measure m;
    const int32_t c = MeasureSelectedEditObjs(set, m);
    if (code) *code = c;
    return m;
}

// A rectangle barely taller than wide stays "wide" for the remembered sides
// but measures tall; a clearly taller one turns at once.
TEST(EditMeasure, LongSideFirstWithAndWithoutTolerance) {
    int32_t code = 0;
    edit_measure m = measure({rect(0, 0, 1.0, 1.00005)}, &code);
    EXPECT_EQ(code, 2);
    EXPECT_DOUBLE_EQ(m.first_long, 1.0);
    EXPECT_DOUBLE_EQ(m.first_short, 1.00005);
    EXPECT_DOUBLE_EQ(m.long_side, 1.00005);
    EXPECT_DOUBLE_EQ(m.angle, 90.0);
    EXPECT_EQ(m.axis_code, 2);
    EXPECT_DOUBLE_EQ(m.axis_height, 1.00005);

    // With a width of 1.0, an excess of 0.00005 kept the sides in wide order above, while 0.0002
    // swaps them. The tolerance of the remembered sides lies between the two; long_side and angle
    // follow the true sides in both cases.
    m = measure({rect(0, 0, 1.0, 1.0002)});
    EXPECT_DOUBLE_EQ(m.first_long, 1.0002);
    EXPECT_DOUBLE_EQ(m.long_side, 1.0002);
    EXPECT_DOUBLE_EQ(m.angle, 90.0);
    // An empty selection measures as zero with code 0. The call inside this check writes the code
    // that the next line reads, so the two lines must stay in this order.
    EXPECT_EQ(measure({}, &code).long_side, 0.0);
    EXPECT_EQ(code, 0);
}

TEST(EditMeasure, AnglesFoldIntoTheHalfTurn) {
    // Half turns are taken off or added until the angle is in range, and the range starts a little
    // below zero. So -0.005 stays, -0.02 becomes 179.98, and 359.995 becomes -0.005. An angle that
    // rounding left just under zero therefore does not jump to almost 180.
    const struct {
        double in, out;
    } rows[] = {{180, 0}, {-0.005, -0.005}, {-0.02, 179.98}, {359.995, -0.005}, {270, 90}, {90, 90}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_NEAR(FoldSizeAngle(r.in), r.out, 1e-9);
    }
    // A track at 45 degrees measures along its line.
    const edit_measure m = measure({track(0, 0, 1, 1, 0.1)});
    EXPECT_NEAR(m.angle, 45.0, 1e-9);
    // The length is that of the centre line, the square root of 2, plus half the width of 0.1 at
    // each end.
    EXPECT_NEAR(m.long_side, 0.1 + std::sqrt(2.0), 1e-12);
}

TEST(EditMeasure, RepeatedShortSide) {
    // The sides are in ascending order, and three neighbours that agree within a small band make a
    // run. The answer is the run's smallest member: 2, 2.00005 and 2.0001 give 2. Without a run
    // the answer is 0.
    const struct {
        const char* name;
        std::vector<double> sides;
        double expected;
    } rows[] = {
        {"run in the middle", {1, 2, 2, 2, 3, 4}, 2},
        {"run at the largest", {1, 2, 3, 4, 4, 4}, 4},
        {"within the band", {1, 2, 2.00005, 2.0001, 5, 6}, 2},
        {"no run", {1, 2, 3, 4, 5, 6}, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_DOUBLE_EQ(RepeatedShortSide(r.sides), r.expected);
        std::vector<TmpEditEntry> pads;
        // Each rectangle is 5 wide and starts 10 after the one before, so its height is its short
        // side as long as it is at most 5. The height of 6 in the last two rows makes 5 the short
        // side there; the pair of fives this gives is too short to be a run.
        for (std::size_t i = 0; i < r.sides.size(); ++i)
            pads.push_back(rect(10.0 * i, 0, 10.0 * i + 5, r.sides[i]));
        EXPECT_DOUBLE_EQ(measure(pads).repeated_short, r.expected);
    }
    // Five objects are not searched.
    std::vector<TmpEditEntry> five;
    // The same three twos as in the first row, but with one object fewer, give 0. The position
    // depends on the side, so the three equal rectangles lie on top of each other.
    for (double s : {1.0, 2.0, 2.0, 2.0, 3.0}) five.push_back(rect(10 * s, 0, 10 * s + 5, s));
    EXPECT_EQ(measure(five).repeated_short, 0.0);
}

TEST(EditMeasure, GroupsMeasureTheirCommonRectangle) {
    int32_t code = 0;
    // Two unit squares with a gap of 2 between them span 0 to 4 by 0 to 1, which gives the sides 4
    // and 1 and the centre (2, 0.5). The gap counts as part of the measure.
    const edit_measure m = measure({rect(0, 0, 1, 1), rect(3, 0, 4, 1)}, &code);
    EXPECT_EQ(code, measure_code_group);
    EXPECT_NEAR(m.long_side, 4.0, 1e-9);
    EXPECT_NEAR(m.short_side, 1.0, 1e-9);
    EXPECT_NEAR(m.angle, 0.0, 1e-9);
    expect_point(m.centre, 2.0, 0.5);
    EXPECT_EQ(m.axis_code, 2);
    EXPECT_NEAR(m.axis_width, 4.0, 1e-9);
}

TEST(EditClassify, PagesBySelection) {
    // The count alone does not decide the page. Two pads with a gap of 1 give page 3, but the same
    // two pads shifted by only 0.1 overlap and give page 0, as a single pad does.
    const struct {
        const char* name;
        std::vector<TmpEditEntry> sources;
        int32_t page;
    } rows[] = {
        {"one", {rect(0, 0, 1, 0.5)}, 0},
        {"three", {rect(0, 0, 1, 0.5), rect(2, 0, 3, 0.5), rect(4, 0, 5, 0.5)}, 1},
        {"two facing", {rect(0, 0, 1, 0.5), rect(2, 0, 3, 0.5)}, 3},
        {"two overlapping", {rect(0, 0, 1, 0.5), rect(0.1, 0, 1.1, 0.5)}, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TmpEditObjSet set;
        set.Load(r.sources.data(), static_cast<int32_t>(r.sources.size()));
        EXPECT_EQ(ClassifyEditSelection(set), r.page);
    }
}

TEST(EditClassify, FacingSidesNameTheSidesTowardsEachOther) {
    // Side numbers turn with the pad's long axis. On a wide pad 0 is right, 1 up, 2 left and 3
    // down. A tall pad counts as turned by 90 degrees, so 0 is up, 1 left, 2 down and 3 right;
    // that is why two tall pads side by side answer 3 and 1 instead of 0 and 2.
    const struct {
        const char* name;
        TmpEditEntry a, b;
        bool facing;
        int32_t side_a, side_b;
    } rows[] = {
        {"end to end", rect(0, 0, 1, 0.5), rect(2, 0, 3, 0.5), true, 0, 2},
        {"side by side", rect(0, 0, 1, 0.5), rect(0, 1, 1, 1.5), true, 1, 3},
        {"tall pads side by side", rect(0, 0, 0.5, 1), rect(1, 0, 1.5, 1), true, 3, 1},
        {"round and round", round(0, 0, 1), round(3, 0, 1), true, 0, 2},
        {"unknown kind", TmpEditEntry{}, round(3, 0, 1), false, -1, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Starting from 9, which no row expects, shows that both sides are written on failure too:
        // an unknown kind must leave -1 in each.
        int32_t a = 9, b = 9;
        EXPECT_EQ(FacingSides(r.a, r.b, a, b), r.facing);
        EXPECT_EQ(a, r.side_a);
        EXPECT_EQ(b, r.side_b);
    }
}

TEST(EditObjects, BoundsPerKind) {
    const geo_point square[] = {{0, 0}, {2, 0}, {2, 1}};
    // The fourth value is a diameter: a full circle about (1, 1) with 2 there is bounded by 0 to
    // 2, not by -1 to 3.
    const arc_vertex circle[] = {{0, 1, 1, 2, 0, 360}};
    TmpEditEntry polygon{};
    // The entry's pointer is not const, so the const array needs a cast. Nothing may write through
    // it, because changing a const object is undefined behaviour.
    polygon.kind = host_kind_polygon, polygon.points = const_cast<geo_point*>(square), polygon.count = 3;
    TmpEditEntry two = polygon;
    // Two vertices enclose no area, so the bounds must be the empty rectangle and not the box
    // around the two points.
    two.count = 2;
    TmpEditEntry curve{};
    // A negated kind stands for clear polarity. The bounds must look past the sign and come out as
    // for the dark shape.
    curve.kind = -host_kind_curve, curve.arcs = const_cast<arc_vertex*>(circle), curve.count = 1;
    TmpEditEntry dots = polygon;
    // In a point list, size is the diameter of the dots, so the box of the points grows by 0.1 on
    // each side.
    dots.kind = host_kind_point_list, dots.size = 0.2;
    TmpEditEntry arc{};
    arc.kind = host_kind_arc;
    const struct {
        const char* name;
        TmpEditEntry e;
        geo_rect box;
    } rows[] = {
        {"round", round(1, 1, 0.5), {0.75, 0.75, 1.25, 1.25}},
        {"rectangle by any corners", rect(2, 1, 0, 3), {0, 1, 2, 3}},
        {"track", track(0, 0, 1, 0, 0.2), {-0.1, -0.1, 1.1, 0.1}},
        {"polygon", polygon, {0, 0, 2, 1}},
        {"two vertices", two, geo_rect_empty},
        {"clear curve", curve, {0, 0, 2, 2}},
        {"point list", dots, {-0.1, -0.1, 2.1, 1.1}},
        {"arc", arc, geo_rect_empty},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const geo_rect b = GetBounds(r.e);
        EXPECT_NEAR(b.x1, r.box.x1, 1e-9);
        EXPECT_NEAR(b.y1, r.box.y1, 1e-9);
        EXPECT_NEAR(b.x2, r.box.x2, 1e-9);
        EXPECT_NEAR(b.y2, r.box.y2, 1e-9);
    }
}

// Each kind's points, code and polarity, turned a quarter and moved by (10, 0).
TEST(EditEmit, KindsToTheBoard) {
    // The quarter turn maps (x, y) to (-y, x) and the move then adds 10 to x, so the rectangle
    // corner (1, 2) becomes (-2, 1) and ends at (8, 1).
    const geo_point tri[] = {{0, 0}, {1, 0}, {0, 1}};
    const arc_vertex node[] = {{0, 1, 0, 0.5, 0, 90}};
    TmpEditEntry polygon{};
    polygon.kind = -host_kind_polygon, polygon.points = const_cast<geo_point*>(tri), polygon.count = 3;
    TmpEditEntry curve{};
    curve.kind = host_kind_curve, curve.arcs = const_cast<arc_vertex*>(node), curve.count = 1;
    TmpEditEntry dots = polygon;
    dots.kind = host_kind_point_list, dots.size = 0.1;
    TmpEditEntry short_polygon = polygon;
    short_polygon.count = 2;
    TmpEditEntry place = polygon;
    place.kind = host_kind_place_polygon;

    // Sizes travel as extra points that are neither turned nor moved: a track puts its width pair
    // last, a point list puts its size pair first. A circle is its centre and a rim point 0.2 to
    // the left, half of the 0.4 diameter. Code 0 marks rows that emit nothing.
    const struct {
        const char* name;
        TmpEditEntry e;
        int32_t code;
        std::vector<geo_point> points;
        bool dark;
    } rows[] = {
        {"round", round(1, 0, 0.4), emit_code_circle, {{10, 1}, {9.8, 1}}, true},
        {"rectangle", rect(0, 0, 1, 2), emit_code_polygon, {{10, 0}, {10, 1}, {8, 1}, {8, 0}}, true},
        {"track", track(0, 0, 1, 0, 0.3), emit_code_track, {{10, 0}, {10, 1}, {0.3, 0.3}}, true},
        {"clear polygon", polygon, emit_code_polygon, {{10, 0}, {10, 1}, {9, 0}}, false},
        {"point list", dots, emit_code_point_list, {{0.1, 0.1}, {10, 0}, {10, 1}, {9, 0}}, true},
        {"curve", curve, emit_code_curve, {}, true},
        {"two-vertex polygon", short_polygon, 0, {}, false},
        {"placing polygon", place, 0, {}, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        recording_emit_target target;
        // The fourth argument chooses the destination: true records 'b' for the board, false
        // records 'i' for the image. The result is 0 also for entries that are skipped, so a
        // caller cannot tell from it whether a shape was drawn.
        EXPECT_EQ(Emit(r.e, {10, 0}, 90, true, target), 0);
        if (r.code == 0) {
            EXPECT_TRUE(target.shapes.empty());
            continue;
        }
        // An assertion and not an expectation, since the next line takes the first shape and would
        // read past an empty list.
        ASSERT_EQ(target.shapes.size(), 1u);
        const auto& s = target.shapes[0];
        EXPECT_EQ(s.where, 'b');
        EXPECT_EQ(s.code, r.code);
        EXPECT_EQ(s.dark, r.dark);
        // A curve travels in arcs, not points. Its centre (1, 0) lands on (10, 1) like any other
        // point, and the quarter turn adds 90 to both angles, so 0 to 90 becomes 90 to 180.
        if (r.code == emit_code_curve) {
            ASSERT_EQ(s.arcs.size(), 1u);
            expect_point({s.arcs[0].x, s.arcs[0].y}, 10, 1);
            EXPECT_DOUBLE_EQ(s.arcs[0].start_angle, 90);
            EXPECT_DOUBLE_EQ(s.arcs[0].end_angle, 180);
            continue;
        }
        ASSERT_EQ(s.points.size(), r.points.size());
        for (std::size_t i = 0; i < r.points.size(); ++i) expect_point(s.points[i], r.points[i].x, r.points[i].y);
    }
}

TEST(EditEmit, ToTheImage) {
    recording_emit_target target;
    const geo_point p[] = {{1, 1}};
    TmpEditEntry dots{};
    dots.kind = host_kind_point_list, dots.points = const_cast<geo_point*>(p), dots.count = 1, dots.size = 0.1;
    EXPECT_EQ(Emit(dots, {}, 0, false, target), 0);
    ASSERT_EQ(target.shapes.size(), 1u);
    EXPECT_EQ(target.shapes[0].where, 'i');
    EXPECT_EQ(target.shapes[0].code, emit_code_point_list);
    target.image_answer = -1;  // no pad image open
    // The target's refusal comes back as the result of Emit, so a failing image is visible to the
    // caller.
    EXPECT_EQ(Emit(round(0, 0, 1), {}, 0, false, target), -1);
}

// The placing form turns an arc like every other kind.
TEST(EditEmit, PlacedArcTurnsWithTheSet) {
    TmpEditEntry arc{};
    // The centre is in x1 and y1, the size in x2, and the start and end angles in x3 and y3. The
    // centre (1, 0) turns to (0, 1) and moves by (2, 3) to (2, 4); the size stays 0.5 and the
    // angles become 90 and 135.
    arc.kind = host_kind_arc, arc.x1 = 1, arc.y1 = 0, arc.x2 = 0.5, arc.x3 = 0, arc.y3 = 45;
    TmpEditEntry unknown{};
    // A kind that the placing code does not know costs one printed line and no shape, and the arc
    // beside it is still placed.
    unknown.kind = 7;
    TmpEditObjSet set;
    const TmpEditEntry both[] = {arc, unknown};
    set.Load(both, 2);
    set.angle = 90;
    recording_emit_target target;
    // Capturing has to start before the call. The exact comparison below then also shows that the
    // arc itself printed nothing.
    testing::internal::CaptureStdout();
    AddToTmpLayer(set, {2, 3}, 5, target);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error at add_tmp_edit_obj_1only\n");
    ASSERT_EQ(target.shapes.size(), 1u);
    const auto& s = target.shapes[0];
    EXPECT_EQ(s.where, 't');
    EXPECT_EQ(s.code, emit_code_arc);
    EXPECT_EQ(s.hint, 5);
    ASSERT_EQ(s.points.size(), 3u);
    expect_point(s.points[0], 2, 4);
    expect_point(s.points[1], 0.5, 0);
    expect_point(s.points[2], 90, 135);
}

TEST(EditObjectSet, WorkingFollowsItsListAndClearingOneSetLeavesAnother) {
    const geo_point tri[] = {{0, 0}, {1, 0}, {0, 1}};
    TmpEditEntry polygon{};
    polygon.kind = host_kind_polygon, polygon.points = const_cast<geo_point*>(tri), polygon.count = 3;
    TmpEditObjSet a, b;
    a.Load(&polygon, 1);
    b.Load(&polygon, 1);
    // Load copies the vertices, so the pointer differs from the caller's array and also between
    // two sets loaded from the same entry.
    EXPECT_NE(a.sources[0].points, tri);
    EXPECT_NE(a.sources[0].points, b.sources[0].points);
    // Growing a list never leaves the working view pointing at old storage.
    b.working = working_list::results;
    for (int i = 0; i < 100; ++i) b.results.push_back(round(i, 0, 1));
    EXPECT_EQ(b.Working().size(), 100u);
    EXPECT_DOUBLE_EQ(+b.Working()[99].x1, 99);

    a.Clear();
    EXPECT_TRUE(a.Working().empty());
    EXPECT_EQ(a.sourceCount(), 0);
    EXPECT_DOUBLE_EQ(b.sources[0].points[2].y, 1.0);  // read under the address sanitizer

    // A reload replaces the sources; a computed entry's array stays.
    TmpEditEntry made = polygon;
    // OwnPoints copies the array into the set and returns the copy, so the computed entry points
    // at storage that b owns. Loading again must release only what belongs to the old sources, and
    // it also switches the working list back to them.
    made.points = b.OwnPoints(tri);
    b.results.assign(1, made);
    b.Load(&polygon, 1);
    EXPECT_EQ(b.working, working_list::sources);
    EXPECT_DOUBLE_EQ(b.results[0].points[1].x, 1.0);
    EXPECT_DOUBLE_EQ(b.sources[0].points[1].x, 1.0);
}

// What boardcore hands over lives in its export buffer, which its next
// export overwrites: the set keeps its own copy.
TEST(EditObjectSet, LoadedValuesOutliveTheExportBuffer) {
    auto buffer = std::make_unique<geo_point[]>(4);
    auto nodes = std::make_unique<arc_vertex[]>(1);
    buffer[0] = {0, 0}, buffer[1] = {2, 0}, buffer[2] = {2, 1}, buffer[3] = {0, 1};
    nodes[0] = {0, 5, 5, 1, 0, 180};
    TmpEditEntry records[2]{};
    records[0].kind = host_kind_polygon, records[0].points = buffer.get(), records[0].count = 4, records[0].tag = 7;
    records[1].kind = host_kind_curve, records[1].arcs = nodes.get(), records[1].count = 1;
    TmpEditObjSet set;
    set.Load(records, 2);
    // Overwriting the values before freeing them makes a kept pointer show up as -9 even where the
    // freed memory could still be read.
    std::fill_n(buffer.get(), 4, geo_point{-9, -9});
    buffer.reset();
    nodes.reset();
    records[0] = TmpEditEntry{};
    ASSERT_EQ(set.Working().size(), 2u);
    EXPECT_EQ(+set.Working()[0].tag, 7);
    EXPECT_DOUBLE_EQ(set.Working()[0].points[2].x, 2.0);
    EXPECT_DOUBLE_EQ(set.Working()[1].arcs[0].end_angle, 180.0);
    const geo_rect box = GetBounds(set.Working()[0]);
    EXPECT_DOUBLE_EQ(box.x2, 2.0);
}

}  // namespace
