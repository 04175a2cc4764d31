// Text items: metrics box, hit tests, drawing through boardpaint's table
// (a recording stand-in, and once the built boardpaint.so), the host
// outliner's strokes, and the project record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "fake_outliner.h"
#include "geometry/shape_list.h"
#include "model/gbr_item_text.h"
#include "model/item_shapes.h"
#include "recording_boardpaint.h"

using namespace dova::boardcore;
using dova::test::fake_outliner;
using dova::test::no_outliner;
using dova::test::recording_boardpaint;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// "AB": character width 0.1, spacing 0.02, height 0.15.
text_record ab_record(double x = 1, double y = 1, double angle = 0, const char* text = "AB") {
    // The sizes and extra hold different values, so a test that reads them back can tell two
    // swapped fields apart. The text pointer is stored as given, null included, which the bad
    // input rows rely on.
    text_record r;
    r.height = 0.15;
    r.char_width = 0.1;
    r.gap = 0.02;
    r.size4 = 0.03;
    r.x = x;
    r.y = y;
    r.extra = 7;
    r.angle = angle;
    r.text = text;
    r.style = 0;
    return r;
}

// Calls update_bounds after construction because the hit tests and box checks below read the
// cached box, not the record.
std::shared_ptr<gbr_item_text> made(const text_record& r) {
    auto t = std::make_shared<gbr_item_text>(r);
    t->update_bounds();
    return t;
}

void expect_box(const geo_rect& b, double x1, double y1, double x2, double y2) {
    EXPECT_NEAR(b.x1, x1, 1e-12);
    EXPECT_NEAR(b.y1, y1, 1e-12);
    EXPECT_NEAR(b.x2, x2, 1e-12);
    EXPECT_NEAR(b.y2, y2, 1e-12);
}

// An empty box is inverted on both axes. Comparisons with NaN are false, so a box with a NaN
// corner counts as not empty, and NaN leaking from bad input into the bounds fails the test.
bool is_empty(const geo_rect& b) { return b.x1 > b.x2 && b.y1 > b.y2; }

TEST(GbrItemText, MetricsBoxIsCentredAndTurned) {
    // Two characters of 0.1 and one gap of 0.02 make a width of 0.22. Half of that, 0.11, on
    // either side of x = 1 gives 0.89 to 1.11; half the height, 0.075, gives 0.925 to 1.075.
    expect_box(made(ab_record())->bounds, 0.89, 0.925, 1.11, 1.075);
    // A quarter turn about the centre swaps the half extents: 0.075 now applies to x and 0.11 to
    // y.
    expect_box(made(ab_record(1, 1, 90))->bounds, 0.925, 0.89, 1.075, 1.11);
    expect_box(made(ab_record(1, 1, 360))->bounds, 0.89, 0.925, 1.11, 1.075);
    // get_bounds is the cached box.
    auto t = made(ab_record(1, 1, 90));
    expect_box(t->get_bounds(), 0.925, 0.89, 1.075, 1.11);
}

TEST(GbrItemText, BadInputGivesAnEmptyBoxThatDrawsNothing) {
    struct row {
        const char* name;
        text_record r;
    };
    text_record nan_height = ab_record();
    nan_height.height = nan;
    text_record inf_width = ab_record();
    inf_width.char_width = inf;
    const row rows[] = {
        {"null text", ab_record(1, 1, 0, nullptr)},
        {"empty text", ab_record(1, 1, 0, "")},
        {"height not a number", nan_height},
        {"infinite character width", inf_width},
        {"infinite x", ab_record(inf, 1)},
        {"y not a number", ab_record(1, nan)},
        {"angle not a number", ab_record(1, 1, nan)},
    };
    recording_boardpaint fake;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        auto t = made(r.r);
        EXPECT_TRUE(is_empty(t->bounds));
        EXPECT_FALSE(t->contains_point({1, 1}));
        // The rectangle reaches 1e9 in both directions, so a miss can only come from the box being
        // empty, not from where the text lies.
        EXPECT_FALSE(t->touches_rect({-1e9, -1e9}, {1e9, 1e9}));
        {
            // Both drawing paths have to reject the item: the record handed to the painter and the
            // outliner's strokes. Separate blocks end the first outliner setup before the second
            // begins.
            no_outliner plain;
            t->draw(recording_boardpaint::handle(), 0xff, 0);
        }
        {
            fake_outliner strokes;
            t->draw(recording_boardpaint::handle(), 0xff, 0);
        }
        // Not even a setC is recorded, so the item is rejected before the pen colour is touched.
        EXPECT_TRUE(fake.calls().empty());
        // Checked again because drawing with an outliner can replace the cached box by that of the
        // strokes.
        EXPECT_TRUE(is_empty(t->bounds));
    }
}

