// The entity conversion of one emission pass on the recording host: each
// kind as it arrives, inserts expanded, and the guards on hostile inserts.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cad_convert.h"
#include "fake_host.h"

namespace dova::cad {
namespace {

using test::host_item;
// Allowance for rounding in the sines, cosines and unit factors behind a coordinate.
constexpr double tol = 1e-9;
constexpr double pi = std::numbers::pi;

dxf::dxf_point pt(double x, double y) { return {x, y, 0.0}; }

// Makes an entity with its layer set and everything else at its default. Tests lean on those
// defaults: an insert made this way is a single cell at scale 1.
template <class T>
T on(const char* layer) {
    T e;
    e.layer = layer;
    return e;
}

void expect_point(const geo_point& p, double x, double y) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

// Arcs as cadimport sends them: the host itself puts start below end.
std::vector<arc_vertex> sent_arcs;
// A free function, because the slot takes a plain function pointer; that is also why its record is
// a global. It passes the arc on to the current host's own add_arc, so the arc still becomes a
// host item.
int32_t keep_arc(void* sub, int32_t ignored, int32_t dcode, int32_t polarity, double cx, double cy, double d,
                 double start, double end) {
    sent_arcs.push_back({0.0, cx, cy, d, start, end});
    return test::fake_host::current()->callbacks().add_arc(sub, ignored, dcode, polarity, cx, cy, d, start, end);
}

// Builds drawings in memory, without a file, and converts them straight to the recording host. A
// test fills the model space and blocks with add, calls run, then checks host.items in the order
// they were sent.
class CadConvert : public ::testing::Test {
protected:
    CadConvert() {
        drawing.host_context = host.work();
        // Changes the fixture's copy of the table alone; keep_arc reaches the host's own function
        // through callbacks().
        callbacks.add_arc = keep_arc;
        // The global outlives a test, so arcs of an earlier one must go.
        sent_arcs.clear();
    }

    template <class T>
    void add(const T& e, dx_ifaceBlock* block = nullptr) {
        (block ? block->entities : drawing.model_space().entities).emplace_back(std::in_place_type<T>, e);
    }
    // Tests hold the returned reference while they add further blocks, so add_block must not move
    // the blocks it already has.
    dx_ifaceBlock& block(const char* name, dxf::dxf_point base = {}) {
        dxf::dxf_block b;
        b.name = name;
        b.base = base;
        return drawing.add_block(b);
    }
    // One pass over the model space, in inches unless a unit record is given.
    bool run(double unit_scale = 1.0, uint64_t limit = max_pass_entities, uint64_t point_limit = max_pass_points) {
        // Stack and aperture cache are new for each run, so nothing in them carries over to the
        // next one.
        cad_transform_stack stack;
        round_aperture_cache cache;
        // The unit record lies at the bottom of the stack, so it applies to every entity, inside
        // inserts or not.
        if (unit_scale != 1.0) stack.push({0.0, 0.0, 0.0, unit_scale, unit_scale});
        cad_pass pass(callbacks, drawing, stack, cache, limit, point_limit);
        const bool whole = convert_model_space(pass);
        // Each placement pushed during the pass must be popped again, also when the pass stops
        // early. At most the unit record is left.
        EXPECT_TRUE(stack.empty() || stack.size() == 1);
        drawing.forget_host_layers();
        return whole;
    }
    const host_item& only(host_item::kind k) {
        EXPECT_EQ(host.items.size(), 1u);
        // Gives a valid reference to return when nothing arrived, since ASSERT cannot be used
        // here. The caller's checks then fail without reading past the list.
        static const host_item none;
        if (host.items.empty()) return none;
        EXPECT_EQ(host.items[0].type, k);
        EXPECT_TRUE(host.items[0].dark);
        return host.items[0];
    }
    double aperture_size(int32_t dcode) {
        const test::host_aperture* a = host.aperture(dcode);
        EXPECT_NE(a, nullptr);
        // No test expects a size of -1, so a missing aperture also fails the caller's comparison.
        if (!a) return -1;
        EXPECT_EQ(a->name, "Round");
        return a->primitives.at(0).size;
    }

