// Flashes exploded into traces, checked through the built polycalc, and the
// last drawn items made into pad geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/polygon_operations.h"
#include "geometry/shape_list.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_sublayer.h"
#include "model/item_shapes.h"
#include "output/polycalc_operations.h"
#include "recording_boardpaint.h"

using namespace dova::boardcore;
using dova::test::recording_boardpaint;

namespace {

// 10: a round pad; 20: a bar with a round end sticking out (overlapping
// primitives); 21: a ring (a clear hole in a round pad); 22: a small
// rectangle off the origin, to see mirroring and turning.
void fill_table(gbr_dcode_table& t) {
    // The adders fill the aperture opened by the last start, and commit puts it in the table, so
    // these calls have to stay in this order.
    t.start(10, "C");
    t.add_circle(1, 0, 0, 0.1);
    t.commit();
    t.start(20, "M");
    t.add_rect(1, 0, 0, 0.4, 0.2);
    // The bar spans x from -0.2 to 0.2 and the circle reaches 0.35, so the two overlap. Adding up
    // the primitive areas would count the overlap twice, which is why the areas are compared after
    // uniting.
    t.add_circle(1, 0.2, 0, 0.3);
    t.commit();
    t.start(21, "M");
    t.add_circle(1, 0, 0, 0.3);
    // Exposure 0 cuts the inner circle out of the outer one. A ring exploded without its hole
    // would show as too large an area.
    t.add_circle(0, 0, 0, 0.1);
    t.commit();
    t.start(22, "R");
    t.add_rect(1, 0.3, 0.1, 0.2, 0.1);
    t.commit();
}

// The area of the union of the shapes, through polycalc.
double united_area(Tbase_shapeEx shapes) {
    // The shapes come in by value because unite works on them in place. Without installed
    // operations, or when uniting fails, the answer is -1, which no real area can equal.
    const polygon_operations* ops = installed_polygon_operations();
    if (!ops || !ops->unite(shapes)) return -1.0;
    double area = 0.0;
    for (int32_t i = 0; i < shapes.size(); ++i) {
        // Shapes beyond the end of the tag list take the list's current tag. A negative tag marks
        // an area to subtract, so a ring counts as its outer outline minus its hole.
        const int32_t tag = static_cast<size_t>(i) < shapes.tags().size() ? shapes.tags()[i] : shapes.current_tag();
        area += (tag < 0 ? -1.0 : 1.0) * shapes.at(i).get_area();
    }
    return area;
}

geo_point centre_of(const geo_rect& b) { return {(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2}; }

}  // namespace

TEST(FlashExplode, ExplodedTracesCoverTheFlashOutline) {
    // The union runs through the installed polygon operations, so binding has to succeed before
    // any area is asked for.
    ASSERT_EQ(bind_polycalc_operations(), 0);
    for (const int32_t number : {20, 21}) {
        SCOPED_TRACE(number);
        gbr_dcode_table table;
        fill_table(table);
        gbr_sublayer s("l", &table);
        // The traces before and after the flash show that the pieces take the flash's place in the
        // drawing order and that the neighbours stay the same objects.
        s.add_line(10, polarity_dark, {0, 0}, {1, 0});
        s.add_flash(number, polarity_dark, 1, 1, 30);
        s.add_line(10, polarity_dark, {0, 2}, {1, 2});
        const gbr_item* first = s.items[0].get();
        const gbr_item* last = s.items[2].get();
        gbr_sublayer reference("r", &table);
        // The flash at angle 0 gives the expected area, which turning does not change. The one at
        // 30 degrees lies exactly where the exploded pieces should be and is used for the overlay
        // check further down.
        reference.add_flash(number, polarity_dark, 1, 1, 0);
        reference.add_flash(number, polarity_dark, 1, 1, 30);
        Tbase_shapeEx outline;
        items_to_shapes(std::span<const item_ptr>(reference.items).first(1), outline);
        const double want = united_area(std::move(outline));
        ASSERT_GT(want, 0.0);

        // Both lists hold plain pointers into the items. The flash leaves the sub-layer when it is
        // exploded, so its entries have to go too.
        s.selected = {s.items[1].get()};
        s.highlighted = {s.items[1].get()};
        s.explode_flashes();
        EXPECT_TRUE(s.selected.empty());
        EXPECT_TRUE(s.highlighted.empty());
        // The number of pieces depends on the aperture, so only a minimum is asked. It also keeps
        // the range from begin() + 1 to end() - 1 valid and not empty.
        ASSERT_GE(s.items.size(), 3u);
        EXPECT_EQ(s.items.front().get(), first);
        EXPECT_EQ(s.items.back().get(), last);
        const item_list pieces(s.items.begin() + 1, s.items.end() - 1);
        for (const item_ptr& piece : pieces) {
            EXPECT_EQ(piece->kind(), item_kind_trace);
            EXPECT_EQ(piece->polarity, polarity_dark);
            // A piece carries its own geometry and no longer refers to an aperture.
            EXPECT_EQ(piece->dcode, nullptr);
            EXPECT_EQ(piece->dcode_number, 0);
        }
        Tbase_shapeEx exploded;
        items_to_shapes(pieces, exploded);
        // The tolerance is relative to the area, one part in ten thousand. Equal areas alone would
        // not reveal pieces that were moved or turned wrongly.
        EXPECT_NEAR(united_area(std::move(exploded)), want, want * 1e-4);
        // In the flash's place: united with the turned flash the area stays.
        item_list with_flash = pieces;
        with_flash.push_back(reference.items[1]);
        Tbase_shapeEx both;
        items_to_shapes(with_flash, both);
        EXPECT_NEAR(united_area(std::move(both)), want, want * 1e-4);
    }
}

TEST(FlashExplode, WhichFlashesExplode) {
    gbr_dcode_table table;
    fill_table(table);
    gbr_sublayer s("l", &table);
    // Angles this close to zero count as unturned: 0.00005 leaves the flash alone, while 0.0002 in
    // either direction of turning is to be judged by size, as the negative angle in the next line
    // shows.
    s.add_flash(20, polarity_dark, 0, 0, 0.00005);  // kept
    s.add_flash(20, polarity_dark, 0, 0, -0.0002);  // two pieces
    s.add_flash_ex(22, polarity_clear, 0, 0, 0, 1);  // mirrored at angle 0: one piece
    s.add_flash(99, polarity_dark, 0, 0, 45);       // no aperture: gone
    const gbr_item* kept = s.items[0].get();
    s.explode_flashes();
    // One kept flash, two pieces for the two primitives of aperture 20, one piece for aperture 22
    // and none for the missing 99 make four.
    ASSERT_EQ(s.items.size(), 4u);
    EXPECT_EQ(s.items[0].get(), kept);
    EXPECT_EQ(s.items[1]->kind(), item_kind_trace);
    EXPECT_EQ(s.items[2]->kind(), item_kind_trace);
    EXPECT_EQ(s.items[3]->polarity, polarity_clear) << "the flash's polarity";
    // The rectangle of aperture 22 is centred on (0.3, 0.1), and mirroring flips only the sign of
    // x.
    const geo_point c = centre_of(s.items[3]->bounds);
    EXPECT_NEAR(c.x, -0.3, 1e-9);
    EXPECT_NEAR(c.y, 0.1, 1e-9);
}

TEST(FlashExplode, ContourFlashesAreMirroredThenTurned) {
    gbr_dcode_table table;
    fill_table(table);
    gbr_sublayer s("l", &table);
    s.add_flash_ex(22, polarity_dark, 5, 5, 90, 1);
    recording_boardpaint paint;
    // The drawing has to be recorded before the explosion, which replaces the flash by its pieces.
    s.items[0]->draw(recording_boardpaint::handle(), 0xFF, 0);
    const std::vector<dova::test::recorded_call> drawn = paint.flashes();
    s.explode_flashes();
    ASSERT_EQ(s.items.size(), 1u);
    const geo_rect b = s.items[0]->bounds;
    // (0.3, 0.1) mirrored to (-0.3, 0.1), then turned by +90 to (-0.1, -0.3).
    EXPECT_NEAR(centre_of(b).x, 5 - 0.1, 1e-9);
    EXPECT_NEAR(centre_of(b).y, 5 - 0.3, 1e-9);
    // The quarter turn swaps the sides: 0.2 wide and 0.1 high becomes 0.1 wide and 0.2 high.
    EXPECT_NEAR(b.x2 - b.x1, 0.1, 1e-9);
    EXPECT_NEAR(b.y2 - b.y1, 0.2, 1e-9);
    // The drawn flash turns first, then mirrors: (-0.1, 0.3) becomes (0.1, 0.3).
    ASSERT_EQ(drawn.size(), 1u);
    // The box starts empty and grows by one zero-size box for each recorded point.
    geo_rect d = geo_rect_empty;
    for (const geo_point p : drawn[0].points) unite_box(d, {p.x, p.y, p.x, p.y});
    ASSERT_FALSE(drawn[0].points.empty());
    // The recorded points are relative to the recorded position, so both are added to get board
    // coordinates.
    EXPECT_NEAR(centre_of(d).x + drawn[0].position.x, 5 + 0.1, 1e-9);
    EXPECT_NEAR(centre_of(d).y + drawn[0].position.y, 5 + 0.3, 1e-9);
}

TEST(SublayerPadFromItems, LastItemsBecomeOnePadAndItsKinds) {
    struct row {
        const char* name;
        std::vector<std::vector<geo_point>> shapes;  // drawn shape kinds 2 (rectangle), 3 (circle), 6 (polygon)
        std::vector<int32_t> kinds;
        // The expected kinds of the first two shapes taken: 1 for a circle, 2 for a rectangle,
        // also when it was drawn as a four-point polygon, and 0 for a triangle or when there is no
        // second shape.
        int32_t kind1, kind2;
    };
    const row rows[] = {
        {"two rectangles side by side", {{{0, 0}, {1, 1}}, {{1.5, 0}, {2.5, 1}}}, {2, 2}, 2, 2},
        {"a circle", {{{5, 5}, {0.25, 0}}}, {3}, 1, 0},
        {"a square polygon, then a triangle", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{3, 0}, {4, 0}, {3, 1}}}, {6, 6}, 2, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        gbr_dcode_table table;
        fill_table(table);
        gbr_sublayer s("l", &table);
        s.add_flash(10, polarity_dark, -9, -9, 0);  // stays
        item_list drawn;
        for (size_t i = 0; i < r.shapes.size(); ++i)
            s.add_drawn_shape(drawn, nullptr, 0, r.shapes[i].data(), static_cast<int32_t>(r.shapes[i].size()),
                              r.kinds[i], polarity_dark);
        // The pad has to sit at the centre of the joint box. In the polygon row the shapes span x
        // from 0 to 4 and y from 0 to 1, so the pad goes to (2, 0.5).
        geo_rect box = geo_rect_empty;
        for (const item_ptr& item : drawn) unite_box(box, item->bounds);
        s.highlighted = {drawn[0].get()};
        // No row expects -7, so an output left unwritten fails the checks.
        int32_t kind1 = -7, kind2 = -7;
        s.last_items_to_pad(static_cast<int32_t>(r.shapes.size()), "P1", kind1, kind2);
        EXPECT_EQ(kind1, r.kind1);
        EXPECT_EQ(kind2, r.kind2);
        EXPECT_TRUE(s.highlighted.empty());
        // The flash at (-9, -9) and the new pad remain; the drawn shapes are gone from the
        // sub-layer.
        ASSERT_EQ(s.items.size(), 2u);
        const auto* pad = dynamic_cast<const gbr_item_flash*>(s.items[1].get());
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad->dcode_number, 11) << "lowest free from 10";
        // The new aperture is entered in the sub-layer's table, and the pad points at that entry.
        EXPECT_EQ(pad->dcode, table.apertures().find(11));
        EXPECT_EQ(pad->label(), "P1");
        EXPECT_EQ(pad->polarity, polarity_dark);
        EXPECT_NEAR(pad->pos.x, (box.x1 + box.x2) / 2, 1e-12);
        EXPECT_NEAR(pad->pos.y, (box.y1 + box.y2) / 2, 1e-12);
        EXPECT_NEAR(pad->bounds.x1, box.x1, 1e-9) << "the pad covers what was drawn";
        EXPECT_NEAR(pad->bounds.y2, box.y2, 1e-9);
    }
}