TEST(GbrItemText, HitTestsUseTheCachedBox) {
    auto t = made(ab_record());
    // The box is 0.89 to 1.11 by 0.925 to 1.075 and its edges belong to it. The two misses lie
    // just 0.001 outside, so a hit test with a looser margin would fail here.
    struct row {
        const char* name;
        geo_point p;
        bool hit;
    } rows[] = {
        {"inside", {1.0, 1.0}, true},
        {"on the left edge", {0.89, 1.0}, true},
        {"on the top right corner", {1.11, 1.075}, true},
        {"left of the box", {0.889, 1.0}, false},
        {"above the box", {1.0, 1.076}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(t->contains_point(r.p), r.hit);
    }
    EXPECT_TRUE(t->touches_rect({1.11, 1.075}, {2, 2})) << "corner to corner";
    // Sorted, these corners span x 1 to 2 and y 0 to 1, which overlaps the box. Without sorting,
    // the x range would run from 2 down to 1 and could miss.
    EXPECT_TRUE(t->touches_rect({2, 0}, {1.0, 1.0})) << "corners in any order";
    EXPECT_FALSE(t->touches_rect({1.12, 0}, {2, 2}));
    // The insertion point and the centre of the box coincide at (1, 1) here, so this does not tell
    // which of them is returned.
    const geo_point c = t->ref_point();
    EXPECT_NEAR(c.x, 1.0, 1e-12);
    EXPECT_NEAR(c.y, 1.0, 1e-12);
}

TEST(GbrItemText, MoveRecomputesTheBoxAndClearsTagAndMark) {
    auto t = made(ab_record());
    t->tag = 12;
    t->mark = 3;
    // Unlike rotate below, move refreshes the box itself: 0.89 + 1 = 1.89 and 0.925 - 1 = -0.075.
    t->move({1, -1});
    EXPECT_EQ(t->tag, 0);
    EXPECT_EQ(t->mark, 0);
    expect_box(t->bounds, 1.89, -0.075, 2.11, 0.075);

    // Rotation turns the insertion point and adds the angle; the box is
    // left for the caller.
    const geo_rect before = t->bounds;
    // The turn is counterclockwise about the origin, not about the text, so the insertion point
    // goes from (2, 0) to (0, 2).
    t->rotate(90);
    EXPECT_NEAR(t->pos.x, 0.0, 1e-12);
    EXPECT_NEAR(t->pos.y, 2.0, 1e-12);
    EXPECT_DOUBLE_EQ(t->angle, 90);
    // A byte comparison shows even a recomputation that differs by rounding. Code that hit tests
    // after rotate has to call update_bounds first, or it tests the old place.
    EXPECT_EQ(std::memcmp(&before, &t->bounds, sizeof before), 0);
}

TEST(GbrItemText, CloneCopiesEveryValueWithTagZeroAndBounds) {
    std::string bytes = "A\nB";
    bytes.push_back('\0');
    bytes += "\xb0\xa1";  // a code page 936 character after an inner NUL
    // The text is passed as a separate std::string because the record's C string would end at the
    // inner NUL and lose the last two bytes.
    gbr_item_text source(ab_record(1, 1, 30), bytes);
    source.tag = 5;
    source.mark = 2;
    source.style = 1;
    const auto copy = std::static_pointer_cast<gbr_item_text>(source.clone());
    EXPECT_EQ(copy->text, bytes);
    EXPECT_EQ(copy->tag, 0);
    EXPECT_EQ(copy->mark, 0);
    EXPECT_EQ(copy->polarity, polarity_dark);
    EXPECT_EQ(copy->style, 1);
    EXPECT_EQ(copy->int_value, 7);
    EXPECT_DOUBLE_EQ(copy->spacing2, 0.03);
    EXPECT_DOUBLE_EQ(copy->angle, 30);
    // update_bounds is not called on the source or the copy in this test, so a clone can be hit
    // tested as it is returned.
    EXPECT_FALSE(is_empty(copy->bounds));
    EXPECT_EQ(copy->kind(), item_kind_text);
    // The key grows with the number of bytes, not characters: three for "A\nB", one NUL and two
    // for the double-byte character make 6, so the key is 5056.
    EXPECT_DOUBLE_EQ(copy->sort_key(), 5050.0 + static_cast<double>(bytes.size()));
}

TEST(GbrItemText, PointCandidatesAreTheInsertionPoint) {
    auto t = made(ab_record());
    geo_point out{};
    // From (4, 5) to (1, 1) the differences are 3 and 4, so the distance is 5. nearest_point
    // overwrites d even though 5 is larger than the 0.001 passed in; a caller looking for the
    // nearest of several items has to compare for itself.
    double d = 0.001;  // nearer than the insertion point, still answered
    EXPECT_TRUE(t->nearest_point({4, 5}, out, d));
    EXPECT_DOUBLE_EQ(d, 5.0);
    EXPECT_DOUBLE_EQ(out.x, 1.0);
    double best = 99;
    // The radius is exclusive: a distance of 5 is refused at 5.0 and accepted at 5.1. On refusal
    // best keeps its 99, so one variable can be carried across several items.
    EXPECT_FALSE(t->nearest_snap_point({4, 5}, out, best, 5.0)) << "not below the radius";
    EXPECT_EQ(best, 99);
    EXPECT_TRUE(t->nearest_snap_point2({4, 5}, out, best, 5.1));
    EXPECT_DOUBLE_EQ(best, 5.0);
}

TEST(GbrItemText, WithoutOutlinerBoardpaintDrawsTheRecord) {
    no_outliner plain;
    recording_boardpaint fake;
    auto t = made(ab_record(1, 2, 45));
    t->draw_text_part(recording_boardpaint::handle(), 0x00ff00, 0x0000ff);
    // Exactly two calls: the colour, taken from the first colour argument, and then the record.
    // The order matters because the painter draws with the colour set last.
    ASSERT_EQ(fake.calls().size(), 2u);
    EXPECT_EQ(fake.calls()[0].entry, "setC");
    EXPECT_EQ(fake.calls()[0].value, 0x00ff00);
    const dova::test::recorded_call& c = fake.calls()[1];
    EXPECT_EQ(c.entry, "drawObjText");
    EXPECT_EQ(c.text, "AB");
    EXPECT_DOUBLE_EQ(c.text_rec.height, 0.15);
    EXPECT_DOUBLE_EQ(c.text_rec.char_width, 0.1);
    EXPECT_DOUBLE_EQ(c.text_rec.gap, 0.02);
    EXPECT_DOUBLE_EQ(c.text_rec.size4, 0.03);
    EXPECT_DOUBLE_EQ(c.text_rec.x, 1);
    EXPECT_DOUBLE_EQ(c.text_rec.y, 2);
    EXPECT_EQ(c.text_rec.extra, 7);
    EXPECT_DOUBLE_EQ(c.text_rec.angle, 45);
    // The cached box stays the metrics box.
    const geo_rect metrics = made(ab_record(1, 2, 45))->bounds;
    expect_box(t->bounds, metrics.x1, metrics.y1, metrics.x2, metrics.y2);
    // Other parts draw nothing of a text.
    fake.calls().clear();
    t->draw_flash_part(recording_boardpaint::handle(), 1, 1);
    t->draw_label(recording_boardpaint::handle(), 0, 1);
    t->draw_marker(recording_boardpaint::handle(), 0, 0);
    t->draw_outline_polygon(recording_boardpaint::handle(), 1);
    t->draw_moved(recording_boardpaint::handle(), 1, 1, 90, {1, 1});
    std::vector<ints_item> records;
    t->collect_draw_shapes(records);
    EXPECT_TRUE(fake.calls().empty());
    EXPECT_TRUE(records.empty());
}

TEST(GbrItemText, OutlinerReceivesTheLines) {
    // A carriage return and a line feed each end a line, so the pair leaves an empty line between
    // "A" and "B". What follows the last break becomes a line only if it is not empty: "A\n\n"
    // gives "A" and "" but no third line.
    struct row {
        const char* name;
        const char* text;
        std::vector<std::string> lines;
    } rows[] = {
        {"line feed", "A\nB", {"A", "B"}},
        {"carriage return, line feed", "A\r\nB", {"A", "", "B"}},
        {"closing line feed", "A\n", {"A"}},
        {"doubled closing line feed", "A\n\n", {"A", ""}},
        {"a break first stays in the first line", "\nA", {"\nA"}},
    };
    recording_boardpaint fake;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        fake_outliner outliner;
        made(ab_record(0, 0, 0, r.text))->draw(recording_boardpaint::handle(), 1, 0);
        ASSERT_EQ(fake_outliner::calls().size(), 1u);
        EXPECT_EQ(fake_outliner::calls()[0].lines, r.lines);
        // The outliner is asked for 1.25 times the record's height: 0.15 * 1.25 = 0.1875, the same
        // amount by which the strokes below are raised.
        EXPECT_DOUBLE_EQ(fake_outliner::calls()[0].size, 0.15 * 1.25);
    }
}

