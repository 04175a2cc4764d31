// Outline edits of a layer's selection through the built polycalc: pasted
// and placed outlines, arcs fitted, grown and shrunk selections, rounded
// corners, and dropped outline caches.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "document/history/edit_change.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "output/polycalc_operations.h"

using namespace dova::boardcore;

namespace {

uint32_t first_colour() { return 0; }

struct outline_edits : ::testing::Test {
    // The binding is asserted in SetUp because a fatal failure there keeps the test body from
    // running, so no outline edit starts without its operations.
    void SetUp() override { ASSERT_EQ(bind_polycalc_operations(), 0); }
    // The layer starts without sub-layers, so the first call has to create the one it returns.
    gbr_sublayer& sub() { return layer->first_sublayer(); }
    void select_all() {
        // Items are appended without clearing the selection first; a second call would list each
        // item twice.
        for (const item_ptr& item : sub().items) sub().selected.push_back(item.get());
    }
    void add_square(double x, double y, double w, double h) {
        // The corners run counter-clockwise and the first is not repeated at the end.
        const geo_point p[] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        sub().add_polygon(polarity_dark, p, 4);
    }
    static double area(const item_list& items) {
        double sum = 0.0;
        for (const item_ptr& item : items) sum += item->area();
        return sum;
    }
    gbr_dcode_table table;
    std::shared_ptr<gbr_layer> layer = std::make_shared<gbr_layer>("L", &table, first_colour);
};

TEST_F(outline_edits, PastedOutlineGoesToANewSublayerNamedSub) {
    Tbase_shapeEx outline;
    // The tag applies to the shapes added after it and decides the polarity of the items made: 1
    // gives dark, -2 gives clear.
    outline.set_current_tag(1);
    outline.add_circle({0, 0}, 1);
    outline.set_current_tag(-2);
    outline.add_rect({0, 0}, {1, 1});
    outline.add_lent(shape_value());  // no payload: a trace without shape
    // The point is added to the coordinates: the circle's left edge goes from -0.5 to 1.5, and the
    // rectangle's top from 1 to 4.
    layer->add_outline_items(outline, {2, 3});
    ASSERT_EQ(layer->sublayers.size(), 1u);
    EXPECT_EQ(layer->sublayers[0]->name, "sub");
    const item_list& items = layer->sublayers[0]->items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->polarity, polarity_dark);
    EXPECT_EQ(items[1]->polarity, polarity_clear);
    EXPECT_DOUBLE_EQ(items[0]->bounds.x1, 1.5);
    EXPECT_DOUBLE_EQ(items[1]->bounds.y2, 4);
    EXPECT_FALSE(static_cast<const gbr_item_trace&>(*items[2]).shape.has_payload());
}

TEST_F(outline_edits, PlacedOutlineMovesFromItsRectangleCentre) {
    add_square(10, 10, 1, 1);
    select_all();
    const gbr_item* old = sub().items[0].get();
    Tbase_shapeEx outline;
    outline.add_rect({0, 0}, {2, 2});
    // With radius 0.25 the circle reaches 2.25 on both axes, so the points span 0 to 2.25 and
    // their centre is 1.125, not the rectangle's own 1.
    outline.add_circle({2, 2}, 0.5);  // inside the rectangle's corner area
    edit_step step;
    EXPECT_EQ(layer->replace_selected_with_outline(outline, step, {5, 5}, 0), 1);
    ASSERT_EQ(step.changes.size(), 2u);
    EXPECT_EQ(step.changes[0].op, edit_op_taken_out);
    // Comparing with the old pointer is sound because the recorded change shares ownership of the
    // item after it has left the sub-layer.
    EXPECT_EQ(step.changes[0].items[0].get(), old);
    ASSERT_EQ(step.changes[1].items.size(), 2u);
    const geo_rect moved = step.changes[1].items[0]->bounds;
    // The min-area rectangle of all points is centred at (1.125, 1.125).
    EXPECT_NEAR(moved.x1, 5 - 1.125, 1e-9);
    EXPECT_NEAR(moved.y2, 5 + 0.875, 1e-9);
    EXPECT_EQ(sub().items.size(), 2u);

    // With nothing selected the outline is still placed and recorded.
    Tbase_shapeEx square;
    square.add_rect({0, 0}, {2, 2});
    edit_step second;
    layer->replace_selected_with_outline(square, second, {5, 5}, 90);
    // One change instead of two: nothing was selected, so there is no taken-out entry. The
    // square's centre (1, 1) goes to (5, 5), and a quarter turn maps a square onto itself, hence 4
    // to 6.
    ASSERT_EQ(second.changes.size(), 1u);
    const geo_rect placed = second.changes[0].items[0]->bounds;
    EXPECT_NEAR(placed.x1, 4, 1e-9);
    EXPECT_NEAR(placed.y2, 6, 1e-9);
}

