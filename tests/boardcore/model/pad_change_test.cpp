// The pad tool's change of selected pads: the stored list of the query,
// the new pad shapes (oblong, rounded rectangle, four-arc oval), merging,
// per-pad sizes taken from the pad's own entry, and the count of pads
// within a size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "document/history/edit_change.h"
#include "geometry/outline_edit.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "model/pad_change.h"
#include "model/trace_point_edit.h"
#include "recording_boardpaint.h"

using namespace dova::boardcore;

namespace {

uint32_t first_colour() { return 0; }

// Codes 10 and 11 are round pads of 0.1 and 0.2, and code 12 is a pad 0.4 wide and 0.2 high.
// Differing sizes let a test tell whose size a changed pad has received.
struct pad_change : ::testing::Test {
    pad_change() {
        table.start(10, "R");
        table.add_circle(1, 0, 0, 0.1);
        table.commit();
        table.start(11, "R2");
        table.add_circle(1, 0, 0, 0.2);
        table.commit();
        table.start(12, "B");
        table.add_rect(1, 0, 0, 0.4, 0.2);
        table.commit();
    }
    gbr_sublayer& sub() { return layer->first_sublayer(); }
    void select_all() {
        for (const item_ptr& item : sub().items) sub().selected.push_back(item.get());
    }
    const gbr_item_trace& trace(const item_ptr& item) { return static_cast<const gbr_item_trace&>(*item); }
    gbr_dcode_table table;
    std::shared_ptr<gbr_layer> layer = std::make_shared<gbr_layer>("L", &table, first_colour);
};

const geo_point* stored_pointer(const pad_change_request& r) {
    const geo_point* p = nullptr;
    // The query leaves the address of the stored points in the leading bytes of the request.
    // Copying the bytes reads it without treating the request as an object of another type.
    std::memcpy(&p, &r, sizeof p);
    return p;
}

TEST_F(pad_change, QueryListsSixPointsPerPad) {
    pad_change_request request;
    edit_step step;
    // A first argument of 0 asks for the list and returns the number of pads; 1 carries out the
    // change. With nothing selected the query returns 0.
    EXPECT_EQ(layer->change_selected_pads(0, request, step, nullptr), 0);
    sub().add_flash(10, polarity_dark, 0, 0, 0);
    sub().add_flash(11, polarity_dark, 1, 0, 0);
    sub().add_flash(10, polarity_dark, 2, 1, 0);
    select_all();
    ASSERT_EQ(layer->change_selected_pads(0, request, step, nullptr), 3);
    const stored_pad_list& list = pad_list();
    // Two corner points of the common box come first, then six points for each pad: 2 + 3 * 6 =
    // 20.
    ASSERT_EQ(list.points.size(), 20u);
    // The request points into the stored list itself, not at a copy, so the address must not be
    // kept past the next query that refills the list.
    EXPECT_EQ(stored_pointer(request), list.points.data());
    EXPECT_DOUBLE_EQ(list.points[0].x, -0.05);
    EXPECT_DOUBLE_EQ(list.points[1].y, 1.05);
    // The index skips the two box points and the six of the first pad, then takes the second point
    // of the next pad, whose x is the width.
    EXPECT_DOUBLE_EQ(list.points[2 + 6 + 1].x, 0.2);  // the second pad's width
    EXPECT_TRUE(step.changes.empty());
    // Without a selection the list stays as it was.
    sub().selected.clear();
    EXPECT_EQ(layer->change_selected_pads(0, request, step, nullptr), 0);
    EXPECT_EQ(list.points.size(), 20u);
}

TEST_F(pad_change, MergeMakesOnePadAtTheCentreOfTheSelection) {
    // The centres span 0 to 2 and 0 to 1, so the merged pad belongs at (1, 0.5), where none of the
    // four pads was.
    for (const geo_point p : {geo_point{0, 0}, {2, 0}, {0, 1}, {2, 1}}) sub().add_flash(10, polarity_dark, p.x, p.y, 0);
    select_all();
    pad_change_request request;
    request.kind = pad_target_circle;
    // The sign of the width is dropped: -0.3 gives a circle of diameter 0.3.
    request.width = -0.3;
    request.merge = 1;
    edit_step step;
    // The change returns 0 although it has replaced four pads by one, so the result cannot serve
    // as a sign of success; the step tells what was done.
    EXPECT_EQ(layer->change_selected_pads(1, request, step, nullptr), 0);
    ASSERT_EQ(step.changes.size(), 2u);
    EXPECT_EQ(step.changes[0].op, edit_op_taken_out);
    EXPECT_EQ(step.changes[0].items.size(), 4u);
    EXPECT_EQ(step.changes[1].op, edit_op_added);
    ASSERT_EQ(step.changes[1].items.size(), 1u);
    ASSERT_EQ(sub().items.size(), 1u);
    const auto* c = trace(sub().items[0]).shape.payload_as<shape_circle>();
    ASSERT_NE(c, nullptr);
    EXPECT_DOUBLE_EQ(c->cx, 1);
    EXPECT_DOUBLE_EQ(c->cy, 0.5);
    EXPECT_DOUBLE_EQ(c->diameter, 0.3);
}

TEST_F(pad_change, EachPadKeepsItsOwnWidthPastATextInTheSelection) {
    text_record t;
    t.height = 0.1;
    t.char_width = 0.08;
    t.x = 5;
    t.text = "A";
    // The text goes in first so that item positions and pad entries differ by one. Taking entries
    // by item position would give the first pad the width of the second.
    sub().add_text(t);
    sub().add_flash(10, polarity_dark, 0, 0, 0);
    sub().add_flash(11, polarity_dark, 1, 0, 0);
    select_all();
    pad_change_request request;
    edit_step step;
    // The query has to come before the change: it fills the list from which the change takes each
    // pad's own width. It counts two pads among the three selected items.
    ASSERT_EQ(layer->change_selected_pads(0, request, step, nullptr), 2);
    request.kind = pad_target_rectangle;
    // A width of 9 matches no pad, so it shows up at once where the request's value was used
    // instead of the pad's own.
    request.width = 9;
    request.height = 0.05;
    request.keep_width = 1;
    layer->change_selected_pads(1, request, step, nullptr);
    ASSERT_EQ(sub().items.size(), 3u);
    const double widths[] = {9, 0.1, 0.2};  // the text has no entry: the request's width
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Turned (by 0) rectangles come back as polygons.
        const geo_rect b = sub().items[k]->bounds;
        EXPECT_NEAR(b.x2 - b.x1, widths[k], 1e-12);
        EXPECT_NEAR(b.y2 - b.y1, 0.05, 1e-12);
    }
}

