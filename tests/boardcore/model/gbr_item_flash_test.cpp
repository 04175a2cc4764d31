// Flash items: placement, likeness, hit tests, drawing by mode through a
// recording stand-in of boardpaint's table, labels and the marker view.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "document/work/settings.h"
#include "fake_outliner.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "recording_boardpaint.h"
#include "scoped_setting.h"

using namespace dova::boardcore;
using dova::test::fake_outliner;
using dova::test::no_outliner;
using dova::test::recording_boardpaint;
using dova::test::scoped_setting;

namespace {

// A flash without an aperture gets number 0. The aperture is a plain pointer, so the table it came
// from must outlive its use here, and the tests therefore declare the table first. The bounds are
// worked out before the flash is handed to a test.
std::shared_ptr<gbr_item_flash> flash(gbr_dcode* d, geo_point at, double angle = 0, uint8_t polarity = 1) {
    auto f = std::make_shared<gbr_item_flash>(polarity, d, d ? d->number() : 0, at, angle);
    f->update_bounds();
    return f;
}

// A 0.1 x 0.02 rectangle centred at (0.1, 0.05): no symmetry about either axis.
gbr_dcode* asymmetric(gbr_dcode_table& table) {
    // The aperture is built between start and commit. commit returns the number under which the
    // table then finds it.
    table.start(40, "asym");
    table.add_rect(1, 0.1, 0.05, 0.1, 0.02);
    return table.apertures().find(table.commit());
}

// The mean of the vertices, which for the four corners of a rectangle is its centre. The division
// is inside the loop, so an empty list gives the origin instead of dividing by zero.
geo_point centre_of(const std::vector<geo_point>& pts) {
    geo_point c{};
    for (const geo_point& p : pts) c = {c.x + p.x / static_cast<double>(pts.size()), c.y + p.y / static_cast<double>(pts.size())};
    return c;
}

TEST(GbrItemFlash, RotationTurnsThePositionAndAddsTheAngle) {
    gbr_dcode_table table;
    auto f = flash(table.find_or_make_rect(0.2, 0.1), {1, 2}, 90);
    // The position turns about the origin, not about the flash: (1, 2) by 90 degrees becomes (-2,
    // 1). The aperture angle grows from 90 to 180, and the bounds are refreshed without a separate
    // call.
    f->rotate(90);
    EXPECT_NEAR(f->pos.x, -2, 1e-12);
    EXPECT_NEAR(f->pos.y, 1, 1e-12);
    EXPECT_DOUBLE_EQ(f->angle, 180);
    // Bounds follow: the rectangle at 180 degrees about (-2, 1).
    EXPECT_NEAR(f->bounds.x1, -2.1, 1e-9);
    // At 180 degrees the width lies along x again, so half the height, 0.05, is added to y = 1.
    EXPECT_NEAR(f->bounds.y2, 1.05, 1e-9);
}

TEST(GbrItemFlash, LikenessByPositionAndAngle) {
    gbr_dcode_table table;
    gbr_dcode* d = table.find_or_make_round(0.05);
    auto first = flash(d, {1, 1}, 0);
    auto second = flash(d, {3, 1}, 0);
    auto turned = flash(d, {3, 1}, 45);
    // The offset is what must be added to the first flash's position to reach self: (1, 1) + (2,
    // 0) = (3, 1).
    struct row {
        const char* name;
        const gbr_item& self;
        geo_point offset;
        bool equal;
    } rows[] = {
        {"moved by the offset", *second, {2, 0}, true},
        {"off by 1e-4", *second, {2, 1e-4}, false},
        {"angles are not compared", *turned, {2, 0}, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.self.equals(*first, r.offset), r.equal);
    }
    geo_point offset{};
    // offset_to works out the offset that equals takes as input, and is stricter, because it
    // compares the angles as well.
    EXPECT_TRUE(second->offset_to(*first, offset));
    EXPECT_DOUBLE_EQ(offset.x, 2);
    EXPECT_DOUBLE_EQ(offset.y, 0);
    EXPECT_FALSE(turned->offset_to(*first, offset)) << "offset_to needs equal angles";
    // Another aperture, number or polarity is never alike.
    auto other = flash(table.find_or_make_round(0.06), {3, 1});
    auto clear = flash(d, {3, 1}, 0, 0);
    // The position and offset match here, so only the different aperture can make the answer
    // false. In the next lines it is the polarity.
    EXPECT_FALSE(other->equals(*first, {2, 0}));
    EXPECT_FALSE(clear->equals(*first, {2, 0}));
    EXPECT_FALSE(clear->offset_to(*first, offset));
}

TEST(GbrItemFlash, RotatedPadAnswersHitsAsItLies) {
    gbr_dcode_table table;
    // A long thin pad turned by 45 degrees at (1, 1): it runs along y = x.
    auto f = flash(table.find_or_make_rect(1.0, 0.1), {1, 1}, 45);
    // The segment passes through the centre (1, 1) at right angles to the pad.
    EXPECT_TRUE(f->crosses_segment({0.7, 1.3}, {1.3, 0.7})) << "across the pad";
    // Both ends lie within or near the pad's bounding box but on one side of the pad itself, so a
    // test against the box alone would not be enough.
    EXPECT_FALSE(f->crosses_segment({1.3, 1.0}, {1.6, 0.7})) << "beside the pad";
    // About 0.42 along the pad from its centre, within the half length 0.5. The next point is
    // about 0.21 to the side, far beyond the half width 0.05.
    EXPECT_TRUE(f->contains_point({1.3, 1.3}));
    EXPECT_FALSE(f->contains_point({1.3, 1.0}));
    // Snapping finds the turned corner, not the unturned one.
    geo_point out{};
    // Starts far above the distances in play, so the first candidate can replace it.
    double best = 1e9;
    // The local corner (0.5, 0.05) turned by 45 degrees and moved by (1, 1), roughly (1.318,
    // 1.389). Unturned it would be at (1.5, 1.05).
    const geo_point corner{1 + 0.5 * M_SQRT1_2 - 0.05 * M_SQRT1_2, 1 + 0.5 * M_SQRT1_2 + 0.05 * M_SQRT1_2};
    // The query is 0.001 off the corner, so an exact result shows that the point was snapped and
    // not simply handed back.
    f->nearest_snap_point({corner.x + 0.001, corner.y}, out, best, 0.1);
    EXPECT_NEAR(out.x, corner.x, 1e-9);
    EXPECT_NEAR(out.y, corner.y, 1e-9);
}

TEST(GbrItemFlash, WithoutApertureOnlyTheLabelCounts) {
    auto f = flash(nullptr, {1, 1});
    f->set_label("U1");
    f->update_bounds();
    // The label alone does not make the flash hittable outside the inspection view, not even at
    // its own position.
    EXPECT_FALSE(f->contains_point({1, 1}));
    EXPECT_FALSE(f->touches_rect({0, 0}, {2, 2}));
    EXPECT_EQ(f->area(), 0.0);
    std::vector<geo_point> info;
    f->append_outline(info, 7);
    // The first pair is the flash's position, and the last two carry in y the 7 passed to
    // append_outline.
    const std::vector<std::pair<double, double>> want = {{1, 1}, {0, 0}, {0, 0}, {10, 10}, {0, 7}, {0, 7}};
    ASSERT_EQ(info.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(info[i].x, want[i].first) << i;
        EXPECT_EQ(info[i].y, want[i].second) << i;
    }
    // The inspection view finds labelled flashes by a small box.
    scoped_setting inspection(app_mode, app_mode_inspection);
    // The bounds depend on the application mode, so they are worked out again after the switch and
    // before the hit tests.
    f->update_bounds();
    EXPECT_TRUE(f->contains_point({1.019, 1.005}));
    // An offset of 0.02 in x is already outside, while 0.019 above still hits.
    EXPECT_FALSE(f->contains_point({1.02, 1}));
}

TEST(GbrItemFlashDrawing, ColourAndShapesByMode) {
    gbr_dcode_table table;
    gbr_dcode* d = table.find_or_make_round(0.05);
    // A dark flash takes the given colour. A clear one is drawn with 0 in filled mode, but with
    // the given colour in outline mode so that it can be seen. In the inspection view a non-zero
    // group overrides this: 255 for dark and 0 for clear, whatever the draw mode.
    struct row {
        const char* name;
        int32_t app_mode, draw_mode, tag, group;
        uint8_t polarity;
        int64_t colour;  // of the aperture
    } rows[] = {
        {"dark filled", app_mode_main, DRAW_FILLED, 0, 0, 1, 0x123456},
        {"clear filled erases", app_mode_main, DRAW_FILLED, 0, 0, 0, 0},
        {"clear outlined shows", app_mode_main, DRAW_OUTLINE, 0, 0, 0, 0x123456},
        {"inspection group, dark", app_mode_inspection, DRAW_FILLED, 0, 4, 1, 255},
        {"inspection group, clear", app_mode_inspection, DRAW_OUTLINE, 0, 4, 0, 0},
        {"inspection without group", app_mode_inspection, DRAW_FILLED, 0, 0, 1, 0x123456},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        scoped_setting mode(app_mode, r.app_mode);
        scoped_setting draw(current_draw_mode, r.draw_mode);
        recording_boardpaint fake;
        // The program's current draw mode and the painter's own mode are separate values, so both
        // are set to the same one.
        fake.set_mode(r.draw_mode);
        auto f = flash(d, {1, 1}, 0, r.polarity);
        f->group_value = r.group;
        f->draw(recording_boardpaint::handle(), 0x123456, 0x654321);
        ASSERT_FALSE(fake.calls().empty());
        // The colour has to be set before the flash, or the pad would come out in whatever colour
        // was used last.
        EXPECT_EQ(fake.calls()[0].entry, "setC");
        EXPECT_EQ(fake.calls()[0].value, r.colour);
        ASSERT_EQ(fake.flashes().size(), 1u);
        EXPECT_EQ(fake.flashes()[0].shape_type, SHAPE_CIRCLE);
    }
}

TEST(GbrItemFlashDrawing, SpecialFlashOfTheMainProgramDrawsOnlyItsOutlinePath) {
    // A triangle: rectangles have no outline path.
    gbr_dcode_table table;
    table.start(60, "tri");
    const geo_point triangle[3] = {{0, 0}, {0.3, 0}, {0, 0.2}};
    shape_value poly;
    poly.set_polygon(triangle, 3);
    table.add_primitive(D_CODE_itm(std::move(poly), 1));
    gbr_dcode* d = table.apertures().find(table.commit());
    recording_boardpaint fake;
    scoped_setting mode(app_mode, app_mode_main);
    auto f = flash(d, {1, 1});
    f->set_label("kept quiet");
    // Together with the main application mode, this tag selects the path-only drawing.
    f->tag = -3;
    // With an outliner in place an attempt to draw the label would be recorded, so the empty call
    // list below has meaning.
    fake_outliner outliner;
    f->draw(recording_boardpaint::handle(), 0xabcdef, 0x111111);
    const auto flashes = fake.flashes();
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0].entry, "drawObjFlash_angleFirst");
    EXPECT_EQ(flashes[0].shape_type, SHAPE_POLYGON);
    EXPECT_TRUE(fake_outliner::calls().empty()) << "no label";
    bool centre_line = false;
    // The path is drawn in centreline mode, which shows as a mode change among the recorded calls.
    for (const auto& c : fake.calls()) centre_line = centre_line || (c.entry == "setDrawMode" && c.value == DRAW_CENTRELINE);
    EXPECT_TRUE(centre_line);
    // Another tag, or another application mode, draws the pad itself.
    f->tag = 0;
    fake.calls().clear();
    f->draw(recording_boardpaint::handle(), 0xabcdef, 0x111111);
    // Only the first flash is examined, since the label is no longer held back and may add flashes
    // after the pad. With angle 0 the entry without an angle is used.
    EXPECT_EQ(fake.flashes()[0].entry, "drawObjFlash");
    EXPECT_EQ(fake.flashes()[0].shape_type, SHAPE_POLYGON);
}

