// Sub-layer adders: aperture binding, the shapes each adder and drawing
// kind makes, the QR code, refusal of bad input and the cached box.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <qrcodegen/qrcodegen.hpp>

#include "document/work/settings.h"
#include "geometry/arc_fit.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_sublayer.h"
#include "recording_boardpaint.h"
#include "scoped_setting.h"

using namespace dova::boardcore;
using dova::test::recording_boardpaint;
using dova::test::scoped_setting;

namespace {

// Non-finite values for the refusal rows of BadInputAddsNothing; each row there carries just one
// of them, so a refusal can be traced to it.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_value = std::numeric_limits<double>::infinity();

// Builds a one-circle aperture through start, add_circle and commit, then looks it up by the
// number commit returns. The pointer comes from the table's own collection, so the table has to
// outlive its use.
gbr_dcode* round_aperture(gbr_dcode_table& table, int32_t number, double diameter) {
    table.start(number, "C");
    table.add_circle(1, 0, 0, diameter);
    return table.apertures().find(table.commit());
}

// The cast is unchecked: the caller has to know that item i is a trace, since a flash or text
// there would be undefined behaviour. An index past the end throws from at().
const gbr_item_trace& trace_at(const gbr_sublayer& s, size_t i) {
    return static_cast<const gbr_item_trace&>(*s.items.at(i));
}

// The table is still empty when the flashes are added, so both keep number 12 with a null
// aperture. The adder's return value is the item count after the addition, hence 1 and then 2.
TEST(GbrSublayer, FlashOfUnknownNumberIsBoundLater) {
    gbr_dcode_table table;
    gbr_sublayer s("top_+1", &table);
    EXPECT_EQ(s.add_flash(12, polarity_dark, 1, 2, 0), 1);
    EXPECT_EQ(s.add_flash(12, polarity_dark, 3, 2, 0), 2);
    const gbr_item& f = *s.items[0];
    EXPECT_EQ(f.dcode, nullptr);
    EXPECT_EQ(f.dcode_number, 12);
    EXPECT_DOUBLE_EQ(f.bounds.x1, 1.0);  // a point box without aperture

    // Defining the aperture late does not reach the existing items by itself; resolve_apertures
    // has to look the number up again.
    gbr_dcode* d = round_aperture(table, 12, 0.2);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(s.resolve_apertures(), 2);
    EXPECT_EQ(f.dcode, d);
    // Binding also recomputes the box: radius 0.1 around (1, 2) gives x1 = 0.9 and y2 = 2.1. The
    // sub-layer box follows through the second flash, 3 + 0.1 = 3.1.
    EXPECT_NEAR(f.bounds.x1, 0.9, 1e-9);
    EXPECT_NEAR(f.bounds.y2, 2.1, 1e-9);
    EXPECT_NEAR(s.get_bounds().x2, 3.1, 1e-9);

    // A sub-layer without table keeps numbers and null apertures.
    gbr_sublayer bare(nullptr, nullptr);
    bare.add_flash(12, polarity_dark, 0, 0, 0);
    // The result is 1 although nothing could be bound, so it must not be read as the number of
    // apertures found.
    EXPECT_EQ(bare.resolve_apertures(), 1);
    EXPECT_EQ(bare.items[0]->dcode, nullptr);
}

TEST(GbrSublayer, TagsFollowTheCurrentTagExceptPlacementFlashes) {
    scoped_setting<int32_t> tag(current_item_tag, 7);
    gbr_dcode_table table;
    gbr_sublayer s("l", &table);
    s.add_flash(10, polarity_dark, 0, 0, 0);
    // Placed between two ordinary additions, so its tag of 0 cannot come from a change of the
    // current tag.
    s.add_xy_record(1, 1, 90, "R1", "10k", 5, 0x20000);
    s.add_line(10, polarity_clear, {0, 0}, {1, 0});
    EXPECT_EQ(s.items[0]->tag, 7);
    EXPECT_EQ(s.items[1]->tag, 0);
    EXPECT_EQ(s.items[2]->tag, 7);
    const auto& xy = static_cast<const gbr_item_flash&>(*s.items[1]);
    // The placement flash gets this fixed number, as the adder takes none from its caller.
    EXPECT_EQ(xy.dcode_number, placement_aperture_number);
    EXPECT_EQ(xy.label(), "R1");
    EXPECT_EQ(xy.label2(), "10k");
    EXPECT_EQ(xy.xy_value, 5);
    EXPECT_EQ(xy.xy_flags, 0x20000);
    EXPECT_DOUBLE_EQ(xy.angle, 90);
}

TEST(GbrSublayer, TraceAddersMakeTheirShapes) {
    gbr_dcode_table table;
    round_aperture(table, 10, 0.02);
    gbr_sublayer s("l", &table);
    // The angles are given in descending order, 270 then 90, and are stored ascending as 90 to
    // 270. They are exchanged, not unwrapped to 270 to 450.
    s.add_arc(10, polarity_dark, {0, 0}, 1.0, 270, 90);
    const auto* arc = trace_at(s, 0).shape.payload_as<shape_arc>();
    ASSERT_NE(arc, nullptr);
    EXPECT_DOUBLE_EQ(arc->start_angle, 90);
    EXPECT_DOUBLE_EQ(arc->end_angle, 270);
    EXPECT_DOUBLE_EQ(arc->width, 0.02);  // the aperture's pen

    const geo_point three[] = {{0, 0}, {1, 0}, {1, 1}};
    // The point count picks the shape: two points become a single track, three a polyline. Both
    // use the same array, so only the count differs.
    s.add_polyline(10, polarity_dark, three, 2);
    s.add_polyline(10, polarity_dark, three, 3);
    EXPECT_EQ(trace_at(s, 1).shape.type(), SHAPE_TRACK);
    EXPECT_EQ(trace_at(s, 2).shape.type(), SHAPE_POLYLINE);
    EXPECT_EQ(trace_at(s, 2).dcode_number, 10);

    s.add_polygon(polarity_clear, three, 3);
    EXPECT_EQ(trace_at(s, 3).shape.type(), SHAPE_POLYGON);
    // A polygon is filled from its points alone, so it carries no aperture even though the
    // sub-layer has a table.
    EXPECT_EQ(trace_at(s, 3).dcode, nullptr);
    EXPECT_EQ(trace_at(s, 3).polarity, polarity_clear);

    text_record r;
    r.height = 0.1;
    r.char_width = 0.08;
    r.text = "AB";
    // Fifth item, after the arc, the track, the polyline and the polygon.
    EXPECT_EQ(s.add_text(r), 5);
    EXPECT_EQ(s.items[4]->kind(), item_kind_text);
}

TEST(GbrSublayer, DxfPolylinesKeepTrueArcs) {
    gbr_sublayer s("l", nullptr);
    // Half a circle of radius 1 in 1-degree steps.
    std::vector<geo_point> half;
    // Both ends are included, which gives 181 points.
    for (int a = 0; a <= 180; ++a) half.push_back({std::cos(a * M_PI / 180), std::sin(a * M_PI / 180)});
    s.add_polyline_arcs(0, polarity_dark, half.data(), static_cast<int32_t>(half.size()), false);
    const auto* fitted = trace_at(s, 0).shape.payload_as<shape_arc_polyline>();
    ASSERT_NE(fitted, nullptr);
    // The 181 points must collapse into a handful of records; a plain polyline would have failed
    // the payload check above.
    EXPECT_LT(fitted->count, 5);

    // A closed square: a plain vertex at the first record's start closes it.
    const geo_point square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    s.add_polyline_arcs(0, polarity_dark, square, 4, true);
    const auto* closed = trace_at(s, 1).shape.payload_as<shape_arc_polyline>();
    ASSERT_NE(closed, nullptr) << "the square's corners are a fitted path of plain vertices";
    // The path is closed by an extra last vertex of diameter 0, not by a flag. The start has to
    // come from arc_vertex_start_point because x and y of an arc record are its centre, not the
    // point where the path begins.
    const arc_vertex& last = closed->vertices[closed->count - 1];
    const geo_point start = arc_vertex_start_point(closed->vertices[0]);
    EXPECT_DOUBLE_EQ(last.x, start.x);
    EXPECT_DOUBLE_EQ(last.y, start.y);
    EXPECT_DOUBLE_EQ(last.diameter, 0.0);
    // A zigzag fits no arc: the points as given.
    const geo_point zigzag[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}};
    s.add_polyline_arcs(0, polarity_dark, zigzag, 5, false);
    const auto* plain = trace_at(s, 2).shape.payload_as<shape_polyline>();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->count, 5);
    // The fit's settings are left as they were.
    EXPECT_NE(arc_fit_tolerance(), 2e-4);
}