TEST_F(pad_change, OblongAndRoundedRectangle) {
    pad_change_request request;
    double angle = 0;
    request.kind = pad_target_oblong;
    // A pad of 1 by 3 becomes a track of pen width 1 whose round ends each add 0.5, so the centre
    // line runs over the remaining 2, from -1 to 1.
    shape_value oblong = changed_pad_shape(request, 1, 3, angle);
    const auto* t = oblong.payload_as<shape_track>();
    ASSERT_NE(t, nullptr);
    EXPECT_DOUBLE_EQ(t->w, 1);
    EXPECT_EQ(t->rect_pen, 0);
    EXPECT_DOUBLE_EQ(t->x1, 0);
    EXPECT_DOUBLE_EQ(t->y1, -1);
    EXPECT_DOUBLE_EQ(t->y2, 1);

    request.kind = pad_target_rectangle;
    request.round_switch = 1;
    // The limit for a pad of 2 by 1 is 0.5. The corner centres then lie at x = 1 - 0.5 = 0.5
    // either way and at y = 0.5 - 0.5 = 0, so the short sides become half circles.
    request.radius = 5;
    shape_value rounded = changed_pad_shape(request, 2, 1, angle);
    const auto* p = rounded.payload_as<shape_arc_polygon>();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->count, 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(p->vertices[i].diameter, 1);  // radius cut to half the smaller side
        EXPECT_DOUBLE_EQ(std::abs(p->vertices[i].x), 0.5);
        EXPECT_DOUBLE_EQ(p->vertices[i].y, 0);
    }
    request.round_switch = 0.5;  // not above one half: a plain rectangle
    EXPECT_EQ(changed_pad_shape(request, 2, 1, angle).type(), SHAPE_CENTER_RECT);
    // A kind without a shape of its own gives a value with no payload, which a caller must test
    // for.
    request.kind = 7;
    EXPECT_FALSE(changed_pad_shape(request, 2, 1, angle).has_payload());
}