TEST(GbrItemFlashDrawing, ContourFlashIsTurnedThenMirrored) {
    gbr_dcode_table table;
    recording_boardpaint fake;
    // Constructed directly because the helper does not pass the last argument, which makes this a
    // contour flash.
    auto f = std::make_shared<gbr_item_flash>(1, asymmetric(table), 40, geo_point{2, 3}, 90.0, 1);
    f->update_bounds();
    f->draw(recording_boardpaint::handle(), 1, 1);
    const auto flashes = fake.flashes();
    ASSERT_EQ(flashes.size(), 1u);
    // The turn and the mirroring are already in the polygon's points, so the entry without an
    // angle is used. The position is handed over separately, and the points stay relative to it.
    EXPECT_EQ(flashes[0].entry, "drawObjFlash");
    EXPECT_DOUBLE_EQ(flashes[0].position.x, 2);
    // The aperture holds a rectangle, but the transformed shape reaches the painter as a polygon.
    ASSERT_EQ(flashes[0].shape_type, SHAPE_POLYGON);
    // (0.1, 0.05) turned by 90 is (-0.05, 0.1), mirrored (0.05, 0.1);
    // mirrored first it would land at (-0.05, -0.1).
    const geo_point c = centre_of(flashes[0].points);
    EXPECT_NEAR(c.x, 0.05, 1e-9);
    EXPECT_NEAR(c.y, 0.1, 1e-9);
}

