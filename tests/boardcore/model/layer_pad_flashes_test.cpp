// Polarity flattening and pad outlines to flashes, against the built
// polycalc; drawing through the recording stand-in.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/work/settings.h"
#include "model/gbr_dcode.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "output/polycalc_operations.h"
#include "recording_boardpaint.h"

using namespace dova::boardcore;

namespace {

// Coordinates are in inches, so this is one millimetre: 2.54 * mm is 0.1 inch.
constexpr double mm = 1.0 / 25.4;

class PadFlashes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(bind_polycalc_operations(), 0); }

    // A drawn rectangle region w x h centred on c.
    void region(geo_point c, double w, double h, uint8_t polarity = polarity_dark) {
        // The corners run counter-clockwise from the lower left, and the closing edge back to the
        // first point is left implicit.
        const geo_point p[] = {{c.x - w / 2, c.y - h / 2},
                               {c.x + w / 2, c.y - h / 2},
                               {c.x + w / 2, c.y + h / 2},
                               {c.x - w / 2, c.y + h / 2}};
        layer.first_sublayer().add_polygon(polarity, p, 4);
    }
    // The pointers are borrowed from the layer's items. A conversion replaces those items, so a
    // test collects the flashes again after converting a second time.
    std::vector<gbr_item_flash*> flashes() const {
        std::vector<gbr_item_flash*> out;
        for (const auto& sub : layer.sublayers)
            for (const item_ptr& item : sub->items) {
                EXPECT_EQ(item->kind(), item_kind_flash);
                out.push_back(static_cast<gbr_item_flash*>(item.get()));
            }
        return out;
    }
    static geo_rect box_of(const gbr_dcode* d) { return d->get_bounds(); }

    // The layer keeps a pointer to the table, so the table is declared first: it is built before
    // the layer and destroyed after it.
    gbr_dcode_table table;
    gbr_layer layer{"PAD", &table};
};

TEST_F(PadFlashes, EqualPadsShareAnApertureAndATurnedOneGetsItsOwn) {
    // Three pads stand 0.1 inch apart. The third is the first turned by 90 degrees, and since
    // flashes keep the angle 0 the turn has to be carried by an aperture of its own.
    region({0, 0}, 1 * mm, 2 * mm);
    region({2.54 * mm, 0}, 1 * mm, 2 * mm);
    region({5.08 * mm, 0}, 2 * mm, 1 * mm);
    // An empty second sub-layer shows that the result is gathered into one new sub-layer, named
    // after the layer, and not written back into the old ones.
    layer.add_sublayer("second");
    ASSERT_TRUE(layer.convert_pad_outlines_to_flashes(nullptr));
    ASSERT_EQ(layer.sublayers.size(), 1u);
    EXPECT_EQ(layer.sublayers[0]->name, "PAD_+1");
    const std::vector<gbr_item_flash*> got = flashes();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0]->dcode, got[1]->dcode);
    EXPECT_NE(got[0]->dcode, got[2]->dcode);
    EXPECT_EQ(table.apertures().size(), 2);
    const double x[] = {0, 2.54 * mm, 5.08 * mm};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i]->angle, 0.0);
        EXPECT_EQ(got[i]->polarity, polarity_dark);
        EXPECT_NEAR(got[i]->pos.x, x[i], 1e-9);
        EXPECT_NEAR(got[i]->pos.y, 0.0, 1e-9);
        EXPECT_EQ(got[i]->dcode_number, got[i]->dcode->number());
        // Gerber aperture numbers start at 10; the lower D codes are operations such as draw, move
        // and flash.
        EXPECT_GE(got[i]->dcode_number, 10);
    }
    const geo_rect a = box_of(got[0]->dcode), c = box_of(got[2]->dcode);
    // The sum of the two edges is twice the centre, so 0 means the aperture's outline lies evenly
    // around its origin and the flash position alone places the pad.
    EXPECT_NEAR(a.x1 + a.x2, 0.0, 1e-9) << "centred on the origin";
    EXPECT_NEAR(a.y2 - a.y1, 2 * mm, 1e-6);
    EXPECT_NEAR(c.x2 - c.x1, 2 * mm, 1e-6);

    // Converting again finds the same shapes in the table.
    ASSERT_TRUE(layer.convert_pad_outlines_to_flashes(nullptr));
    // The second run starts from flashes instead of drawn regions, yet their shapes match the
    // stored apertures and no third one is added.
    EXPECT_EQ(table.apertures().size(), 2);
    EXPECT_EQ(flashes().size(), 3u);
}