TEST_F(pad_change, FourArcOval) {
    pad_change_request request;
    request.kind = pad_target_oval;
    // The angle is passed by reference and may be changed: it stays 10 for a wide pad and grows by
    // 90 for a tall one.
    double angle = 10;
    shape_value oval = changed_pad_shape(request, 2, 1, angle);
    EXPECT_DOUBLE_EQ(angle, 10);
    const auto* p = oval.payload_as<shape_arc_polygon>();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->count, 8);
    const arc_vertex* v = p->vertices;
    // The end arc has radius 0.2833, so its centre lies at 1 - 0.2833 = 0.7167 for it to touch x =
    // 1.
    EXPECT_NEAR(v[0].diameter, 0.5666, 1e-4);
    EXPECT_NEAR(v[0].x, 0.7167, 1e-4);
    EXPECT_NEAR(v[3].x, -0.7167, 1e-4);
    // The side arc has radius 1.5768. The one that touches y = 0.5 is centred below the pad, at
    // 0.5 - 1.5768 = -1.0768, and the opposite one lies mirrored above.
    EXPECT_NEAR(v[1].diameter, 3.1536, 1e-4);
    EXPECT_NEAR(v[1].y, -1.0768, 1e-4);
    EXPECT_NEAR(v[5].y, 1.0768, 1e-4);
    // The arcs join smoothly where the line through both centres meets them: from (0, -1.0768) to
    // (0.7167, 0) that line rises at 56.35 degrees.
    EXPECT_NEAR(v[0].end_angle, 56.35, 1e-2);
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const geo_point end = arc_vertex_end_point(v[i]);
        // The modulo compares the last arc with the first, so the loop also proves that the
        // contour closes.
        const geo_point next = arc_vertex_start_point(v[(i + 1) % 8]);
        EXPECT_NEAR(end.x, next.x, 1e-9);
        EXPECT_NEAR(end.y, next.y, 1e-9);
    }
    // The end arcs touch x = +-1, the side arcs y = +-0.5.
    EXPECT_NEAR(v[0].x + v[0].diameter / 2, 1, 1e-12);
    EXPECT_NEAR(v[4].x - v[4].diameter / 2, -1, 1e-12);
    EXPECT_NEAR(v[1].y + v[1].diameter / 2, 0.5, 1e-12);
    EXPECT_NEAR(v[5].y - v[5].diameter / 2, -0.5, 1e-12);

    // Taller than wide: built wide, turned 90 more.
    double upright = 10;
    shape_value turned = changed_pad_shape(request, 1, 2, upright);
    EXPECT_DOUBLE_EQ(upright, 100);
    // Equal shapes show that a pad of 1 by 2 is built as 2 by 1, with the quarter turn carried by
    // the angle alone.
    EXPECT_TRUE(turned.equals(oval));
}