TEST(GbrItemFlashLabel, AttributeLabelsAreNeverDrawn) {
    gbr_dcode_table table;
    gbr_dcode* d = table.find_or_make_round(0.05);
    fake_outliner outliner;
    // The marker text counts at the start of a label as well as after other text.
    for (const char* label : {"dflg:D", "R5 dflg:D=x"}) {
        SCOPED_TRACE(label);
        recording_boardpaint fake;
        auto f = flash(d, {1, 1});
        f->set_label(label);
        // Taken after the label is set and before drawing, because drawing a normal label would
        // widen the bounds.
        const geo_rect before = f->bounds;
        f->draw(recording_boardpaint::handle(), 1, 2);
        std::vector<ints_item> records;
        f->collect_draw_shapes(records);
        EXPECT_EQ(fake.flashes().size(), 1u) << "the pad only";
        // The batched path must leave the label out too, so only the pad's record is collected.
        EXPECT_EQ(records.size(), 1u);
        EXPECT_TRUE(fake_outliner::calls().empty());
        EXPECT_EQ(f->bounds.x1, before.x1);
        EXPECT_EQ(f->bounds.x2, before.x2);
    }
}

TEST(GbrItemFlashLabel, StrokesFollowTheLabelSize) {
    gbr_dcode_table table;
    scoped_setting size(flash_label_size, flash_label_size_default);
    fake_outliner outliner;
    recording_boardpaint fake;
    auto f = flash(table.find_or_make_round(0.05), {1, 1});
    f->set_label("R1");
    f->draw(recording_boardpaint::handle(), 1, 0x00ff00);
    f->draw(recording_boardpaint::handle(), 1, 0x00ff00);
    // The second draw reuses the strokes of the first. The outliner is asked for 1.25 times the
    // label size setting.
    ASSERT_EQ(fake_outliner::calls().size(), 1u) << "made once";
    EXPECT_DOUBLE_EQ(fake_outliner::calls()[0].size, flash_label_size_default * 1.25);
    // The label's stroke is flashed at the position in the label colour.
    const auto flashes = fake.flashes();
    // Two draws with two flashes each, the pad first and then the label stroke, so index 1 is the
    // label of the first draw.
    ASSERT_EQ(flashes.size(), 4u);
    EXPECT_EQ(flashes[1].shape_type, SHAPE_POLYLINE);
    EXPECT_DOUBLE_EQ(flashes[1].position.x, 1);
    // The label joins the pad's box; the pad stays hit.
    EXPECT_TRUE(f->contains_point({1.02, 1}));
    // No update_bounds call is made here: drawing the label has itself extended the box, from x =
    // 1 down to 0.
    EXPECT_NEAR(f->bounds.x1, 0.0, 1e-12) << "the fake's centred stroke reaches 1 to the left";

    // Changing the size setting makes the kept strokes stale, so the next draw asks the outliner
    // again.
    flash_label_size.store(1.0 * 0.03937007874015748);
    f->draw(recording_boardpaint::handle(), 1, 0x00ff00);
    ASSERT_EQ(fake_outliner::calls().size(), 2u);
    EXPECT_DOUBLE_EQ(fake_outliner::calls()[1].size, 0.03937007874015748 * 1.25);
    // A new label is rendered anew too.
    f->set_label("R2");
    f->draw(recording_boardpaint::handle(), 1, 0x00ff00);
    ASSERT_EQ(fake_outliner::calls().size(), 3u);
    EXPECT_EQ(fake_outliner::calls()[2].lines, std::vector<std::string>{"R2"});
    // Batched: the pad's record, then the label stroke with its position.
    std::vector<ints_item> records;
    f->collect_draw_shapes(records);
    // The same order as in direct drawing: the pad first, then the label.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].positioned, 1);
    EXPECT_EQ(records[1].shape->type, SHAPE_POLYLINE);
}