TEST(SublayerPadFromItems, LabelOnlyAndRefusals) {
    gbr_dcode_table table;
    fill_table(table);
    gbr_sublayer s("l", &table);
    s.add_flash(10, polarity_dark, 0, 0, 0);
    int32_t kind1 = 5, kind2 = 5;
    // A count of -1 takes no items and only gives the existing flash its label.
    s.last_items_to_pad(-1, "U7", kind1, kind2);
    EXPECT_EQ(static_cast<const gbr_item_flash&>(*s.items[0]).label(), "U7");
    EXPECT_EQ(s.items.size(), 1u);

    // Nothing with geometry among the last items: nothing is taken.
    text_record text{};
    text.text = "T";
    text.height = 0.1;
    text.char_width = 0.1;
    s.add_text(text);
    s.last_items_to_pad(1, "x", kind1, kind2);
    EXPECT_EQ(s.items.size(), 2u);
    // A refusal still writes the kind: the 5 it started with has become 0.
    EXPECT_EQ(kind1, 0);
    s.last_items_to_pad(0, "x", kind1, kind2);
    EXPECT_EQ(s.items.size(), 2u);
    // Without an aperture table there is nowhere to put the new aperture, so the polygon stays as
    // it was.
    gbr_sublayer no_table("n", nullptr);
    no_table.add_polygon(polarity_dark, std::vector<geo_point>{{0, 0}, {1, 0}, {0, 1}}.data(), 3);
    no_table.last_items_to_pad(1, "x", kind1, kind2);
    EXPECT_EQ(no_table.items.size(), 1u);
    EXPECT_EQ(no_table.items[0]->kind(), item_kind_trace);
}