TEST(GbrSublayer, DrawnShapeKinds) {
    // The recorder has to exist before the first shape is added, because add_drawn_shape paints
    // each new item through the handle straight away.
    recording_boardpaint paint;
    gbr_sublayer s("l", nullptr);
    item_list made;
    // Adds one shape of the given kind and returns the trace just appended. The reference, and
    // payload pointers taken from it, stay good across later calls: the list holds shared
    // pointers, so its growth moves the pointers and not the items.
    auto add = [&](int32_t kind, std::vector<geo_point> p) -> const gbr_item_trace& {
        s.add_drawn_shape(made, recording_boardpaint::handle(), 0x00FF00, p.data(), static_cast<int32_t>(p.size()),
                          kind, polarity_dark);
        return trace_at(s, s.items.size() - 1);
    };
    {
        // Kind 1 takes the centre and a point on the rim: the offset (0.3, 0.4) has length 0.5, so
        // the diameter is 1.
        const auto* c = add(1, {{1, 1}, {1.3, 1.4}}).shape.payload_as<shape_circle>();
        ASSERT_NE(c, nullptr);
        EXPECT_DOUBLE_EQ(c->diameter, 1.0);
    }
    {
        // Kind 2 takes two opposite corners in either order; here the larger one comes first and
        // width and height must still be positive.
        const auto* r = add(2, {{2, 1}, {0, 0}}).shape.payload_as<shape_center_rect>();
        ASSERT_NE(r, nullptr);
        EXPECT_DOUBLE_EQ(r->cx, 1);
        EXPECT_DOUBLE_EQ(r->width, 2);
        EXPECT_DOUBLE_EQ(r->height, 1);
    }
    {
        // Kind 4 and kind 7 with a radius too large: the oblong of the box.
        const auto* o = add(4, {{0, 0}, {3, 1}}).shape.payload_as<shape_track>();
        // The box is 3 by 1. The shorter side becomes the pen width, and the ends are drawn in by
        // half of it, from 0 and 3 to 0.5 and 2.5, on the middle line y = 0.5.
        ASSERT_NE(o, nullptr);
        EXPECT_DOUBLE_EQ(o->w, 1);
        EXPECT_DOUBLE_EQ(o->x1, 0.5);
        EXPECT_DOUBLE_EQ(o->x2, 2.5);
        EXPECT_DOUBLE_EQ(o->y1, 0.5);
        // The third point's x is the corner radius. In a unit box the limit is 0.5, so 0.6 falls
        // back to the oblong, which for a square has no length: both ends meet at 0.5.
        const auto* disc = add(7, {{0, 0}, {1, 1}, {0.6, 0}}).shape.payload_as<shape_track>();
        ASSERT_NE(disc, nullptr);
        EXPECT_DOUBLE_EQ(disc->w, 1);
        EXPECT_DOUBLE_EQ(disc->x1, disc->x2);
        EXPECT_DOUBLE_EQ(disc->x1, 0.5);
        EXPECT_EQ(disc->rect_pen, 0);
    }
    {
        // With radius 0.1 the corners stay separate arcs of diameter 0.2, centred 0.1 inside the
        // box.
        const auto* rr = add(7, {{0, 0}, {1, 1}, {0.1, 0}}).shape.payload_as<shape_arc_polygon>();
        ASSERT_NE(rr, nullptr);
        ASSERT_EQ(rr->count, 4);
        // The corners run counter-clockwise from the top right, a quarter turn each. The order
        // matters because the straight sides join one arc's end to the next one's start: the first
        // ends at (0.9, 1) and the second starts at (0.1, 1).
        const arc_vertex want[4] = {{0, 0.9, 0.9, 0.2, 0, 90},
                                    {0, 0.1, 0.9, 0.2, 90, 180},
                                    {0, 0.1, 0.1, 0.2, 180, 270},
                                    {0, 0.9, 0.1, 0.2, 270, 360}};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(rr->vertices[i].x, want[i].x, 1e-12);
            EXPECT_NEAR(rr->vertices[i].y, want[i].y, 1e-12);
            EXPECT_DOUBLE_EQ(rr->vertices[i].diameter, want[i].diameter);
            EXPECT_DOUBLE_EQ(rr->vertices[i].start_angle, want[i].start_angle);
            EXPECT_DOUBLE_EQ(rr->vertices[i].end_angle, want[i].end_angle);
        }
    }
    {
        // Kinds 8 and 17 describe the same arc with different layouts. After the centre, kind 8
        // has the angles and then width and diameter, while kind 17 has diameter and width and
        // then the angles. Swapped reading would show as a width of 2.
        const auto* a8 = add(8, {{0, 0}, {10, 80}, {0.01, 2}}).shape.payload_as<shape_arc>();
        const auto* a17 = add(17, {{0, 0}, {2, 0.01}, {10, 80}}).shape.payload_as<shape_arc>();
        ASSERT_TRUE(a8 && a17);
        for (const shape_arc* a : {a8, a17}) {
            EXPECT_DOUBLE_EQ(a->width, 0.01);
            EXPECT_DOUBLE_EQ(a->diameter, 2);
            EXPECT_DOUBLE_EQ(a->start_angle, 10);
            EXPECT_DOUBLE_EQ(a->end_angle, 80);
        }
    }
    {
        // The first point is the pen size and no vertex, so four points give a count of 3. Kind 11
        // takes h from its y, 0.03; kind 12 takes it from its x, 0.02, and sets the rectangular
        // pen.
        const auto* l11 = add(11, {{0.02, 0.03}, {0, 0}, {1, 0}, {1, 1}}).shape.payload_as<shape_polyline>();
        const auto* l12 = add(12, {{0.02, 0.03}, {0, 0}, {1, 0}}).shape.payload_as<shape_polyline>();
        ASSERT_TRUE(l11 && l12);
        EXPECT_EQ(l11->count, 3);
        EXPECT_DOUBLE_EQ(l11->h, 0.03);
        EXPECT_EQ(l11->rect_pen, 0);
        EXPECT_EQ(l12->count, 2);
        EXPECT_DOUBLE_EQ(l12->h, 0.02);
        EXPECT_EQ(l12->rect_pen, 1);
    }
    // Unlike the refused calls in BadInputAddsNothing, an unknown kind still lengthens both lists.
    EXPECT_FALSE(add(99, {}).shape.has_payload());  // unknown kinds add an empty trace
    // Each new item went to the new-item list and was drawn at once.
    ASSERT_EQ(made.size(), s.items.size());
    // Compares pointers: both lists share the same item objects, not equal copies.
    for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i], s.items[i]);
    // Whatever their kind, the shapes above reach the canvas through drawObjLine, so one entry is
    // expected for each.
    size_t drawn = 0;
    for (const auto& c : paint.calls())
        if (c.entry == "drawObjLine") ++drawn;
    EXPECT_EQ(drawn, made.size() - 1);  // the empty trace draws nothing
}