TEST(GbrItemFlashLabel, WithoutOutlinerLabelsDrawNothing) {
    gbr_dcode_table table;
    no_outliner plain;
    recording_boardpaint fake;
    auto f = flash(table.find_or_make_round(0.05), {1, 1});
    f->set_label("R1");
    f->draw(recording_boardpaint::handle(), 1, 2);
    // Only the pad is flashed. A missing outliner costs the label but must not stop the drawing.
    EXPECT_EQ(fake.flashes().size(), 1u);
}

TEST(GbrItemFlashLabel, LongLabelKeptWholeAndCutInTheMarkerView) {
    gbr_dcode_table table;
    recording_boardpaint fake;
    auto f = flash(table.find_or_make_round(0.05), {1, 1}, 30);
    // Longer than the marker view can show, so that storing and showing can be told apart.
    const std::string label(300, 'L');
    f->set_label(label);
    EXPECT_EQ(f->clone()->kind(), item_kind_flash);
    EXPECT_EQ(std::static_pointer_cast<gbr_item_flash>(f->clone())->label(), label);
    f->draw_marker(recording_boardpaint::handle(), 0, 0);
    // The label is the last thing the marker draws. This reference points into the recorded calls,
    // so it must not be used after they are cleared further down.
    const auto& c = fake.calls().back();
    ASSERT_EQ(c.entry, "text_01_angleFirst");
    // The text is cut to 127 characters for the painter only. The stored label keeps its 300, as
    // checked below.
    EXPECT_EQ(c.text, std::string(127, 'L'));
    EXPECT_DOUBLE_EQ(c.angle, 30);
    EXPECT_DOUBLE_EQ(c.text_rec.char_width, 128 * 0.05);
    EXPECT_EQ(f->label().size(), 300u);
    // Styles 2 and 3 write the label unturned, even an empty one.
    f->set_label("");
    // The marker style sits in the bits from 16 upwards, so this selects style 3.
    f->xy_flags = 3 << 16;
    fake.calls().clear();
    f->draw_marker(recording_boardpaint::handle(), 0, 0);
    ASSERT_EQ(fake.calls().back().entry, "text_01_angleFirst");
    // The flash is still turned by 30 degrees, so the zero comes from the style.
    EXPECT_DOUBLE_EQ(fake.calls().back().angle, 0);
}