TEST_F(outline_edits, FittedArcsMoveTheFlashIntoBothLists) {
    table.start(10, "R");
    table.add_circle(1, 0, 0, 0.1);
    table.commit();
    layer->add_sublayer("a");
    // The selected items sit in the second sub-layer while the first is empty, so the test can see
    // that the results land in the first.
    gbr_sublayer& second = layer->add_sublayer("b");
    second.add_flash(10, polarity_dark, 3, 3, 0);
    std::vector<geo_point> hook{{-1, -2}, {-1, 0}};
    // After the straight leg come 90 points in steps of 2 degrees, over the half circle of radius
    // 1 from (-1, 0) to (1, 0).
    for (int i = 1; i <= 90; ++i) hook.push_back({-std::cos(i * M_PI / 90), std::sin(i * M_PI / 90)});
    second.add_polyline(0, polarity_dark, hook.data(), static_cast<int32_t>(hook.size()));
    for (const item_ptr& item : second.items) second.selected.push_back(item.get());
    const item_ptr flash = second.items[0];

    item_list removed;
    item_list added;
    // The result counts the trace that was fitted. The flash has no arc to fit but still moves, so
    // both lists hold two items.
    ASSERT_EQ(layer->fit_arcs_in_selected(removed, added), 1);
    ASSERT_EQ(removed.size(), 2u);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(removed[0], flash);
    // The flash is the same object in both lists, not a copy.
    EXPECT_EQ(added[0], flash);
    EXPECT_EQ(static_cast<const gbr_item_trace&>(*added[1]).shape.type(), SHAPE_ARC_POLYLINE);
    EXPECT_TRUE(second.items.empty());
    EXPECT_EQ(layer->sublayers[0]->items, added);

    // Nothing fits: nothing changes.
    removed.clear();
    // Both lists are emptied so that the check below concerns the second call alone.
    added.clear();
    layer->sublayers[0]->selected.push_back(flash.get());
    EXPECT_EQ(layer->fit_arcs_in_selected(removed, added), 0);
    EXPECT_TRUE(removed.empty() && added.empty());
    EXPECT_EQ(layer->sublayers[0]->items.size(), 2u);
}

TEST_F(outline_edits, NegativeOffsetShrinks) {
    // Two half circles about the origin make a closed disc of diameter 1.
    const arc_vertex disc[] = {{0, 0, 0, 1, 0, 180}, {0, 0, 0, 1, 180, 360}};
    sub().add_arc_polygon(polarity_dark, disc, 2);
    edit_step step;
    // Nothing is selected yet, so the step must stay empty; the NaN call below must leave it empty
    // even with a selection.
    layer->offset_selected_outline(step, -0.01);
    EXPECT_TRUE(step.changes.empty());
    select_all();
    layer->offset_selected_outline(step, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(step.changes.empty());
    layer->offset_selected_outline(step, -0.01);
    ASSERT_EQ(step.changes.size(), 2u);
    ASSERT_EQ(step.changes[1].items.size(), 1u);
    const geo_rect b = step.changes[1].items[0]->bounds;
    // The offset is the change of the full width, not of each side: a diameter of 1 with -0.01
    // gives 0.99, or 0.005 less all round.
    EXPECT_NEAR(b.x2 - b.x1, 0.99, 1e-4);
    EXPECT_EQ(sub().items, step.changes[1].items);
}

TEST_F(outline_edits, RoundingCountsContoursTooSmallAndKeepsThem) {
    add_square(0, 0, 1, 1);
    // Rounding with radius 0.02 needs a width of at least 0.04, and this contour has 0.01.
    add_square(3, 0, 0.01, 1);  // too narrow for the radius
    sub().add_track_drawn(nullptr, 0, 0.05, {5, 0}, {6, 0});  // no closed contour
    const double narrow_area = sub().items[1]->area();
    select_all();
    edit_step step;
    // The radius is used by its magnitude, as the area expected below shows. The result is the
    // number of contours too small to round, not of those rounded.
    EXPECT_EQ(layer->round_selected_corners(step, -0.02), 1);
    ASSERT_EQ(step.changes.size(), 2u);
    EXPECT_EQ(step.changes[0].items.size(), 3u);
    const item_list& made = step.changes[1].items;
    ASSERT_EQ(made.size(), 3u);
    // Rest first (the track), then the narrow contour unchanged, then the
    // rounded square, corners cut by (4 - pi) r^2.
    EXPECT_EQ(static_cast<const gbr_item_trace&>(*made[0]).shape.type(), SHAPE_TRACK);
    EXPECT_NEAR(made[1]->area(), narrow_area, 1e-12);
    // The cut amounts to about 3.4e-4, well above the tolerance of 2e-5, so a square left with
    // sharp corners would fail here.
    EXPECT_NEAR(made[2]->area(), 1 - (4 - M_PI) * 0.02 * 0.02, 2e-5);

    // Large pads only: nothing counted.
    sub().selected.clear();
    sub().selected.push_back(made[2].get());
    // A separate step is needed because made refers to a list inside the first one, which must not
    // change while it is in use.
    edit_step again;
    EXPECT_EQ(layer->round_selected_corners(again, 0.02), 0);
    EXPECT_EQ(again.changes.size(), 2u);
}

TEST_F(outline_edits, InvalidatedCachesAreEmpty) {
    add_square(0, 0, 1, 1);
    add_square(3, 0, 1, 1);
    ASSERT_TRUE(layer->build_regions());
    ASSERT_FALSE(layer->regions.empty());
    // Both outlines are filled by hand so that there is something to drop.
    layer->merged_outline.add_circle({0, 0}, 1);
    layer->aux_outline.add_circle({0, 0}, 1);
    layer->invalidate_shape_caches();
    EXPECT_EQ(layer->merged_outline.size(), 0);
    EXPECT_EQ(layer->aux_outline.size(), 0);
    EXPECT_TRUE(layer->regions.empty());
    // The bounds must still come out right from the items once the caches are gone: the second
    // square ends at 3 + 1 = 4.
    EXPECT_DOUBLE_EQ(sub().get_bounds().x2, 4);
}

}  // namespace
