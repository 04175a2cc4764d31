/*
 * Builds small apertures from dark and clear primitives and checks what is derived from them: the
 * outline, the pad data, turned copies, hit tests and drawing. The helpers collect primitives in a
 * vector, and setting them on an aperture makes its outline, which the tests then read back or
 * draw. Order within the list matters, because a later primitive overrides an earlier one where
 * they overlap. Drawing is checked mostly through a recording painter, which keeps the calls and
 * shape pointers, and once through the real painter by reading pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "model/gbr_dcode.h"
#include "recording_boardpaint.h"

using namespace dova::boardcore;

namespace {

// The last size is a diameter, not a radius. The exposure is 1 for a dark primitive and 0 for a
// clear one, which cuts into what comes before it in the list.
D_CODE_itm circle(double x, double y, double d, uint8_t dark = 1) {
    shape_value s;
    s.set_circle({x, y}, d);
    return {std::move(s), dark};
}

// The point is the centre, so a width of 0.2 at x = 0 covers -0.1 to 0.1.
D_CODE_itm rect(double x, double y, double w, double h, uint8_t dark = 1) {
    shape_value s;
    s.set_center_rect({x, y}, w, h);
    return {std::move(s), dark};
}

// The primitives are moved into the aperture's own list type, and set_primitives takes that list
// over. Their order is kept, since it decides which primitive wins at an overlap.
std::unique_ptr<gbr_dcode> aperture(std::vector<D_CODE_itm> prims, int32_t number = 10, const char* name = "x") {
    auto d = std::make_unique<gbr_dcode>(number, name);
    dcode_primitive_list list;
    for (auto& p : prims) list.push_back(std::move(p));
    d->set_primitives(std::move(list));
    return d;
}

// Pushing moved values avoids the copies that a braced vector initialiser would make of its
// elements.
std::vector<D_CODE_itm> one(D_CODE_itm p) {
    std::vector<D_CODE_itm> v;
    v.push_back(std::move(p));
    return v;
}

// The second argument lies on top of the first: a clear b cuts a, while a clear a would leave b
// whole.
std::vector<D_CODE_itm> two(D_CODE_itm a, D_CODE_itm b) {
    std::vector<D_CODE_itm> v;
    v.push_back(std::move(a));
    v.push_back(std::move(b));
    return v;
}

TEST(GbrDcode, OneDarkCircleIsStandard) {
    auto d = aperture(one(circle(0, 0, 0.05)));
    EXPECT_EQ(d->is_standard, 1);
    // For a standard round aperture the pad kind is 0, and both pad sizes equal the diameter.
    EXPECT_EQ(d->pad_kind, 0);
    EXPECT_DOUBLE_EQ(d->pad_width, 0.05);
    EXPECT_DOUBLE_EQ(d->pad_height, 0.05);
    ASSERT_EQ(d->outline().size(), 1);
    EXPECT_EQ(d->outline().at(0).type(), SHAPE_CIRCLE);
}

TEST(GbrDcode, ClearCircleIsCutFromTheOutline) {
    // The clear circle has to come second to cut the rectangle. Its radius is 0.02, so the origin
    // lies in the hole.
    auto d = aperture(two(rect(0, 0, 0.2, 0.1), circle(0, 0, 0.04, 0)));
    EXPECT_EQ(d->is_standard, 0);
    ASSERT_GT(d->outline().size(), 0);
    for (int32_t i = 0; i < d->outline().size(); ++i) {
        // Each outline shape is tested by itself, because the outline must already have the hole
        // cut out rather than rely on a clear piece drawn afterwards.
        EXPECT_FALSE(d->outline().at(i).contains_point({0, 0})) << "outline shape " << i << " covers the hole";
        EXPECT_NE(d->outline().tags()[static_cast<size_t>(i)], -1) << "a clear piece is left";
    }
    EXPECT_FALSE(d->contains_point({0, 0}));
    // This point is within the half sizes 0.1 and 0.05 and about 0.089 from the centre, well
    // outside the hole. The next one lies beyond the right edge at 0.1.
    EXPECT_TRUE(d->contains_point({0.08, 0.04}));
    EXPECT_FALSE(d->contains_point({0.2, 0}));
}

TEST(GbrDcode, OverlappingDarkPrimitivesAreNotUnited) {
    // The centres are 0.03 apart and both radii are 0.05, so the circles overlap, yet the outline
    // keeps them as two shapes.
    auto d = aperture(two(circle(0, 0, 0.1), circle(0.03, 0, 0.1)));
    EXPECT_EQ(d->outline().size(), 2);
}

TEST(GbrDcode, CustomApertureKeepsItsShapesAndNoPadData) {
    Tbase_shapeEx shapes;
    shapes.add_circle({0, 0}, 0.1);
    shapes.add_rect({0.1, 0}, {0.3, 0.1});
    // from_outline empties the list it is given, so a caller that still needs the shapes must copy
    // them first.
    auto d = gbr_dcode::from_outline(1001, shapes);
    EXPECT_EQ(shapes.size(), 0);
    EXPECT_EQ(d->name(), "aoipad");
    EXPECT_EQ(d->number(), 1001);
    ASSERT_EQ(d->outline().size(), 2);
    EXPECT_EQ(d->outline().at(1).type(), SHAPE_RECT);
    EXPECT_EQ(d->primitives().size(), 2u);
    EXPECT_EQ(d->is_standard, 0);
    EXPECT_EQ(d->pad_width, 0.0);
    EXPECT_EQ(d->pad_height, 0.0);
}

TEST(GbrDcode, EqualityIgnoresNameAndNumberNotExposure) {
    auto a = aperture(one(circle(0, 0, 0.05)), 10, "Round");
    // The diameters differ by 1e-6, which still counts as equal; the difference of 0.01 tested
    // below does not.
    auto b = aperture(one(circle(0, 0, 0.050001)), 37, "C");
    auto clear = aperture(one(circle(0, 0, 0.05, 0)), 10, "Round");
    EXPECT_TRUE(a->equals(*b));
    EXPECT_FALSE(a->equals(*clear));
    EXPECT_FALSE(a->equals(*aperture(one(circle(0, 0, 0.06)))));
    // Two apertures without primitives are equal even though their numbers differ.
    EXPECT_TRUE(gbr_dcode(1).equals(gbr_dcode(2)));
    EXPECT_TRUE(a->clone()->equals(*a));
    EXPECT_EQ(a->clone()->name(), "Round");
}

TEST(GbrDcode, RotatedOutlinesAreCachedPerThousandthOfADegree) {
    auto d = aperture(one(rect(0, 0, 0.2, 0.1)));
    std::vector<ints_item> items;
    d->collect_draw_shapes(items, {1, 1}, 30.0);
    // The record holds a pointer to a shape kept by the aperture, not into items, so it stays
    // valid while the vector grows and moves its records.
    const shape_entry* first = items.back().shape;
    d->collect_draw_shapes(items, {1, 1}, 30.0);
    d->collect_draw_shapes(items, {1, 1}, 30.0005);
    // 30.0 and 30.0005 share one entry. 30.002 is two thousandths away and gets its own.
    EXPECT_EQ(d->rotated_cache_size(), 1u);
    d->collect_draw_shapes(items, {1, 1}, 30.002);
    EXPECT_EQ(d->rotated_cache_size(), 2u);
    // A non-finite angle draws the outline unturned and makes no entry.
    d->collect_draw_shapes(items, {1, 1}, INFINITY);
    // The same address, not just an equal shape: the record points straight at the aperture's own
    // outline.
    EXPECT_EQ(items.back().shape, &d->outline().at(0).entry());
    EXPECT_EQ(d->rotated_cache_size(), 2u);
    // Earlier records still point at the first entry.
    EXPECT_EQ(items[0].shape, first);
    EXPECT_EQ(items[1].shape, first);
    EXPECT_EQ(items[0].position.x, 1.0);
    EXPECT_EQ(items[0].positioned, 1);
}

TEST(GbrDcode, ChangedPrimitivesDropTheRotatedOutlines) {
    auto d = aperture(one(rect(0, 0, 0.2, 0.1)));
    std::vector<ints_item> items;
    d->collect_draw_shapes(items, {0, 0}, 30.0);
    ASSERT_EQ(items.size(), 1u);
    // Makes sure the first record is not a circle already, so that the type check after the change
    // means something.
    EXPECT_NE(items[0].shape->type, SHAPE_CIRCLE);
    dcode_primitive_list changed;
    changed.push_back(circle(0, 0, 0.3));
    d->set_primitives(std::move(changed));
    // The old records point at turned shapes of the previous primitives, so they are discarded
    // before new ones are collected.
    items.clear();
    d->collect_draw_shapes(items, {0, 0}, 30.0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].shape->type, SHAPE_CIRCLE);
    // One entry, not two: the outline turned for the rectangle is gone, and only the circle's
    // remains.
    EXPECT_EQ(d->rotated_cache_size(), 1u);
}

TEST(GbrDcode, MirroringTwiceRestoresAndTurnsArcs) {
    auto d = aperture(two(rect(0.1, 0.05, 0.2, 0.1), circle(0.3, -0.1, 0.04, 0)));
    auto original = d->clone();
    d->mirror_x();
    EXPECT_FALSE(d->equals(*original));
    // The rectangle covered x from 0 to 0.2, and mirrored it covers -0.2 to 0, so this point is
    // inside only after mirror_x.
    EXPECT_TRUE(d->contains_point({-0.05, 0.05}));
    d->mirror_x();
    EXPECT_TRUE(d->equals(*original));
    d->mirror_y();
    d->mirror_y();
    EXPECT_TRUE(d->equals(*original));

    struct {
        bool across_y;
        double start, end;
    } const cases[] = {{true, 90, 180}, {false, -90, 0}};
    for (const auto& c : cases) {
        shape_value arc;
        arc.set_arc(0.01, {0.1, 0.1}, 0.2, 0, 90);
        std::vector<D_CODE_itm> prims;
        prims.emplace_back(std::move(arc), 1);
        auto a = aperture(std::move(prims));
        // mirror_x negates x coordinates, which is a reflection across the y axis, hence the name
        // of the flag.
        c.across_y ? a->mirror_x() : a->mirror_y();
        const auto* p = a->primitives()[0].payload_as<shape_arc>();
        ASSERT_NE(p, nullptr);
        EXPECT_DOUBLE_EQ(p->start_angle, c.start);
        EXPECT_DOUBLE_EQ(p->end_angle, c.end);
        EXPECT_DOUBLE_EQ(c.across_y ? p->cx : p->cy, -0.1);
    }
}

TEST(GbrDcode, PlacementApertureIsNotMirrored) {
    auto d = aperture(one(rect(0.1, 0, 0.1, 0.1)), placement_dcode_number);
    // The rectangle covers x from 0.05 to 0.15. Had it been mirrored, it would lie at -0.15 to
    // -0.05 and miss the point tested next.
    d->mirror_x();
    EXPECT_TRUE(d->contains_point({0.1, 0}));
}

TEST(GbrDcode, FilledDrawingUsesTheOutlineOtherModesThePrimitives) {
    dova::test::recording_boardpaint paint;
    auto d = aperture(two(rect(0, 0, 0.2, 0.1), circle(0, 0, 0.04, 0)));
    paint.set_mode(DRAW_FILLED);
    d->draw_at(paint.handle(), {1, 2});
    auto filled = paint.flashes();
    // In filled mode one flash is expected per outline shape. The hole is already cut there, so no
    // clear primitive has to be painted.
    ASSERT_EQ(filled.size(), static_cast<size_t>(d->outline().size()));
    for (size_t i = 0; i < filled.size(); ++i) {
        EXPECT_EQ(filled[i].shape, &d->outline().at(static_cast<int32_t>(i)).entry());
        EXPECT_EQ(filled[i].position.x, 1.0);
        EXPECT_EQ(filled[i].position.y, 2.0);
    }
    // flashes() reads from the recorded calls, so the filled drawing is removed before the next
    // one is counted.
    paint.calls().clear();
    paint.set_mode(DRAW_CENTRELINE);
    d->draw_at_angle(paint.handle(), {1, 2}, 45.0);
    auto lines = paint.flashes();
    // Outside filled mode both primitives are flashed as they are, the clear circle included, and
    // the angle goes to the painter instead of into a turned copy.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].entry, "drawObjFlash_angleFirst");
    EXPECT_EQ(lines[0].shape, &d->primitives()[0].entry());
    EXPECT_EQ(lines[1].shape_type, SHAPE_CIRCLE);
    EXPECT_EQ(lines[1].angle, 45.0);
}

TEST(GbrDcode, MarkerWithoutOutlineRecordRestoresTheMode) {
    dova::test::recording_boardpaint paint;
    paint.set_mode(DRAW_CENTRELINE);
    auto d = aperture(one(circle(0, 0, 0.05)));
    d->draw_marker(paint.handle(), {0, 0});
    // The marker may change the draw mode while it works, but the caller must find its own mode
    // again.
    EXPECT_EQ(paint.mode(), DRAW_CENTRELINE);
    auto flashes = paint.flashes();
    // No outline record was made for this aperture, so the marker consists of the one circle.
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0].shape_type, SHAPE_CIRCLE);
}

// The outline road of the containment test agrees with a walk over the
// primitives, away from every edge.
TEST(GbrDcode, OutlineContainmentAgreesWithThePrimitiveWalk) {
    // The fixed seed lets a failing round be repeated with the same build.
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> pos(-0.5, 0.5), size(0.05, 0.6), unit(0, 1);
    int checked = 0;
    // The loop counts checked points, not rounds, because points near an edge are skipped and do
    // not count.
    for (int round = 0; checked < 10000; ++round) {
        std::vector<D_CODE_itm> prims;
        const int n = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < n; ++i) {
            // The first primitive is dark, since a clear one at the bottom would have nothing to
            // cut.
            const uint8_t dark = i == 0 || unit(rng) < 0.5 ? 1 : 0;
            if (unit(rng) < 0.5)
                prims.push_back(circle(pos(rng), pos(rng), size(rng), dark));
            else
                prims.push_back(rect(pos(rng), pos(rng), size(rng), size(rng), dark));
        }
        auto d = aperture(std::move(prims));
        for (int k = 0; k < 100 && checked < 10000; ++k) {
            // Points range over -1 to 1, while a primitive reaches at most 0.5 + 0.3 = 0.8 from
            // the origin along an axis, so both inside and outside points occur.
            const geo_point p{pos(rng) * 2, pos(rng) * 2};
            bool near_edge = false;
            bool walk = false;
            for (const auto& s : d->primitives()) {
                if (const auto* c = s.payload_as<shape_circle>()) {
                    near_edge = near_edge || std::fabs(std::hypot(p.x - c->cx, p.y - c->cy) - c->diameter / 2) < 1e-6;
                } else if (const auto* r = s.payload_as<shape_center_rect>()) {
                    const double dx = std::fabs(std::fabs(p.x - r->cx) - r->width / 2);
                    const double dy = std::fabs(std::fabs(p.y - r->cy) - r->height / 2);
                    // This also drops points near the extension of a side beyond the rectangle.
                    // That skips a few usable points but lets no doubtful one through.
                    near_edge = near_edge || dx < 1e-6 || dy < 1e-6;
                }
                // The last primitive that contains the point decides. Dark, then clear, then dark
                // over the same point gives true.
                if (s.contains_point(p)) walk = s.exposure != 0;
            }
            if (near_edge) continue;
            ++checked;
            ASSERT_EQ(d->contains_point(p), walk) << "round " << round << " at " << p.x << ", " << p.y;
            const double angle = 360 * unit(rng);
            // q is p turned about the origin by the angle, so asking for q on the turned aperture
            // must give the same answer as p on the unturned one.
            const geo_point q = {p.x * std::cos(angle * M_PI / 180) - p.y * std::sin(angle * M_PI / 180),
                                 p.x * std::sin(angle * M_PI / 180) + p.y * std::cos(angle * M_PI / 180)};
            ASSERT_EQ(d->contains_point_rotated(q, angle), walk) << "round " << round << " angle " << angle;
        }
    }
}

}  // namespace

namespace {

// Through the built boardpaint.so: the clear circle leaves its pixels at the
// background.
TEST(GbrDcodeDrawing, ClearPrimitiveLeavesTheBackgroundInTheRealPainter) {
    // The entries are used directly below, so the library has to be bound first, and the test
    // stops if that fails.
    ASSERT_EQ(bind_boardpaint(), 0);
    const boardpaint_table& t = boardpaint_entries();
    boardpaint_api::draw_handle o = t.getDrawObj(100, 100);
    ASSERT_NE(o, nullptr);
    // One logical unit spans 100 pixels, so a pixel is 0.01 wide and the origin falls at row 50,
    // column 50.
    t.setLogicRec(o, -0.5, -0.5, 1, 1);
    t.setBkColor(o, 0);
    t.clearImage(o);
    t.setC(o, 0x0000ff);
    t.setDrawMode(o, DRAW_FILLED);
    auto d = aperture(two(rect(0, 0, 0.6, 0.4), circle(0, 0, 0.2, 0)));
    d->draw_at(o, {0, 0});
    const raster_canvas* canvas = t.getWinBmp(o);
    ASSERT_NE(canvas, nullptr);
    // Pixel (2, 2) lies near the corner, outside the 0.6 by 0.4 rectangle, and serves as the
    // background sample.
    EXPECT_EQ(canvas->row_table[50][50], canvas->row_table[2][2]) << "the hole is drawn";
    // Column 45 is 0.05 from the centre, within the hole's radius of 0.1.
    EXPECT_EQ(canvas->row_table[50][45], canvas->row_table[2][2]);
    // Column 75 is 0.25 from the centre, past the hole but short of the half width 0.3. Row 35
    // below is 0.15 away, short of the half height 0.2.
    EXPECT_NE(canvas->row_table[50][75], canvas->row_table[2][2]) << "the dark rectangle is missing";
    EXPECT_NE(canvas->row_table[35][50], canvas->row_table[2][2]);
    std::filesystem::create_directories(DOVA_SCREENSHOTS_DIR);
    t.saveToBmpFile(o, DOVA_SCREENSHOTS_DIR "/aperture_with_clear_circle.bmp");
    t.DestroyDrawObj(o);
}

}  // namespace

namespace {

TEST(GbrDcode, AppendKeepsTheFirstPrimitivesMadeDark) {
    auto d = aperture(two(rect(0, 0, 0.2, 0.2), circle(0, 0, 0.1, 0)));
    EXPECT_FALSE(d->contains_point({0, 0}));
    Tbase_shapeEx more;
    more.add_circle({0.5, 0}, 0.1);
    // The number says how many existing primitives to keep. Keeping 1 drops the clear circle, and
    // the new circle follows, which makes two.
    d->append_shapes(more, 1);
    EXPECT_EQ(more.size(), 0);
    ASSERT_EQ(d->primitives().size(), 2u);
    EXPECT_EQ(d->primitives()[0].exposure, 1);
    EXPECT_EQ(d->primitives()[1].type(), SHAPE_CIRCLE);
    EXPECT_TRUE(d->contains_point({0.5, 0}));
    dcode_primitive_list extra;
    extra.push_back(circle(0, 0, 0.05, 0));
    // Keeping 2 retains both, and the small clear circle goes on top and opens a hole at the
    // origin again.
    d->append_primitives(std::move(extra), 2);
    EXPECT_EQ(d->primitives().size(), 3u);
    EXPECT_FALSE(d->contains_point({0, 0}));
    EXPECT_TRUE(d->contains_point({0.08, 0.08}));
}

TEST(GbrDcode, SegmentAndRectangleTests) {
    auto d = aperture(two(rect(0, 0, 0.4, 0.2), circle(0, 0, 0.1, 0)));
    EXPECT_TRUE(d->crosses_segment({-1, 0}, {1, 0}));
    // The whole segment lies within the hole's radius of 0.05, so it meets no dark area although
    // it is inside the rectangle's box.
    EXPECT_FALSE(d->crosses_segment({-0.01, 0.01}, {0.01, -0.01})) << "inside the hole";
    EXPECT_FALSE(d->crosses_segment({-1, 0.5}, {1, 0.5}));
    // Placed at (5, 5) and turned a quarter: the long side runs along y.
    EXPECT_TRUE(d->touches_rect({4.95, 5.15}, {5.05, 5.18}, {5, 5}, 90));
    // Turned, the pad reaches only 0.1 from x = 5, so a box starting at 5.15 is missed. Unturned
    // it reaches 0.2, and the same box is hit.
    EXPECT_FALSE(d->touches_rect({5.15, 4.95}, {5.18, 5.05}, {5, 5}, 90));
    EXPECT_TRUE(d->touches_rect({5.15, 4.95}, {5.18, 5.05}, {5, 5}, 0));
}

TEST(GbrDcode, PlacedOutlineCopies) {
    auto d = aperture(two(rect(0.1, 0, 0.1, 0.1), rect(0.15, 0, 0.1, 0.1)));
    Tbase_shapeEx placed;
    // The tag must be set before appending, because the added shapes take the list's current tag.
    placed.set_current_tag(7);
    d->append_placed_outline(placed, 90, {1, 1});
    ASSERT_EQ(placed.size(), 2);
    EXPECT_EQ(placed.tags()[0], 7);
    // The turn comes before the shift: the centre (0.1, 0) turns to (0, 0.1) and moves to (1,
    // 1.1). The unturned place (1.1, 1) must be empty.
    EXPECT_TRUE(placed.at(0).contains_point({1, 1.1}));
    EXPECT_FALSE(placed.at(0).contains_point({1.1, 1}));
    // Measuring uses the union of the overlapping outline shapes.
    Tbase_shapeEx measured;
    d->append_measure_shapes(measured, 0, {1, 1});
    ASSERT_EQ(measured.size(), 1);
    // The rectangles span x from 0.05 to 0.15 and from 0.1 to 0.2. Shifted by 1, 1.19 lies only in
    // the second and 1.06 only in the first, so one shape containing both is the union.
    EXPECT_TRUE(measured.at(0).contains_point({1.19, 1}));
    EXPECT_TRUE(measured.at(0).contains_point({1.06, 1}));
}

TEST(GbrDcode, OutlineRecordAndPathAreDrawnAndDroppedWithTheShape) {
    dova::test::recording_boardpaint paint;
    auto d = aperture(one(rect(0, 0, 0.3, 0.1)));
    // The outline record is made on request, and with it the marker flashes further shapes after
    // the first.
    d->make_contour_parts();
    ASSERT_NE(d->contour_parts(), nullptr);
    paint.set_mode(DRAW_CENTRELINE);
    d->draw_marker(paint.handle(), {0, 0});
    auto marker = paint.flashes();
    ASSERT_GE(marker.size(), 2u);
    EXPECT_EQ(marker[1].shape_type, SHAPE_CENTER_RECT);
    EXPECT_EQ(paint.mode(), DRAW_CENTRELINE);

    // A rectangle has no outline path; a polygon has one.
    paint.calls().clear();
    d->draw_outline_path(paint.handle(), {2, 3}, 15, 0x123456);
    EXPECT_TRUE(paint.flashes().empty());
    const geo_point triangle[3] = {{0, 0}, {0.3, 0}, {0, 0.2}};
    shape_value poly;
    poly.set_polygon(triangle, 3);
    dcode_primitive_list polygon;
    polygon.emplace_back(std::move(poly), 1);
    d->set_primitives(std::move(polygon));
    d->draw_outline_path(paint.handle(), {2, 3}, 15, 0x123456);
    auto path = paint.flashes();
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path[0].shape_type, SHAPE_POLYGON);
    EXPECT_EQ(path[0].angle, 15.0);
    EXPECT_EQ(paint.mode(), DRAW_CENTRELINE);

    // A new shape drops the record: no stale outline is drawn.
    dcode_primitive_list changed;
    changed.push_back(circle(0, 0, 0.2));
    d->set_primitives(std::move(changed));
    // set_primitives must discard the record, since it describes the rectangle. mirror_x does not
    // bring one back.
    EXPECT_EQ(d->contour_parts(), nullptr);
    d->mirror_x();
    EXPECT_EQ(d->contour_parts(), nullptr);
}

}  // namespace