// The fake's stroke (0, 0)-(1, 0) raised by 0.1875 and placed by the
// first polyline (0, 0)-(2, 1): at the insertion point its lower-left
// corner, centred (style 1) its centre.
TEST(GbrItemText, OutlinerStrokesAreCachedTurnedAndFlashedAtThePosition) {
    // In the corner rows the raise of 0.1875 remains. In the centred rows it drops out, and
    // subtracting the polyline's centre (1, 0.5) turns (0, 0)-(1, 0) into (-1, -0.5)-(0, -0.5). A
    // turn by 90 degrees then maps (x, y) to (-y, x), so (-1, -0.5) becomes (0.5, -1).
    struct row {
        const char* name;
        int32_t style;
        double angle;
        geo_point a, b;  // the stroke's ends relative to the insertion point
    } rows[] = {
        {"corner", 0, 0, {0, 0.1875}, {1, 0.1875}},
        {"corner turned", 0, 90, {-0.1875, 0}, {-0.1875, 1}},
        {"centred", 1, 0, {-1, -0.5}, {0, -0.5}},
        {"centred turned", 1, 90, {0.5, -1}, {0.5, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        recording_boardpaint fake;
        fake_outliner outliner;
        text_record rec = ab_record(3, 4, r.angle);
        rec.style = r.style;
        auto t = made(rec);
        t->draw(recording_boardpaint::handle(), 0x123456, 0);
        t->draw(recording_boardpaint::handle(), 0x123456, 0);
        EXPECT_EQ(fake_outliner::calls().size(), 1u) << "the strokes are made once";
        const auto flashes = fake.flashes();
        ASSERT_EQ(flashes.size(), 2u);
        const auto& f = flashes[0];
        EXPECT_EQ(f.entry, "drawObjFlash");
        EXPECT_EQ(f.shape_type, SHAPE_POLYLINE);
        // The points stay relative to the insertion point and the flash position carries (3, 4).
        // Adding the position to the points as well would place the text twice as far out.
        EXPECT_DOUBLE_EQ(f.position.x, 3);
        EXPECT_DOUBLE_EQ(f.position.y, 4);
        ASSERT_EQ(f.points.size(), 2u);
        EXPECT_NEAR(f.points[0].x, r.a.x, 1e-12);
        EXPECT_NEAR(f.points[0].y, r.a.y, 1e-12);
        EXPECT_NEAR(f.points[1].x, r.b.x, 1e-12);
        EXPECT_NEAR(f.points[1].y, r.b.y, 1e-12);
        // The box is that of the strokes as drawn.
        expect_box(t->bounds, 3 + std::min(r.a.x, r.b.x), 4 + std::min(r.a.y, r.b.y), 3 + std::max(r.a.x, r.b.x),
                   4 + std::max(r.a.y, r.b.y));
    }
}

TEST(TextStrokes, TurnMirrorAndPlacement) {
    fake_outliner outliner;
    // Unlike the item's strokes, these points are absolute. The turn is about the raised corner
    // (5, 5.1875), not (5, 5), so the first end stays and the second goes from (6, 5.1875) to (5,
    // 6.1875). Mirroring reflects x about 5: the centred stroke from 4 to 5 becomes 6 to 5, with
    // the order of its ends kept.
    struct row {
        const char* name;
        double angle;
        bool centre, mirror;
        geo_point a, b;
    } rows[] = {
        {"kept offset from the origin", 0, false, false, {5, 5.1875}, {6, 5.1875}},
        {"turned about the corner", 90, false, false, {5, 5.1875}, {5, 6.1875}},
        {"mirrored about the corner", 0, false, true, {5, 5.1875}, {4, 5.1875}},
        {"centred and mirrored", 0, true, true, {6, 4.5}, {5, 4.5}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        geo_rect box{};
        stroke_list strokes;
        text_to_strokes(box, "X", {5, 5}, r.angle, 0.15, r.centre, strokes, r.mirror);
        ASSERT_EQ(strokes.size(), 1u);
        ASSERT_EQ(strokes[0].size(), 2u);
        EXPECT_NEAR(strokes[0][0].x, r.a.x, 1e-12);
        EXPECT_NEAR(strokes[0][0].y, r.a.y, 1e-12);
        EXPECT_NEAR(strokes[0][1].x, r.b.x, 1e-12);
        EXPECT_NEAR(strokes[0][1].y, r.b.y, 1e-12);
        expect_box(box, std::min(r.a.x, r.b.x), std::min(r.a.y, r.b.y), std::max(r.a.x, r.b.x),
                   std::max(r.a.y, r.b.y));
    }
    // The box starts with known values because an empty text must leave it as it was; a caller
    // cannot take it as the extent of the text in that case.
    geo_rect kept{1, 2, 3, 4};
    stroke_list none;
    text_to_strokes(kept, "", {0, 0}, 0, 1, false, none, false);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(kept.x2, 3) << "an empty text leaves the box";
}

TEST(TextStrokes, DrawnInPlaceAsZeroWidthLines) {
    fake_outliner outliner;
    recording_boardpaint fake;
    geo_rect box{};
    draw_text_strokes(recording_boardpaint::handle(), box, "X", {5, 5}, 0.15);
    // One call in total means that no setC is sent, so the caller has to set the colour
    // beforehand.
    ASSERT_EQ(fake.calls().size(), 1u);
    const auto& c = fake.calls()[0];
    EXPECT_EQ(c.entry, "drawObjLine");
    ASSERT_EQ(c.points.size(), 2u);
    // This overload centres the text: 5 - 1 = 4 and 5 - 0.5 = 4.5. The single level stroke gives a
    // box without height.
    EXPECT_NEAR(c.points[0].x, 4, 1e-12);
    EXPECT_NEAR(c.points[0].y, 4.5, 1e-12);
    expect_box(box, 4, 4.5, 5, 4.5);
}

std::string written(const gbr_item& item) {
    std::ostringstream out;
    EXPECT_TRUE(item.write(out));
    return out.str();
}

// Copies the bytes because offsets such as 13 and 21 are not aligned for a double. There is no
// range check, so callers assert the record's size before reading fields.
template <class T> T field(const std::string& bytes, size_t offset) {
    T v{};
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

TEST(GbrItemText, ProjectRecordKeepsTheTextWhole) {
    auto t = made(ab_record(1, 2, 30));
    t->tag = 9;
    const std::string r = written(*t);
    // The header takes 13 bytes, six doubles bring it to 61, extra to 65, the angle to 73, the
    // style to 77 and the text length to 81. Two bytes of text end the record at 83, without a
    // closing NUL.
    ASSERT_EQ(r.size(), 83u);
    EXPECT_EQ(field<int32_t>(r, 0), 0);
    EXPECT_EQ(field<int32_t>(r, 4), 9);
    EXPECT_EQ(field<uint8_t>(r, 8), 1);
    EXPECT_EQ(r.substr(9, 4), "text");
    EXPECT_DOUBLE_EQ(field<double>(r, 13), 0.15);
    EXPECT_DOUBLE_EQ(field<double>(r, 21), 0.1);
    EXPECT_DOUBLE_EQ(field<double>(r, 29), 0.02);
    EXPECT_DOUBLE_EQ(field<double>(r, 37), 0.03);
    EXPECT_DOUBLE_EQ(field<double>(r, 45), 1);
    EXPECT_DOUBLE_EQ(field<double>(r, 53), 2);
    EXPECT_EQ(field<int32_t>(r, 61), 7);
    EXPECT_DOUBLE_EQ(field<double>(r, 65), 30);
    EXPECT_EQ(field<int32_t>(r, 73), 0);
    EXPECT_EQ(field<int32_t>(r, 77), 2);
    EXPECT_EQ(r.substr(81), "AB");

    // 300 bytes of code page 936 text, high bytes included.
    std::string long_text;
    for (int i = 0; i < 150; ++i) long_text += "\xd6\xd0";
    const std::string l = written(*made(ab_record(0, 0, 0, long_text.c_str())));
    ASSERT_EQ(l.size(), 381u);
    // A length of 300 does not fit in one byte, so this also shows that the full 32-bit count is
    // written.
    EXPECT_EQ(field<int32_t>(l, 77), 300);
    EXPECT_EQ(l.substr(81), long_text);
}

TEST(GbrItemText, FailedWriteIsReported) {
    auto t = made(ab_record());
    std::ostringstream failed;
    // With badbit set beforehand, stream output does nothing, so write can only learn of the
    // failure from the stream's state.
    failed.setstate(std::ios::badbit);
    EXPECT_FALSE(t->write(failed));
    EXPECT_TRUE(failed.str().empty());
}

TEST(ItemsToShapes, TextsGiveOneEmptyEntryWithTheirId) {
    item_list items{made(ab_record()), made(ab_record(2, 2))};
    Tbase_shapeEx shapes;
    items_to_shapes(items, shapes);
    ASSERT_EQ(shapes.size(), 2);
    EXPECT_EQ(shapes.tags(), (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(shapes.at(0).has_payload());
    EXPECT_FALSE(shapes.at(1).has_payload());

    // Plain-pointer lists give the same; the size filter skips the small
    // text but keeps counting it.
    std::vector<gbr_item*> plain{items[0].get(), items[1].get()};
    // The box is overwritten by hand, so update_bounds must not run after this. At 5 by 0.1 it
    // passes the limit of 1.0 although one side is short, while the first text, 0.22 by 0.15, is
    // skipped. The second still gets tag 2, its place in the list.
    items[1]->bounds = {0, 0, 5, 0.1};
    Tbase_shapeEx large;
    large_items_to_shapes(plain, large, 1.0);
    EXPECT_EQ(large.tags(), (std::vector<int32_t>{2}));
    Tbase_shapeEx one;
    item_to_shapes_tagged(-8, *items[0], one);
    EXPECT_EQ(one.tags(), (std::vector<int32_t>{-8}));
}

}  // namespace

namespace {

// Through the built boardpaint.so: a 72-byte record at 90 degrees is drawn
// standing up about its insertion point. The ink box of the same text at 0
// degrees, turned by 90 degrees about that point, holds every inked pixel.
TEST(GbrItemTextDrawing, RecordTextAtNinetyDegreesInTheRealPainter) {
    ASSERT_EQ(bind_boardpaint(), 0);
    no_outliner plain;
    const boardpaint_table& t = boardpaint_entries();
    boardpaint_api::draw_handle o = t.getDrawObj(200, 200);
    ASSERT_NE(o, nullptr);
    // Two inches across 200 pixels make one pixel 0.01 inch, the value used for the margins below.
    t.setLogicRec(o, 0, 0, 2, 2);
    t.setBkColor(o, 0);
    const geo_point at{1.0, 1.0};

    // The inked pixels' extent in inches: min x, min y, max x, max y.
    auto ink = [&](double angle, int& count) {
        t.clearImage(o);
        made(ab_record(at.x, at.y, angle, "R12"))->draw(o, 0x0000ff, 0);
        const raster_canvas* canvas = t.getWinBmp(o);
        // Starting from the empty box lets the first inked pixel set all four sides through min
        // and max; without any ink it stays empty.
        geo_rect box = geo_rect_empty;
        count = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                // The corner pixel stands for the background, which holds because the text starts
                // at the middle of the image and stays clear of that corner.
                if (canvas->row_table[y][x] == canvas->row_table[0][0]) continue;
                double p[2] = {static_cast<double>(x), static_cast<double>(y)};
                t.DPtoLPx(o, p, 1);
                box = {std::min(box.x1, p[0]), std::min(box.y1, p[1]), std::max(box.x2, p[0]),
                       std::max(box.y2, p[1])};
                ++count;
            }
        return box;
    };
    int flat_count = 0, up_count = 0;
    const geo_rect flat = ink(0, flat_count);
    ASSERT_GT(flat_count, 20);
    const double pixel = 2.0 / 200;
    EXPECT_NEAR(flat.x1, at.x, 2 * pixel) << "the ink starts at the insertion point";
    EXPECT_NEAR(flat.y1, at.y, 2 * pixel);
    const double w = flat.x2 - flat.x1, h = flat.y2 - flat.y1;
    ASSERT_GT(w, h) << "three characters lie side by side";

    const geo_rect up = ink(90, up_count);
    std::filesystem::create_directories(DOVA_SCREENSHOTS_DIR);
    t.saveToBmpFile(o, DOVA_SCREENSHOTS_DIR "/text_R12_at_90.bmp");
    ASSERT_GT(up_count, 20);
    const double margin = 2 * pixel;
    // A quarter turn maps an offset (dx, dy) to (-dy, dx), so ink that was w wide and h high now
    // lies from at.x - h to at.x and from at.y to at.y + w. Two pixels of margin, 0.02 inch,
    // absorb the rasterising.
    EXPECT_GE(up.x1, at.x - h - margin);
    EXPECT_LE(up.x2, at.x + margin);
    EXPECT_GE(up.y1, at.y - margin);
    EXPECT_LE(up.y2, at.y + w + margin);
    EXPECT_GT(up.y2 - up.y1, up.x2 - up.x1) << "the text stands up";
    t.DestroyDrawObj(o);
}

}  // namespace