    test::fake_host host;
    reader_callbacks callbacks = host.callbacks();
    dx_drawing drawing;
};

TEST_F(CadConvert, ArcsCirclesAndClosedArcs) {
    struct row {
        const char* name;
        double start, end;  // [radians]
        bool ccw;
        host_item::kind kind;
        double s, e;  // [degrees], arcs only
    };
    // The end angle is moved by a whole turn to lie on the side the direction asks for.
    // Counter-clockwise 270 to 90 is sent as 270 to 450, and clockwise 0 to 90 as 0 to -270. An
    // arc of a full turn becomes a flash, while 359.98 degrees is still an arc.
    const row rows[] = {
        {"a whole turn is a round dot", 0.0, 2 * pi, true, host_item::kind::flash, 0, 0},
        {"just short of a turn is an arc", 0.0, 359.98 * pi / 180, true, host_item::kind::arc, 0, 359.98},
        {"counter-clockwise past zero", 270 * pi / 180, 90 * pi / 180, true, host_item::kind::arc, 270, 450},
        {"clockwise 90 to 0", pi / 2, 0.0, false, host_item::kind::arc, 90, 0},
        {"clockwise 0 to 90 goes back", 0.0, pi / 2, false, host_item::kind::arc, 0, -270},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // All rows share one host and one drawing, and only() wants exactly one item.
        host.items.clear();
        drawing.model_space().entities.clear();
        auto a = on<dxf::dxf_arc>("A");
        a.centre = pt(1, 2);
        a.radius = 0.5;
        a.start_angle = r.start;
        a.end_angle = r.end;
        a.counter_clockwise = r.ccw;
        add(a);
        run();
        const host_item& it = only(r.kind);
        EXPECT_NEAR(it.x, 1.0, tol);
        EXPECT_NEAR(it.y, 2.0, tol);
        if (r.kind == host_item::kind::flash) {
            // The dot is as wide as the arc's circle: radius 0.5 gives size 1.
            EXPECT_NEAR(aperture_size(it.dcode), 1.0, tol);
            EXPECT_EQ(it.angle, 0.0);
        } else {
            EXPECT_NEAR(it.diameter, 1.0, tol);
            ASSERT_FALSE(sent_arcs.empty());
            // Checked on what was sent, because the host's own record would hide the direction of
            // the clockwise rows.
            EXPECT_NEAR(sent_arcs.back().start_angle, r.s, 1e-9);
            EXPECT_NEAR(sent_arcs.back().end_angle, r.e, 1e-9);
            // The circle's diameter goes as an argument of its own; the aperture is the pen, here
            // of no width.
            EXPECT_EQ(aperture_size(it.dcode), 0.0);
        }
    }
}

TEST_F(CadConvert, ACircleIsAlwaysAnArcTurnAndMillimetresBecomeInches) {
    auto c = on<dxf::dxf_circle>("C");
    c.centre = pt(25.4, 50.8);
    c.radius = 12.7;
    add(c);
    // The factor turns the centre (25.4, 50.8) into (1, 2) and the radius 12.7 into a diameter of
    // 1. Unlike an arc of a full turn, the circle is not turned into a flash.
    run(1 / 25.4);
    const host_item& it = only(host_item::kind::arc);
    EXPECT_NEAR(it.x, 1.0, tol);
    EXPECT_NEAR(it.y, 2.0, tol);
    EXPECT_NEAR(it.diameter, 1.0, tol);
    EXPECT_EQ(it.start, 0.0);
    EXPECT_EQ(it.end, 360.0);
}

TEST_F(CadConvert, ExtrusionAlongXMirrorsTheArc) {
    auto a = on<dxf::dxf_arc>("A");
    a.centre = pt(2, 3);
    a.radius = 1;
    a.start_angle = 10 * pi / 180;
    a.end_angle = 80 * pi / 180;
    // This extrusion turns the x axis over: x = 2 becomes -2, and an angle a becomes 180 - a, so
    // 10 to 80 is recorded as 100 to 170.
    a.extrusion = {1, 0, 0};
    add(a);
    run();
    const host_item& it = only(host_item::kind::arc);
    EXPECT_NEAR(it.x, -2.0, tol);
    EXPECT_NEAR(it.y, 3.0, tol);
    EXPECT_NEAR(it.start, 100.0, 1e-9);
    EXPECT_NEAR(it.end, 170.0, 1e-9);
}

TEST_F(CadConvert, LineInsideATurnedInsert) {
    dx_ifaceBlock& b = block("B");
    auto l = on<dxf::dxf_line>("L");
    l.start = pt(0, 0);
    l.end = pt(1, 0);
    add(l, &b);
    auto ins = on<dxf::dxf_insert>("0");
    ins.block = "B";
    ins.insertion = pt(10, 0);
    // A quarter turn takes the line's end (1, 0) to (0, 1), and the insertion point moves it to
    // (10, 1). The line keeps its own layer L although the insert is on "0".
    ins.rotation = pi / 2;
    add(ins);
    run();
    const host_item& it = only(host_item::kind::trace);
    ASSERT_EQ(it.points.size(), 2u);
    expect_point(it.points[0], 10, 0);
    expect_point(it.points[1], 10, 1);
    EXPECT_EQ(host.layers.at(static_cast<std::size_t>(it.layer)).name, "L");
}

TEST_F(CadConvert, InsertArraysAndTurnedOverInserts) {
    dx_ifaceBlock& b = block("B");
    auto l = on<dxf::dxf_line>("");  // takes the insert's layer
    add(l, &b);
    auto ins = on<dxf::dxf_insert>("ARR");
    ins.block = "B";
    ins.columns = 2;
    ins.rows = 3;
    ins.column_spacing = 5;
    ins.row_spacing = 2;
    add(ins);
    auto flipped = ins;
    flipped.columns = flipped.rows = 1;
    // An insert with a negative z scale draws nothing, and neither does the one of no columns
    // below, so the six items all come from the first array.
    flipped.scale_z = -1;
    add(flipped);
    auto none = ins;
    none.columns = 0;
    add(none);
    run();
    // Cells are sent column by column: the three rows at x = 0 come before those at x = 5.
    const geo_point offsets[] = {{0, 0}, {0, 2}, {0, 4}, {5, 0}, {5, 2}, {5, 4}};
    ASSERT_EQ(host.items.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        expect_point(host.items[i].points[0], offsets[i].x, offsets[i].y);
        EXPECT_EQ(host.layers.at(static_cast<std::size_t>(host.items[i].layer)).name, "ARR");
    }
}

// The order of steps matters. The end (6, 5) less the base is (1, 0), the x scale makes it (2, 0),
// the quarter turn (0, 2), and the insertion point (10, 2). The column spacing turns with the
// insert but is not scaled, so the second column lies 3 away and not 6.
TEST_F(CadConvert, BasePointIsSubtractedAndTheArrayTurnsWithTheInsert) {
    dx_ifaceBlock& b = block("B", pt(5, 5));
    auto l = on<dxf::dxf_line>("L");
    l.start = pt(5, 5);
    l.end = pt(6, 5);
    add(l, &b);
    auto ins = on<dxf::dxf_insert>("L");
    ins.block = "B";
    ins.insertion = pt(10, 0);
    ins.rotation = pi / 2;
    ins.scale_x = 2;
    ins.columns = 2;
    ins.column_spacing = 3;
    add(ins);
    run();
    ASSERT_EQ(host.items.size(), 2u);
    // The base point lands on the insertion point; the second column lies 3
    // along the turned x axis.
    expect_point(host.items[0].points[0], 10, 0);
    expect_point(host.items[0].points[1], 10, 2);
    expect_point(host.items[1].points[0], 10, 3);
}

TEST_F(CadConvert, TextsTurnWithTheirInsertAndKeepTheirOwnAngleOtherwise) {
    auto t = on<dxf::dxf_text>("T");
    t.insertion = pt(1, 2);
    t.height = 2;
    // A text's angle is in degrees, while an insert's rotation is in radians.
    t.angle = 30;
    t.text = "R1";
    add(t);
    auto empty = t;
    empty.text.clear();
    add(empty);
    dx_ifaceBlock& b = block("B");
    add(t, &b);
    auto ins = on<dxf::dxf_insert>("T");
    ins.block = "B";
    ins.rotation = pi / 2;
    add(ins);
    auto m = on<dxf::dxf_mtext>("T");
    // The font code and the braces are formatting and must not reach the host; "A" alone is left.
    m.text = "{\\fArial;A}";
    add(m);
    run();
    // The text without characters is dropped. Inside the insert, (1, 2) turns to (-2, 1) and the
    // angle becomes 30 + 90 = 120.
    ASSERT_EQ(host.items.size(), 3u);
    EXPECT_EQ(host.items[0].text, "R1");
    EXPECT_EQ(host.items[0].angle, 30.0);
    expect_point({host.items[1].x, host.items[1].y}, -2, 1);
    EXPECT_NEAR(host.items[1].angle, 120.0, 1e-9);
    EXPECT_EQ(host.items[2].text, "A");
    EXPECT_EQ(host.layers.at(static_cast<std::size_t>(host.items[2].layer)).name, "T");
}

TEST_F(CadConvert, TwoPointLightWeightPolylines) {
    struct row {
        const char* name;
        int32_t flags;
        host_item::kind kind;
        std::vector<geo_point> points;
    };
    // Bit 1 of the flags alone means closed, so 128 behaves like 0. The open line becomes a
    // rectangle reaching half the width, 0.1, to either side. The closed one becomes a trace whose
    // pen is 0.2 wide, with the start point sent twice at its end.
    const row rows[] = {
        {"open: a rectangle 0.2 wide", 0, host_item::kind::region, {{0, -0.1}, {0, 0.1}, {1, 0.1}, {1, -0.1}}},
        {"plinegen only: open", 128, host_item::kind::region, {{0, -0.1}, {0, 0.1}, {1, 0.1}, {1, -0.1}}},
        {"closed: a trace there and back", 1, host_item::kind::trace, {{0, 0}, {1, 0}, {0, 0}, {0, 0}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        host.items.clear();
        drawing.model_space().entities.clear();
        auto p = on<dxf::dxf_lwpolyline>("P");
        p.flags = r.flags;
        p.width = 0.2;
        p.vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}};
        add(p);
        run();
        const host_item& it = only(r.kind);
        ASSERT_EQ(it.points.size(), r.points.size());
        for (std::size_t i = 0; i < r.points.size(); ++i) expect_point(it.points[i], r.points[i].x, r.points[i].y);
        if (r.kind == host_item::kind::trace) {
            EXPECT_NEAR(aperture_size(it.dcode), 0.2, tol);
        }
    }
}

TEST_F(CadConvert, BulgedSquareIsOneArcTrace) {
    auto p = on<dxf::dxf_lwpolyline>("P");
    p.flags = 1;
    // The fifth value of a vertex is the bulge of the side that starts there. A bulge of 1 is a
    // half circle, here from (2, 0) to (2, 2) around (2, 1), so it runs from 270 to 450 degrees.
    p.vertices = {{0, 0, 0, 0, 0}, {2, 0, 0, 0, 1}, {2, 2, 0, 0, 0}, {0, 2, 0, 0, 0}};
    add(p);
    run();
    const host_item& it = only(host_item::kind::arc_trace);
    // The arc stands in for the vertex (2, 0), so no plain entry has that point. The closed path
    // ends with its first point twice.
    ASSERT_EQ(it.segments.size(), 6u);
    const auto plain = [](const arc_vertex& v, double x, double y) {
        EXPECT_EQ(v.diameter, 0.0);
        EXPECT_NEAR(v.x, x, tol);
        EXPECT_NEAR(v.y, y, tol);
    };
    plain(it.segments[0], 0, 0);
    EXPECT_NEAR(it.segments[1].x, 2, tol);  // the half circle from (2, 0) to (2, 2)
    EXPECT_NEAR(it.segments[1].y, 1, tol);
    EXPECT_NEAR(it.segments[1].diameter, 2, tol);
    EXPECT_NEAR(it.segments[1].start_angle, 270, 1e-9);
    EXPECT_NEAR(it.segments[1].end_angle, 450, 1e-9);
    plain(it.segments[2], 2, 2);
    plain(it.segments[3], 0, 2);
    plain(it.segments[4], 0, 0);
    plain(it.segments[5], 0, 0);
}

TEST_F(CadConvert, PolylineBulgesTurnUnderAMirroringInsertAndOpenOnesStartPlain) {
    dx_ifaceBlock& b = block("B");
    auto p = on<dxf::dxf_polyline>("P");
    p.vertices.resize(2);
    p.vertices[0].position = pt(0, 0);
    p.vertices[0].bulge = 1;
    p.vertices[1].position = pt(2, 0);
    p.vertices[1].bulge = 1;  // the last vertex's bulge: no segment of an open polyline
    add(p, &b);
    add(p);
    auto ins = on<dxf::dxf_insert>("P");
    ins.block = "B";
    // The mirror takes the chord to (0, 0) to (-2, 0). The path starts at angle 0 as seen from the
    // new centre (-1, 0), and the turn must change direction to stay below the chord, hence 0 to
    // -180.
    ins.scale_x = -1;
    add(ins);
    run();
    ASSERT_EQ(host.items.size(), 2u);
    for (const host_item& it : host.items) {
        ASSERT_EQ(it.segments.size(), 2u);
    }
    const arc_vertex& own = host.items[0].segments[1];
    const arc_vertex& mirrored = host.items[1].segments[1];
    EXPECT_EQ(host.items[0].segments[0].diameter, 0.0);
    EXPECT_NEAR(own.start_angle, 180, 1e-9);  // counter-clockwise below the chord
    EXPECT_NEAR(own.end_angle, 360, 1e-9);
    EXPECT_NEAR(mirrored.x, -1, tol);         // mirrored: still below, now clockwise
    EXPECT_NEAR(mirrored.start_angle, 0, 1e-9);
    EXPECT_NEAR(mirrored.end_angle, -180, 1e-9);
}

TEST_F(CadConvert, SolidsEllipsesAndSplines) {
    auto s = on<dxf::dxf_solid>("S");
    s.corners[0] = pt(0, 0);
    s.corners[1] = pt(1, 0);
    // With the last two corners equal the solid is a triangle, and the repeated corner is not
    // sent.
    s.corners[2] = s.corners[3] = pt(0, 1);
    add(s);
    auto e = on<dxf::dxf_ellipse>("E");
    e.centre = pt(1, 1);
    // The major axis is given from the centre, so the ellipse starts at (1, 1) + (0, 2) = (1, 3).
    // The ratio 0.5 makes its half width 1.
    e.major_axis = pt(0, 2);
    e.ratio = 0.5;
    add(e);
    auto sp = on<dxf::dxf_spline>("SP");
    sp.degree = 1;
    sp.knots = {0, 0, 1, 2, 2};
    sp.control_points = {pt(0, 0), pt(1, 1), pt(2, 2)};
    add(sp);
    run();
    ASSERT_EQ(host.items.size(), 3u);
    const host_item& solid = host.items[0];
    EXPECT_EQ(solid.type, host_item::kind::region);
    ASSERT_EQ(solid.points.size(), 3u);
    expect_point(solid.points[2], 0, 1);

    const host_item& ellipse = host.items[1];
    EXPECT_EQ(ellipse.type, host_item::kind::trace);
    // 72 chords, with the start point repeated at the end.
    ASSERT_EQ(ellipse.points.size(), 73u);
    expect_point(ellipse.points.front(), 1, 3);
    for (const geo_point& q : ellipse.points) {
        const double x = (q.x - 1) / 1, y = (q.y - 1) / 2;
        EXPECT_NEAR(x * x + y * y, 1.0, 1e-9);  // 4 high, 2 wide
    }
    const geo_rect box = host.bounds();
    EXPECT_NEAR(box.y2, 3, 1e-9);

    const host_item& spline = host.items[2];
    // The three control points lie on one line, so the middle one is left out of the trace.
    ASSERT_EQ(spline.points.size(), 2u);
    expect_point(spline.points[0], 0, 0);
    expect_point(spline.points[1], 2, 2);
}

TEST_F(CadConvert, WithoutTheArcTraceSlotThePathIsFlattened) {
    // With this slot empty the half circle must go out as the points of a plain trace, which still
    // starts and ends on the polyline's own vertices.
    callbacks.add_arc_trace = nullptr;
    auto p = on<dxf::dxf_lwpolyline>("P");
    p.vertices = {{0, 0, 0, 0, 1}, {1, 0, 0, 0, 0}};
    add(p);
    run();
    const host_item& it = only(host_item::kind::trace);
    ASSERT_GT(it.points.size(), 10u);
    expect_point(it.points.front(), 0, 0);
    expect_point(it.points.back(), 1, 0);
}

TEST_F(CadConvert, InsertsOfBlocksBeingExpandedEnd) {
    // SELF inserts itself; A and B insert each other.
    dx_ifaceBlock& self = block("SELF");
    dx_ifaceBlock& a = block("A");
    dx_ifaceBlock& b = block("B");
    auto l = on<dxf::dxf_line>("L");
    // Puts an insert of the named block, shifted by 1 in x, into the given block.
    auto into = [&](dx_ifaceBlock& where, const char* name) {
        auto ins = on<dxf::dxf_insert>("L");
        ins.block = name;
        ins.insertion = pt(1, 0);
        add(ins, &where);
    };
    add(l, &self);
    into(self, "SELF");
    add(l, &a);
    into(a, "B");
    add(l, &b);
    into(b, "A");
    auto top = on<dxf::dxf_insert>("L");
    top.block = "SELF";
    add(top);
    // add stores a copy, so the same variable can be changed and added again.
    top.block = "A";
    add(top);
    // A cycle is no error: an insert of a block that is already being expanded is passed over and
    // the pass still counts as whole.
    EXPECT_TRUE(run());
    // SELF once; A, then B inside it, and no A inside B.
    ASSERT_EQ(host.items.size(), 3u);
    // B's line lies at 1 because it is placed by the insert inside A.
    EXPECT_NEAR(host.items[2].points[0].x, 1.0, tol);
}

TEST_F(CadConvert, ALongChainOfBlocksStopsAtTheDepthLimit) {
    constexpr int blocks = 100000;
    for (int i = 0; i < blocks; ++i) {
        dx_ifaceBlock& b = block(("B" + std::to_string(i)).c_str());
        add(on<dxf::dxf_line>("L"), &b);
        auto ins = on<dxf::dxf_insert>("L");
        // The last block names one that does not exist, but the depth limit is reached long before
        // it.
        ins.block = "B" + std::to_string(i + 1);
        add(ins, &b);
    }
    auto top = on<dxf::dxf_insert>("L");
    top.block = "B0";
    add(top);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(run());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DXF: inserts nested deeper than 256 levels skipped\n");
    // One line for each level that was entered; the note about the rest is printed once and the
    // pass still succeeds.
    EXPECT_EQ(host.items.size(), max_insert_depth);
}

TEST_F(CadConvert, AHugeInsertArrayStopsThePass) {
    dx_ifaceBlock& b = block("B");
    add(on<dxf::dxf_line>("L"), &b);
    auto ins = on<dxf::dxf_insert>("L");
    ins.block = "B";
    ins.columns = ins.rows = 32767;
    add(ins);
    add(on<dxf::dxf_line>("AFTER"));
    testing::internal::CaptureStdout();
    // The point limit is set out of reach so that the entity limit is what stops the pass. Under
    // the default one the array would be refused before its first cell, and no lines would arrive.
    EXPECT_FALSE(run(1.0, 1000, UINT64_MAX));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DXF: emission stopped after 1000 entities\n");
    // Insert, then placement and line alternately: nothing after the limit.
    EXPECT_EQ(host.items.size(), 499u);
    for (const host_item& it : host.items) EXPECT_EQ(host.layers.at(static_cast<std::size_t>(it.layer)).name, "L");
}

TEST_F(CadConvert, KindsThatDrawNothingStillOpenTheirLayer) {
    add(on<dxf::dxf_hatch>("H"));
    add(on<dxf::dxf_point_entity>("PT"));
    auto missing = on<dxf::dxf_insert>("I");
    missing.block = "NONE";
    add(missing);
    run();
    EXPECT_TRUE(host.items.empty());
    // The insert of an unknown block opens no layer: "I" is missing from the list.
    ASSERT_EQ(host.layers.size(), 2u);
    EXPECT_EQ(host.layers[0].name, "H");
    EXPECT_EQ(host.layers[1].name, "PT");
}

// Hostile hatch boundaries: each case is skipped or drawn as far as it
// makes sense, with the note the case names, and the line after it is
// still drawn.
TEST_F(CadConvert, HostileHatchBoundariesAreSkippedOrClosed) {
    using edge_kind = dxf::dxf_hatch_edge::edge_kind;
    const auto polyline_loop = [](std::vector<dxf::dxf_lw_vertex> vertices) {
        dxf::dxf_hatch_loop l;
        l.type = 2;
        l.closed = true;
        l.vertices = std::move(vertices);
        return l;
    };
    const auto line_edge = [](double x0, double y0, double x1, double y1) {
        dxf::dxf_hatch_edge e;
        e.type = edge_kind::line;
        e.start = pt(x0, y0);
        e.end = pt(x1, y1);
        return e;
    };
    const double nan = std::nan("");
    // One boundary to try: the number of regions that must arrive and the exact text printed,
    // where an empty note means nothing may be printed.
    struct hostile {
        const char* what;
        std::vector<dxf::dxf_hatch_loop> loops;
        std::size_t regions;
        const char* note;
    };
    dxf::dxf_hatch_loop unclosed;  // two sides of a triangle: filled as the triangle they span
    unclosed.edges = {line_edge(0, 0, 4, 0), line_edge(4, 0, 4, 3)};
    dxf::dxf_hatch_loop many_arcs;  // 300 full circles of 3600 steps each: past the point limit
    // 300 times 3600 is 1,080,000 points, above the limit of 1,000,000 for a flattened boundary.
    for (int i = 0; i < 300; ++i) {
        dxf::dxf_hatch_edge e;
        e.type = edge_kind::arc;
        e.radius = 1e6;
        e.end_angle = 360.0;
        many_arcs.edges.push_back(e);
    }
    dxf::dxf_hatch_loop empty_edges;
    empty_edges.edges.resize(3);  // lines from the origin to the origin
    std::vector<dxf::dxf_hatch_loop> nested;  // 9000 squares one inside the next: too long to nest
    for (int i = 1; i <= 9000; ++i) {
        const double r = i;
        std::vector<dxf::dxf_lw_vertex> square{{-r, -r}};
        // Six extra points on the bottom side leave the shape as it is but give the square 10
        // vertices, 11 points with the closing one. 9000 squares then make 99,000 points, just
        // under the limit of 100,000, so the nesting is what gets the hatch refused.
        for (int k = 1; k < 7; ++k) square.push_back({-r + r * k / 3.5, -r});
        square.insert(square.end(), {{r, -r}, {r, r}, {-r, r}});
        nested.push_back(polyline_loop(std::move(square)));
    }
    const char* const skipped_loop =
        "DXF: a HATCH boundary loop of fewer than 3 points or of a value out of range skipped\n";
    // Counts sit just past their limits: 100,000 vertices become 100,001 points with the closing
    // one, and 10,001 loops are one too many. A loop of no points is passed over silently, while
    // one whose points are unusable gets a note. The infinite bulge still leaves a region to draw.
    const hostile cases[] = {
        {"no loops", {}, 0, ""},
        {"a loop of no points", {polyline_loop({})}, 0, ""},
        {"a loop of edges of no length", {empty_edges}, 0, skipped_loop},
        {"a NaN vertex", {polyline_loop({{0, 0}, {nan, 0}, {1, 1}})}, 0, skipped_loop},
        {"an infinite bulge", {polyline_loop({{0, 0, 0, 0, INFINITY}, {1, 0}, {1, 1}})}, 1, ""},
        {"an unclosed edge path", {unclosed}, 1, ""},
        {"a boundary flattening into too many points", {many_arcs}, 0,
         "DXF: a HATCH whose boundary flattens into more than 1000000 points skipped\n"},
        {"a loop of 100000 vertices", {polyline_loop(std::vector<dxf::dxf_lw_vertex>(100000, {1, 1}))}, 0,
         "DXF: a HATCH of 100001 points skipped: one entity may hold at most 100000\n"},
        {"loops nested too deeply to sort out", nested, 0,
         "DXF: a HATCH whose boundary loops nest too deeply to sort out skipped\n"},
        {"too many loops", std::vector<dxf::dxf_hatch_loop>(10001, polyline_loop({{0, 0}, {1, 0}, {1, 1}})), 0,
         "DXF: a HATCH of more than 10000 boundary loops skipped\n"},
    };
    for (const hostile& c : cases) {
        SCOPED_TRACE(c.what);
        host.items.clear();
        drawing.model_space().entities.clear();
        auto h = on<dxf::dxf_hatch>("H");
        h.solid = true;
        h.loops = c.loops;
        add(h);
        // Shows that a skipped hatch does not end the pass: this line must still arrive, as the
        // one item beyond the expected regions.
        add(on<dxf::dxf_line>("AFTER"));
        testing::internal::CaptureStdout();
        EXPECT_TRUE(run());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.note);
        ASSERT_EQ(host.items.size(), c.regions + 1);
        for (std::size_t i = 0; i < c.regions; ++i) {
            EXPECT_EQ(host.items[i].type, host_item::kind::region);
            // No infinite or NaN value from the input may get into a region that is drawn.
            for (const geo_point& p : host.items[i].points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
        EXPECT_EQ(host.items.back().type, host_item::kind::trace);
    }
}

}  // namespace
}  // namespace dova::cad