TEST(GbrSublayer, QrCodeModulesFillTheBox) {
    recording_boardpaint paint;
    // The box is a global. It is put back right after the one call that needs it, before an ASSERT
    // could leave the test and let the changed box reach other tests.
    const qr_box saved = qr_code_box;
    qr_code_box = {1.0, 2.0, 3.1, 4.1};
    gbr_sublayer s("l", nullptr);
    item_list made;
    // For this kind the data pointer is the text and the count its length, not points. The clear
    // polarity is passed on purpose: the modules must come out dark all the same.
    s.add_drawn_shape(made, recording_boardpaint::handle(), 0xFF, "HELLO", 5, drawn_kind_qr_code, polarity_clear);
    qr_code_box = saved;

    // The same text encoded at the same error correction level serves as the reference; a
    // different level would change the modules.
    const auto code = qrcodegen::QrCode::encodeText("HELLO", qrcodegen::QrCode::Ecc::MEDIUM);
    ASSERT_EQ(code.getSize(), 21);
    // The box is 2.1 wide and holds 21 modules, so each is 0.1 wide.
    const double w = 2.1 / 21;
    std::set<std::pair<int, int>> want, got;
    // getModule takes the column first, while the pairs are kept as row and column to match those
    // collected below.
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; ++j)
            if (code.getModule(j, i)) want.insert({i, j});
    // One item for each dark module. Checking the count as well as the sets catches duplicates,
    // which a set would swallow.
    ASSERT_EQ(made.size(), want.size());
    ASSERT_EQ(s.items.size(), want.size());
    for (const item_ptr& m : made) {
        const auto& t = static_cast<const gbr_item_trace&>(*m);
        EXPECT_EQ(t.polarity, polarity_dark);
        const auto* r = t.shape.payload_as<shape_center_rect>();
        ASSERT_NE(r, nullptr);
        EXPECT_NEAR(r->width, w, 1e-12);
        EXPECT_GE(t.bounds.x1, 1.0 - 1e-12);
        EXPECT_LE(t.bounds.x2, 3.1 + 1e-12);
        EXPECT_GE(t.bounds.y1, 2.0 - 1e-12);
        EXPECT_LE(t.bounds.y2, 4.1 + 1e-12);
        // Rounding down from a module's centre keeps clear of the cell borders: column 0 has cx =
        // 1.05, which gives 0.5 and so 0. In y the top row has cy = 4.05, which gives 20 and so
        // row 0.
        const int col = static_cast<int>(std::floor((r->cx - 1.0) / w));
        const int row = 20 - static_cast<int>(std::floor((r->cy - 2.0) / w));  // row 0 at the top
        got.insert({row, col});
    }
    EXPECT_EQ(got, want);
    EXPECT_TRUE(got.count({0, 0}));  // the top-left finder pattern
}