TEST(GbrItemFlashLabel, HostReceivesTheLabelBox) {
    // The callback lambda captures nothing, so it can only write to a static variable. Being
    // static, the vector outlives the test body and is emptied before use.
    static std::vector<double> got;
    got.clear();
    scoped_setting receiver(flash_label_callback, [](double x1, double y1, double x2, double y2, const char* text,
                                                     double angle) { got = {x1, y1, x2, y2, double(text[0]), angle}; });
    scoped_setting size(flash_label_size, 0.02);
    // No aperture is needed, since the box follows from the position, the label and the size
    // setting.
    auto f = flash(nullptr, {1, 1}, 15);
    f->set_label("ABC");
    f->emit_label();
    ASSERT_EQ(got.size(), 6u);
    // Three letters at 0.02 make a width of 0.06, centred on x = 1: 0.97 to 1.03. The height is
    // 0.031, centred on y = 1.
    EXPECT_NEAR(got[0], 0.97, 1e-12);
    EXPECT_NEAR(got[1], 1 - 0.0155, 1e-12);
    EXPECT_NEAR(got[2], 1.03, 1e-12);
    EXPECT_NEAR(got[3], 1 + 0.0155, 1e-12);
    EXPECT_EQ(got[4], 'A');
    // The angle is passed on its own, and the box stays unturned, so the receiver has to apply it.
    EXPECT_EQ(got[5], 15);
    // Emptied so that a still empty vector proves the callback was not called for the attribute
    // label.
    got.clear();
    f->set_label("x dflg:D");
    f->emit_label();
    EXPECT_TRUE(got.empty());
}

TEST(GbrItemFlash, DisplayShapesOfTheAperture) {
    gbr_dcode_table table;
    table.start(50, "two");
    table.add_circle(1, 0, 0, 0.1);
    table.add_rect(1, 0.2, 0, 0.1, 0.1);
    auto f = flash(table.apertures().find(table.commit()), {0, 0});
    const geo_point* first = nullptr;
    const geo_point* second = nullptr;
    int32_t n1 = 0, n2 = 0;
    flash_display_shapes(*f, first, n1, second, n2);
    ASSERT_NE(first, nullptr);
    // A count of -1 marks a circle: the first point then holds the diameter in x, and the second
    // is the centre.
    EXPECT_EQ(n1, -1);
    EXPECT_DOUBLE_EQ(first[0].x, 0.1);
    EXPECT_DOUBLE_EQ(first[1].x, 0);
    ASSERT_NE(second, nullptr);
    // The rectangle comes as a list of corner points, so here the count is a real number of
    // points.
    EXPECT_GE(n2, 4);
    // A recognisable start value: without an aperture the shape pointer is set to null, but the
    // counts are left as they were. Callers must therefore test the pointer, not the count.
    int32_t kept = 9;
    flash_display_shapes(*flash(nullptr, {0, 0}), first, kept, second, kept);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(kept, 9);
}

}  // namespace