TEST_F(PadFlashes, TouchingRectanglesMakeOnePad) {
    // The first rectangle spans x from -0.05 to 0.05 and the second from 0.05 to 0.09, so they
    // meet at x = 0.05, for y between -0.02 and 0.02. That contact is enough to group them.
    region({0, 0}, 0.1, 0.04);
    region({0.07, 0.02}, 0.04, 0.08);  // overlaps the first one's right end
    ASSERT_TRUE(layer.convert_pad_outlines_to_flashes(nullptr));
    const std::vector<gbr_item_flash*> got = flashes();
    ASSERT_EQ(got.size(), 1u);
    // Grouping does not unite the shapes: the aperture holds the two rectangles as separate
    // outline entries.
    EXPECT_EQ(got[0]->dcode->outline().size(), 2) << "both rectangles in the aperture";
    // The pair's box runs from (-0.05, -0.02) to (0.09, 0.06).
    EXPECT_NEAR(got[0]->pos.x, 0.02, 1e-9);
    EXPECT_NEAR(got[0]->pos.y, 0.02, 1e-9);
    const geo_rect b = box_of(got[0]->dcode);
    EXPECT_NEAR(b.x1 + b.x2, 0.0, 1e-7);
    EXPECT_NEAR(b.y1 + b.y2, 0.0, 1e-7);
}

TEST_F(PadFlashes, AnApertureOffItsOriginComesBackAtItsOutlinesCentre) {
    // An aperture is built between start and commit, and commit returns its number. The circle
    // lies at (0.5, 0.25) from the aperture's origin, so a flash at (1, 1) puts copper around
    // (1.5, 1.25).
    table.start(20, "off");
    ASSERT_TRUE(table.add_circle(1, 0.5, 0.25, 0.2));
    ASSERT_EQ(table.commit(), 20);
    layer.first_sublayer().add_flash(20, polarity_dark, 1, 1, 0);
    layer.first_sublayer().add_flash(20, polarity_dark, 3, 1, 0);
    ASSERT_TRUE(layer.convert_pad_outlines_to_flashes(nullptr));
    const std::vector<gbr_item_flash*> got = flashes();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0]->pos.x, 1.5, 1e-9);
    EXPECT_NEAR(got[0]->pos.y, 1.25, 1e-9);
    EXPECT_NEAR(got[1]->pos.x, 3.5, 1e-9);
    EXPECT_EQ(got[0]->dcode, got[1]->dcode);
    // Code 20 keeps its offset, so the centred pads need a new aperture; both flashes share it
    // because the shapes are equal once the position is taken out.
    EXPECT_NE(got[0]->dcode_number, 20);
    const geo_rect b = box_of(got[0]->dcode);
    EXPECT_NEAR(b.x1 + b.x2, 0.0, 1e-7);
    EXPECT_NEAR(b.y1 + b.y2, 0.0, 1e-7);
}

TEST_F(PadFlashes, AnEmptyLayerEndsWithOneEmptySubLayer) {
    layer.add_sublayer("a");
    layer.add_sublayer("b");
    // Having no pads counts as success, and the old sub-layers are still replaced by the single
    // new one.
    ASSERT_TRUE(layer.convert_pad_outlines_to_flashes(nullptr));
    ASSERT_EQ(layer.sublayers.size(), 1u);
    EXPECT_EQ(layer.sublayers[0]->name, "PAD_+1");
    EXPECT_EQ(layer.item_count(), 0);
}

