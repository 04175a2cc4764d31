// The drawing tools' adders and the arrangement of selected traces:
// aligned angles and centres, copies between traces and rows, step edits
// on clones, and shared apertures of the adders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "model/arrangement.h"
#include "model/gbr_dcode.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "output/polycalc_operations.h"
#include "recording_boardpaint.h"

using namespace dova::boardcore;
using dova::test::recording_boardpaint;

namespace {

// A fixed colour for the layers built here; no test below checks colours.
uint32_t first_colour() { return 0; }

struct arrangement : ::testing::Test {
    gbr_sublayer& sub() { return layer->first_sublayer(); }
    // Appends to the selection rather than replacing it, so a second call with the same items in
    // place would list them twice.
    void select_all() {
        for (const auto& s : layer->sublayers)
            for (const item_ptr& item : s->items) s->selected.push_back(item.get());
    }
    // A zero-width track of length 2 centred at c, at the angle.
    void add_track(geo_point c, double angle, double width = 0.0) {
        // The ends lie at c minus and c plus (cos a, sin a), so the middle of the bounds is c
        // whatever the angle. Around (10, 0) at 90 degrees the track runs from (10, -1) to (10,
        // 1).
        const double a = angle * M_PI / 180;
        sub().add_track_drawn(nullptr, 0, width, {c.x - std::cos(a), c.y - std::sin(a)},
                              {c.x + std::cos(a), c.y + std::sin(a)});
    }
    const gbr_item_trace& trace(size_t i) { return static_cast<const gbr_item_trace&>(*sub().items[i]); }
    static geo_point centre(const gbr_item& item) {
        return {(item.bounds.x1 + item.bounds.x2) / 2, (item.bounds.y1 + item.bounds.y2) / 2};
    }
    static arrange_values value(double v) { return {v, 0.0}; }
    // The count travels as the raw bits of an int32 in the first four bytes of value, so count(4)
    // is not the number 4.0. memcpy sets the bytes without the undefined behaviour of writing
    // through a cast pointer.
    static arrange_values count(int32_t n) {
        arrange_values values;
        std::memcpy(&values.value, &n, sizeof n);
        return values;
    }
    // Declared before the layer, which is given its address: members are destroyed in reverse
    // order, so the table outlives the layer.
    gbr_dcode_table table;
    std::shared_ptr<gbr_layer> layer = std::make_shared<gbr_layer>("L", &table, first_colour);
    item_list removed;
    item_list added;
};

// Ten degrees is within 15 of the first track's 0 and turns to it, while 40 is too far from both 0
// and 90 and stays. 95 is 5 away from the perpendicular, so it becomes 90 and not 0.
TEST_F(arrangement, AlignAnglesTurnsTracesWithinFifteenDegrees) {
    struct row {
        const char* name;
        std::vector<double> angles;
        std::vector<double> after;
    } rows[] = {
        {"0, 10, 40", {0, 10, 40}, {0, 0, 40}},
        {"0, 95", {0, 95}, {0, 90}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        layer->clear();
        for (size_t i = 0; i < r.angles.size(); ++i) add_track({5.0 * i, 0}, r.angles[i]);
        select_all();
        layer->arrange_selected(nullptr, value(0), arrange_align_angles, removed, added);
        EXPECT_TRUE(removed.empty() && added.empty());
        for (size_t i = 0; i < r.after.size(); ++i) {
            // A track turned by half a circle looks the same, so angles are compared modulo 180.
            // The added 360 keeps the argument of fmod positive: -90 becomes 270 and then 90.
            const double a = std::fmod(trace(i).shape.get_main_angle() + 360.0, 180.0);
            EXPECT_NEAR(a, std::fmod(r.after[i], 180.0), 1e-6) << i;
            EXPECT_NEAR(centre(*sub().items[i]).x, 5.0 * i, 1e-9);
        }
    }
}

// The first two centres give the line y = 0, and the third, at (5, 3), drops straight onto it at
// (5, 0).
TEST_F(arrangement, AlignCentresOntoTheLineOfTheFirstTwo) {
    add_track({0, 0}, 0);
    add_track({10, 0}, 0);
    add_track({5, 3}, 30);
    select_all();
    layer->arrange_selected(nullptr, value(0), arrange_align_centres, removed, added);
    EXPECT_NEAR(centre(*sub().items[2]).x, 5, 1e-9);
    EXPECT_NEAR(centre(*sub().items[2]).y, 0, 1e-9);
    // Two items are too few.
    sub().selected.pop_back();
    sub().items[1]->move({0, 1});
    layer->arrange_selected(nullptr, value(0), arrange_align_centres, removed, added);
    EXPECT_NEAR(centre(*sub().items[1]).y, 1, 1e-9);
}

// The polygon spans 4 to 6 and 4 to 5, so its centre is (5, 4.5). The first track is centred on
// the origin, which makes the offset between the two shapes equal to that centre.
TEST_F(arrangement, SameShapeCopiesTheFirstToEachCentre) {
    add_track({0, 0}, 45, 0.1);
    const geo_point box[] = {{4, 4}, {6, 4}, {6, 5}, {4, 5}};
    sub().add_polygon(polarity_dark, box, 4);
    select_all();
    layer->arrange_selected(nullptr, value(0), arrange_same_shape, removed, added);
    geo_point moved;
    ASSERT_TRUE(trace(1).shape.is_moved_copy_of(trace(0).shape, moved));
    EXPECT_NEAR(moved.x, 5, 1e-9);
    EXPECT_NEAR(moved.y, 4.5, 1e-9);
}

// Four copies cut the distance of 10 into five steps of 2, so they stand at x = 2, 4, 6 and 8.
// They take the first trace's angle of 0, not the second's 90, and the two originals stay, which
// makes six items.
TEST_F(arrangement, CopiesBetweenTwoTraces) {
    add_track({0, 0}, 0);
    add_track({10, 0}, 90);
    select_all();
    for (const int32_t refused : {0, 101, -3}) {
        layer->arrange_selected(nullptr, count(refused), arrange_copies_between, removed, added);
        EXPECT_TRUE(added.empty()) << refused;
    }
    layer->arrange_selected(nullptr, count(4), arrange_copies_between, removed, added);
    EXPECT_TRUE(removed.empty());
    ASSERT_EQ(added.size(), 4u);
    for (size_t j = 0; j < 4; ++j) {
        EXPECT_NEAR(centre(*added[j]).x, 2.0 * (j + 1), 1e-9);
        EXPECT_EQ(added[j]->polarity, polarity_dark);
        EXPECT_EQ(added[j]->dcode_number, 0);
        EXPECT_NEAR(static_cast<const gbr_item_trace&>(*added[j]).shape.get_main_angle(), 0, 1e-9);
    }
    EXPECT_EQ(sub().items.size(), 6u);
}

// 0.08 mm is about 0.00315 inch, between the two shifts tried. One trace without a partner voids
// the copies of the other pairs too: the result is 0, not 4.
TEST_F(arrangement, CopiesBetweenRowsNeedPartnersWithinTheTolerance) {
    struct row {
        const char* name;
        double second_row_shift;  // of the second trace of the second row
        size_t copies;
    } rows[] = {
        {"paired", 0.0, 6},
        {"just inside 0.08 mm", 0.0031, 6},
        {"too far", 0.0032, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        layer->clear();
        added.clear();
        // Row A at y = 0, row B at y = 10 in another order: the first
        // traces pair by place in the list, the others by position.
        add_track({0, 0}, 0);
        add_track({3, 0}, 0);
        add_track({6, 0}, 0);
        add_track({0, 10}, 0);
        add_track({6, 10}, 0);
        add_track({3 + r.second_row_shift, 10}, 0);
        select_all();
        layer->arrange_selected(nullptr, count(2), arrange_copies_between, removed, added);
        ASSERT_EQ(added.size(), r.copies);
        if (r.copies == 0) continue;
        // Copies are listed pair by pair, so 2 and 3 belong to the second pair, at x = 3. The
        // first lies a third of the way to row B, the other two thirds, at y = 20 / 3.
        EXPECT_NEAR(centre(*added[2]).x, 3 + r.second_row_shift / 3, 1e-9);
        EXPECT_NEAR(centre(*added[3]).y, 20.0 / 3, 1e-9);
    }
    // An odd count of traces, or a flash among them, makes nothing.
    item_list copies;
    interpolate_trace_copies(std::span<const item_ptr>(sub().items).first(3), 2, copies);
    EXPECT_TRUE(copies.empty());
}

// The value comes off both sides of the stroke: 0.01 - 2 * 0.002 = 0.006. The edit is made on a
// clone that takes the original's place in the sublayer, while the original goes to removed.
TEST_F(arrangement, NarrowingAStrokedTrackShrinksItsBounds) {
    table.start(10, "R");
    table.add_circle(1, 0, 0, 0.01);
    table.commit();
    sub().add_line(10, polarity_dark, {0, 0}, {1, 0});
    select_all();
    const item_ptr original = sub().items[0];
    layer->arrange_selected(nullptr, value(0.002), arrange_narrow, removed, added);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], original);
    ASSERT_EQ(added.size(), 1u);
    const auto& narrowed = static_cast<const gbr_item_trace&>(*added[0]);
    EXPECT_NEAR(narrowed.shape.payload_as<shape_track>()->w, 0.006, 1e-12);
    EXPECT_NEAR(narrowed.bounds.y2 - narrowed.bounds.y1, 0.006, 1e-12);
    EXPECT_EQ(sub().items, added);
    EXPECT_EQ(sub().selected.size(), 1u);
    // The original stays as it was, for undo.
    EXPECT_NEAR(original->bounds.y2 - original->bounds.y1, 0.01, 1e-12);
}

TEST_F(arrangement, StepEditsCloneIntoTheFirstSublayerAndChangeOnlyTraces) {
    ASSERT_EQ(bind_polycalc_operations(), 0);
    table.start(10, "R");
    table.add_circle(1, 0, 0, 0.5);
    table.commit();
    layer->add_sublayer("first");
    gbr_sublayer& second = layer->add_sublayer("second");
    second.add_flash(10, polarity_dark, 0, 0, 0);
    const geo_point box[] = {{2, 0}, {3, 0}, {3, 1}, {2, 1}};
    second.add_polygon(polarity_dark, box, 4);
    select_all();
    recording_boardpaint paint;
    // Shrinking by 0.2 takes 0.1 off each side of the unit square, hence a width of 0.8 and a
    // lower edge at 0.1. The flash is cloned as well, but keeps its aperture and position.
    layer->arrange_selected(recording_boardpaint::handle(), value(0.2), arrange_shrink, removed, added);
    EXPECT_TRUE(second.items.empty());
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(layer->sublayers[0]->items, added);
    EXPECT_EQ(added[0]->dcode, table.apertures().find(10));
    EXPECT_DOUBLE_EQ(static_cast<const gbr_item_flash&>(*added[0]).pos.x, 0);
    EXPECT_NEAR(added[1]->bounds.x2 - added[1]->bounds.x1, 0.8, 1e-6);
    EXPECT_NEAR(removed[1]->bounds.x2 - removed[1]->bounds.x1, 1.0, 1e-12);

    // Moves: code 4 moves down, an unknown code clones without a change.
    removed.clear();
    added.clear();
    // The selection now holds the clones from the shrink, so the steps build on each other: the
    // lower edge goes from 0.1 to -0.4.
    layer->arrange_selected(nullptr, value(0.5), arrange_move_down, removed, added);
    EXPECT_NEAR(added[1]->bounds.y1, 0.1 - 0.5, 1e-6);
    removed.clear();
    added.clear();
    layer->arrange_selected(nullptr, value(0.5), 42, removed, added);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_NEAR(added[1]->bounds.y1, -0.4, 1e-6);
    EXPECT_NE(added[1], removed[1]);
}

TEST_F(arrangement, AddersShareStandardApertures) {
    recording_boardpaint paint;
    // The adders return the number of items in the sublayer after the call. A refused call shows
    // as an unchanged count, such as 4 again after the NaN diameter.
    EXPECT_EQ(layer->add_round_flash(recording_boardpaint::handle(), 0, 0, 10), 1);
    EXPECT_EQ(layer->add_round_flash(nullptr, 20, 0, 10), 2);
    // Taken after the first adds, since the new layer may have no sublayer before them.
    const gbr_sublayer& s = *layer->sublayers.back();
    EXPECT_EQ(s.items[0]->dcode, s.items[1]->dcode);
    ASSERT_NE(s.items[0]->dcode, nullptr);
    EXPECT_NE(s.items[0]->dcode->contour_parts(), nullptr);
    EXPECT_FALSE(paint.flashes().empty());

    // The corners come with the larger coordinates first; the flash still gets the centre (2.5, 2)
    // and a width of 3.
    EXPECT_EQ(layer->add_rect_flash(nullptr, {4, 3, 1, 1}), 3);
    EXPECT_EQ(layer->add_oblong_flash(nullptr, {0, 0, 1, 3}), 4);
    const auto& rect = static_cast<const gbr_item_flash&>(*s.items[2]);
    EXPECT_DOUBLE_EQ(rect.pos.x, 2.5);
    EXPECT_DOUBLE_EQ(rect.pos.y, 2);
    EXPECT_NEAR(rect.bounds.x2 - rect.bounds.x1, 3, 1e-12);
    EXPECT_EQ(layer->add_round_flash(nullptr, 0, 0, std::nan("")), 4);
    EXPECT_EQ(layer->add_line(nullptr, {0, 0}, {1, 1}, 0.2), 5);
    EXPECT_EQ(s.items[4]->dcode, nullptr);

    gbr_layer no_table("T", nullptr, first_colour);
    EXPECT_EQ(no_table.add_round_flash(nullptr, 0, 0, 1), 0);
}

}  // namespace