TEST_F(pad_change, OwnAnglesNeedTwoPads) {
    sub().add_flash(12, polarity_dark, 0, 0, 0);
    select_all();
    pad_change_request request;
    edit_step step;
    ASSERT_EQ(layer->change_selected_pads(0, request, step, nullptr), 1);
    request.kind = pad_target_rectangle;
    request.width = 0.4;
    request.height = 0.2;
    request.angle = 90;
    // The switch asks for each pad's own angle, but with a single pad the request's 90 still
    // applies, so 0.4 by 0.2 comes out as 0.2 by 0.4.
    request.per_item_angle = 1;
    layer->change_selected_pads(1, request, step, nullptr);
    ASSERT_EQ(sub().items.size(), 1u);
    const geo_rect b = sub().items[0]->bounds;
    EXPECT_NEAR(b.x2 - b.x1, 0.2, 1e-9);  // the request's quarter turn
    EXPECT_NEAR(b.y2 - b.y1, 0.4, 1e-9);
}

TEST_F(pad_change, CountsPadsWithinTheLimit) {
    sub().add_flash(10, polarity_dark, 0, 0, 0);   // 0.1 round
    sub().add_flash(12, polarity_dark, 1, 0, 0);   // 0.4 by 0.2: too big
    const geo_point square[] = {{0, 0}, {0.2, 0}, {0.2, 0.2}, {0, 0.2}};
    sub().add_polygon(polarity_dark, square, 4);   // 0.04
    // The area is 0.2 * 0.001 = 0.0002, below the lower limit of 0.001, although the length is
    // within the size limit.
    const geo_point sliver[] = {{0, 0}, {0.2, 0}, {0.2, 0.001}, {0, 0.001}};
    sub().add_polygon(polarity_dark, sliver, 4);   // below the area
    // Code 99 was never defined in the table, so the flash has no size to measure and must not be
    // counted.
    sub().add_flash(99, polarity_dark, 0, 0, 0);   // no aperture
    // Count and sum start away from zero because the call adds to them: 1 plus the round pad and
    // the square gives 3, and their areas are added to 0.5.
    int32_t count = 1;
    double sum = 0.5;
    EXPECT_EQ(layer->count_big_traces(0.001, 0.3, count, sum), 1);
    EXPECT_EQ(count, 3);
    EXPECT_NEAR(sum, 0.5 + M_PI * 0.01 / 4 + 0.04, 1e-6);
}

TEST_F(pad_change, PreviewStopsAtTheFirstSublayerThatAnswers) {
    const geo_point square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    layer->colour = 0x123456;
    layer->add_sublayer("a").add_polygon(polarity_dark, square, 4);
    layer->add_sublayer("b").add_polygon(polarity_dark, square, 4);
    // Both sub-layers hold the same square, so the point would fit either. This pointer lets the
    // test see that the second one keeps its very item.
    const item_ptr second = layer->sublayers[1]->items[0];
    // The state of a trace edit lives outside the fixture, so it is reset to keep an edit begun
    // elsewhere from leaking in.
    reset_trace_edit();
    outline_edit_state state;
    item_list removed;
    item_list added;
    dova::test::recording_boardpaint paint;
    const auto o = dova::test::recording_boardpaint::handle();
    // The point (5, 5) is far beyond the tolerance of 0.05 from the square, so no sub-layer
    // answers; (1, 1) is one of its corners.
    EXPECT_EQ(layer->preview_change_at_point(o, {5, 5}, 0.05, trace_edit_move_vertex, state, removed, added), 0);
    ASSERT_EQ(layer->preview_change_at_point(o, {1, 1}, 0.05, trace_edit_move_vertex, state, removed, added), 1);
    state.p[0] = {1, 0};
    state.p[1] = {2, 2};
    // The operation one above the first completes the move and delivers the new item, which is
    // appended to the sub-layer that answered.
    ASSERT_EQ(layer->preview_change_at_point(o, {0, 0}, 0.05, trace_edit_move_vertex + 1, state, removed, added), 1);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(layer->sublayers[0]->items.back(), added[0]);
    EXPECT_EQ(layer->sublayers[1]->items[0], second);
    bool drawn_in_layer_colour = false;
    // A single setC with the layer's colour is enough; other colours may be set before or after
    // it.
    for (const auto& c : paint.calls()) drawn_in_layer_colour |= c.entry == "setC" && c.value == 0x123456;
    EXPECT_TRUE(drawn_in_layer_colour);
}

}  // namespace