TEST(SublayerPadFromItems, DisplayShapeJoinsTheFlashAperture) {
    gbr_dcode_table table;
    fill_table(table);
    gbr_sublayer pads("p", &table);
    pads.add_flash(20, polarity_dark, 1, 1, 0);
    // The flash belongs to another sub-layer than the shapes, so emptying s leaves this pointer
    // valid.
    auto* flash = static_cast<gbr_item_flash*>(pads.items[0].get());
    gbr_sublayer s("l", &table);
    const geo_point square[] = {{1.9, 0.9}, {2.1, 0.9}, {2.1, 1.1}, {1.9, 1.1}};
    s.add_polygon(polarity_dark, square, 4);
    s.add_polygon(polarity_clear, square, 4);
    s.set_display_shape(5, 1, "D", flash);  // more than there are: everything
    EXPECT_TRUE(s.items.empty());
    // Aperture 20 had a bar and a circle. The bar stays, the circle goes and the two polygons are
    // appended, which gives three.
    const dcode_primitive_list& prims = flash->dcode->primitives();
    ASSERT_EQ(prims.size(), 3u) << "the first primitive kept, one per shape appended";
    EXPECT_EQ(prims[0].type(), SHAPE_CENTER_RECT);
    EXPECT_EQ(prims[2].exposure, 1) << "appended shapes are dark";
    const auto* moved = prims[1].payload_as<shape_polygon>();
    ASSERT_NE(moved, nullptr);
    // The first corner (1.9, 0.9) minus the flash position (1, 1) gives (0.9, -0.1).
    EXPECT_NEAR(moved->points[0].x, 0.9, 1e-12) << "relative to the flash";
    EXPECT_NEAR(moved->points[0].y, -0.1, 1e-12);
    // The flash's box is worked out again from the changed aperture: the original ended at x =
    // 1.35, the squares end at 2.1.
    EXPECT_NEAR(flash->bounds.x2, 2.1, 1e-9);
    EXPECT_EQ(flash->label(), "D");

    // A flash without aperture: nothing is taken.
    gbr_sublayer t("t", &table);
    t.add_flash(99, polarity_dark, 0, 0, 0);
    t.add_polygon(polarity_dark, square, 4);
    t.set_display_shape(1, 0, "D", static_cast<gbr_item_flash*>(t.items[0].get()));
    EXPECT_EQ(t.items.size(), 2u);
}