TEST_F(PadFlashes, WithoutAClearItemFlatteningChangesNothing) {
    struct row {
        // The flag marks the case where an item is clear but brings no outline to cut with, so
        // there is still nothing to resolve.
        const char* name;
        bool clear_without_geometry;
    };
    for (const row& r : {row{"dark regions and flashes", false}, row{"a clear text", true}}) {
        SCOPED_TRACE(r.name);
        gbr_layer l("L", &table);
        gbr_sublayer& sub = l.add_sublayer("mine");
        const geo_point p[] = {{0, 0}, {1, 0}, {1, 1}};
        sub.add_polygon(polarity_dark, p, 3);
        const int32_t round = table.find_or_make_round(0.1)->number();
        sub.add_flash(round, polarity_dark, 3, 3, 0);
        if (r.clear_without_geometry) {
            text_record t;
            t.height = 0.1;
            t.char_width = 0.1;
            t.text = "A";
            sub.add_text(t);
            // The text is added without a polarity argument, so the stored item is switched to
            // clear afterwards.
            sub.items.back()->polarity = polarity_clear;
        }
        const item_list before = sub.items;
        EXPECT_TRUE(l.flatten_polarity());
        ASSERT_EQ(l.sublayers.size(), 1u);
        // A rebuilt sub-layer would carry a name made from the layer's, as in the tests above;
        // keeping "mine" and the same item pointers shows that nothing was rebuilt.
        EXPECT_EQ(l.sublayers[0]->name, "mine");
        EXPECT_EQ(l.sublayers[0]->items, before);
    }
}

TEST_F(PadFlashes, FlatteningCutsTheClearItemsAndDropsTexts) {
    region({0, 0}, 1, 1);
    // The clear square has to come after the dark one, since items act in drawing order and a
    // clear one erases what lies beneath it.
    region({0, 0}, 0.4, 0.4, polarity_clear);
    text_record t;
    t.height = 0.1;
    t.char_width = 0.1;
    t.text = "T";
    // The text sits in a sub-layer of its own; the loop below finds nothing but traces, so it was
    // dropped when the sub-layers were joined.
    layer.add_sublayer("texts").add_text(t);
    ASSERT_TRUE(layer.flatten_polarity());
    ASSERT_EQ(layer.sublayers.size(), 1u);
    EXPECT_EQ(layer.sublayers[0]->name, "PAD_+1");
    double area = 0;
    for (const item_ptr& item : layer.sublayers[0]->items) {
        EXPECT_EQ(item->kind(), item_kind_trace);
        // Dark items add and clear ones subtract, so the sum comes out at 1 - 0.4 * 0.4 = 0.84
        // whether the hole is kept as a clear item or cut into the dark outline.
        area += (item->polarity == polarity_dark ? 1 : -1) * item->area();
    }
    EXPECT_NEAR(area, 1 - 0.16, 1e-6) << "the hole is gone from the dark area";

    // Pads of a flattened layer: a ring is one pad.
    ASSERT_TRUE(layer.convert_pad_outlines_to_flashes(nullptr));
    // The hole stays with the contour around it, so the ring does not fall apart into two pads.
    ASSERT_EQ(flashes().size(), 1u);
}

TEST_F(PadFlashes, SplittingGivesOnePadPerConnectedGroup) {
    // The first two squares span x from -0.05 to 0.05 and from 0.03 to 0.13 and so overlap; the
    // third starts at 0.95 and stands alone.
    region({0, 0}, 0.1, 0.1);
    region({0.08, 0}, 0.1, 0.1);
    region({1, 0}, 0.1, 0.1);
    std::vector<Tbase_shapeEx> pads;
    ASSERT_TRUE(layer.split_outline_into_pads(pads));
    ASSERT_EQ(pads.size(), 2u);
    EXPECT_EQ(pads[0].size(), 2);
    EXPECT_EQ(pads[1].size(), 1);
    EXPECT_EQ(layer.item_count(), 3) << "the layer is not changed";
}

TEST_F(PadFlashes, FlashesAreDrawnExceptInTheInspectionMode) {
    dova::test::recording_boardpaint paint;
    layer.colour = 0x123456;
    // The layer is kept between the two passes. In the second one the new squares land on the
    // flashes left by the first, so there are again two groups and two pads.
    for (const int32_t mode : {app_mode_main, app_mode_inspection}) {
        SCOPED_TRACE(mode);
        app_mode = mode;
        region({0, 0}, 0.1, 0.1);
        region({1, 0}, 0.1, 0.1);
        // Clearing the record here leaves the count below with the drawing done by the conversion
        // alone.
        paint.calls().clear();
        ASSERT_TRUE(layer.convert_pad_outlines_to_flashes(dova::test::recording_boardpaint::handle()));
        EXPECT_EQ(paint.flashes().size(), mode == app_mode_main ? 2u : 0u);
        EXPECT_TRUE(layer.sublayers[0]->selected.empty());
    }
    // The mode is a global, so it is put back for the tests that follow in the same process.
    app_mode = app_mode_main;
}

}  // namespace