// Each row: one adder call that must add nothing and return the count.
TEST(GbrSublayer, BadInputAddsNothing) {
    recording_boardpaint paint;
    gbr_dcode_table table;
    round_aperture(table, 10, 0.02);
    gbr_sublayer s("l", &table);
    s.add_flash(10, polarity_dark, 0, 0, 0);  // one item, so a refusal returns 1
    const auto o = recording_boardpaint::handle();
    item_list made;
    const geo_point ok[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The NaN sits in the second point, early enough for each drawn kind below to read it when
    // given all four points.
    const geo_point with_nan[] = {{0, 0}, {1, nan_value}, {1, 1}, {0, 1}};
    // Only the diameter is infinite; the other fields are valid, so it alone has to cause the
    // refusal.
    const arc_vertex bad_vertex[] = {{0, 0, 0, inf_value, 0, 90}};
    // Height and text are set, which leaves the angle as the only reason to refuse. The record
    // after it is the opposite case: it has a height but never gets a text.
    text_record bad_text;
    bad_text.height = 0.1;
    bad_text.angle = nan_value;
    bad_text.text = "A";
    text_record no_text;
    no_text.height = 0.1;

    // The calls are stored here and run later in one loop. They capture the locals by reference,
    // so those have to be declared before the rows and outlive them.
    struct row {
        const char* name;
        std::function<int32_t()> call;
    };
    std::vector<row> rows = {
        {"flash NaN x", [&] { return s.add_flash(10, 1, nan_value, 0, 0); }},
        {"flash inf angle", [&] { return s.add_flash_ex(10, 1, 0, 0, inf_value, 1); }},
        {"drawn flash NaN", [&] { return s.add_flash_drawn(o, 1, 10, 0, nan_value); }},
        {"xy record NaN angle", [&] { return s.add_xy_record(0, 0, nan_value, "R1", "", 0, 0); }},
        {"line inf", [&] { return s.add_line(10, 1, {0, 0}, {inf_value, 0}); }},
        {"track NaN width", [&] { return s.add_track_drawn(o, 1, nan_value, {0, 0}, {1, 0}); }},
        {"arc NaN diameter", [&] { return s.add_arc(10, 1, {0, 0}, nan_value, 0, 90); }},
        {"polyline one point", [&] { return s.add_polyline(10, 1, ok, 1); }},
        {"polyline null", [&] { return s.add_polyline(10, 1, nullptr, 3); }},
        {"polyline NaN", [&] { return s.add_polyline(10, 1, with_nan, 4); }},
        {"dxf polyline one point", [&] { return s.add_polyline_arcs(10, 1, ok, 1, true); }},
        {"dxf polyline NaN", [&] { return s.add_polyline_arcs(10, 1, with_nan, 4, false); }},
        {"polygon no points", [&] { return s.add_polygon(1, ok, 0); }},
        {"polygon NaN", [&] { return s.add_polygon(1, with_nan, 4); }},
        {"arc polygon inf", [&] { return s.add_arc_polygon(1, bad_vertex, 1); }},
        {"arc polygon none", [&] { return s.add_arc_polygon(1, nullptr, 0); }},
        {"text NaN angle", [&] { return s.add_text(bad_text); }},
        {"text null", [&] { return s.add_text(no_text); }},
        {"QR null text", [&] { return s.add_drawn_shape(made, o, 1, nullptr, 0, drawn_kind_qr_code, 1); }},
    };
    // Drawn kinds: one point (or record) too few, and a NaN among those read.
    const std::pair<int32_t, int32_t> kinds[] = {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {6, 1}, {7, 3},
                                                 {8, 3}, {11, 2}, {12, 2}, {17, 3}};
    // The second number of each pair is the fewest points the kind accepts, so one less must be
    // refused. The pair is copied by init captures because a lambda cannot capture a structured
    // binding before C++20.
    for (const auto& [kind, reads] : kinds) {
        rows.push_back({"drawn kind, one point too few",
                        [&, kind = kind, reads = reads] { return s.add_drawn_shape(made, o, 1, ok, reads - 1, kind, 1); }});
        // Four points are enough for each of these kinds, so the NaN is the only fault in the
        // input.
        rows.push_back({"drawn kind, NaN", [&, kind = kind] { return s.add_drawn_shape(made, o, 1, with_nan, 4, kind, 1); }});
    }
    // These kinds read arc_vertex records instead of points, hence their own loop. The kind is
    // captured by value, since the loop variable is gone by the time the rows run.
    for (int32_t kind : {9, 15}) {
        rows.push_back({"drawn arc kind, no record", [&, kind] { return s.add_drawn_shape(made, o, 1, bad_vertex, 0, kind, 1); }});
        rows.push_back({"drawn arc kind, inf", [&, kind] { return s.add_drawn_shape(made, o, 1, bad_vertex, 1, kind, 1); }});
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(std::string(rows[i].name) + " #" + std::to_string(i));
        // The count has to stay at 1 through the whole table; a row that did add an item would
        // make the rows after it fail too.
        EXPECT_EQ(rows[i].call(), 1);
        EXPECT_EQ(s.items.size(), 1u);
    }
    // A refused drawing call must also leave the new-item list and the canvas untouched, not only
    // the sub-layer.
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(paint.calls().empty());
}

TEST(GbrSublayer, EveryAdditionRenewsTheBox) {
    gbr_sublayer s("l", nullptr);
    const geo_point big[] = {{0, 0}, {1, 0}, {1, 1}};
    s.add_polygon(polarity_dark, big, 3);
    // Asking for the box between the two additions matters: it gives the sub-layer a computed box
    // that the next addition has to replace.
    geo_rect b = s.get_bounds();
    EXPECT_DOUBLE_EQ(b.x2, 1);
    // The box is wide enough to be trusted, yet a new item far away shows.
    const geo_point far[] = {{5, 5}, {6, 5}, {6, 7}};
    s.add_polygon(polarity_dark, far, 3);
    b = s.get_bounds();
    EXPECT_DOUBLE_EQ(b.x2, 6);
    EXPECT_DOUBLE_EQ(b.y2, 7);

    gbr_sublayer empty("e", nullptr);
    b = empty.get_bounds();
    // Without items the result is exactly the empty marker box, not a point at the origin.
    EXPECT_EQ(b.x1, geo_rect_empty.x1);
    EXPECT_EQ(b.y2, geo_rect_empty.y2);

    s.move({1, -1});
    // Reads the field directly instead of calling get_bounds, so move itself has to shift the
    // stored box: x1 goes from 0 to 1 and y2 from 7 to 6.
    EXPECT_DOUBLE_EQ(s.bounds.x1, 1);
    EXPECT_DOUBLE_EQ(s.bounds.y2, 6);

    // Copies the shared pointers, so emptying this list leaves the sub-layer's items alive.
    item_list owned = s.items;
    geo_rect box;
    EXPECT_EQ(items_bounds_release(owned, box), 2);
    EXPECT_TRUE(owned.empty());
    // The released items had been moved, so the right edge is 6 + 1 = 7.
    EXPECT_DOUBLE_EQ(box.x2, 7);
    std::vector<gbr_item*> none;
    // The box still holds the result of the release above, so this shows that an empty list resets
    // it.
    items_bounds_free(none, box);
    EXPECT_EQ(box.x1, geo_rect_empty.x1);
}

}  // namespace
