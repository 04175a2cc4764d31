// Aperture views of the first layer: records, tool paths, the start point,
// and the groups painted into the recording boardpaint.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "model/dcode_views.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "recording_boardpaint.h"

using namespace dova::boardcore;
using dova::test::recorded_call;
using dova::test::recording_boardpaint;

namespace {

void add_round(gbr_dcode_table& table, int32_t number, double diameter) {
    table.start(number, nullptr);
    table.add_circle(polarity_dark, 0, 0, diameter);
    table.commit();
}

// Palette numbers 0, 1, 2, ... in turn.
palette_source counting() {
    // The counter is held by a shared pointer, so copies of the returned source continue one
    // sequence instead of starting again from 0.
    auto n = std::make_shared<uint32_t>(0);
    return [n] { return (*n)++; };
}

struct views : ::testing::Test {
    gbr_dcode_table table;
    std::vector<layer_ptr> layers{std::make_shared<gbr_layer>("top", &table)};
    dcode_view_set set;
    const dcode_view* first = nullptr;

    // Aperture 10 gets three flashes on an L-shaped path and aperture 11 none, so both kinds of
    // record occur.
    void SetUp() override {
        add_round(table, 10, 0.02);
        add_round(table, 11, 0.03);
        gbr_sublayer& sub = layers[0]->add_sublayer(nullptr);
        for (geo_point p : {geo_point{1, 1}, geo_point{2, 1}, geo_point{2, 2}}) sub.add_flash(10, polarity_dark, p.x, p.y, 0);
    }
};

TEST_F(views, one_record_per_aperture_with_count_and_tool_path_from_the_start_point) {
    ASSERT_EQ(build_dcode_views(set, layers, first, counting()), 2);
    // first points into set.views, so take it as valid until the set is built again.
    ASSERT_EQ(first, set.views.data());
    // The start point lies one unit left of the smallest flash x and one below the smallest y: (1,
    // 1) gives (0, 0).
    EXPECT_EQ(set.start.x, 0.0);
    EXPECT_EQ(set.start.y, 0.0);
    EXPECT_EQ(set.selected, -1);

    const dcode_view& d10 = first[0];
    EXPECT_EQ(d10.number, 10);
    EXPECT_EQ(d10.flash_count, 3);
    EXPECT_NEAR(d10.pad_width, 0.02, 1e-12);
    // The tool path is closed through the start point: sqrt(2) from (0, 0) to (1, 1), two steps of
    // 1, and sqrt(8) from (2, 2) back.
    EXPECT_NEAR(d10.path_length, 2.0 + std::sqrt(2.0) + std::sqrt(8.0), 1e-12);
    EXPECT_EQ(d10.dcode, table.apertures().find(10));
    // Compared by address, so d10 has to be a reference into the set, not a copy.
    EXPECT_EQ(static_cast<gbr_dcode*>(d10.dcode)->view, &d10);
    ASSERT_NE(d10.first_point, nullptr);
    EXPECT_EQ(d10.first_point->x, 1.0);
    EXPECT_EQ(d10.points[2].y, 2.0);
    std::vector<gbr_item*> flashes;
    layers[0]->collect_flashes(flashes);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d10.flashes[i], flashes[static_cast<size_t>(i)]);
    EXPECT_EQ(static_cast<uint32_t>(d10.colour), layer_palette[0]);

    // An aperture without flashes still gets a record and takes its own palette number; it has no
    // path and no first point.
    const dcode_view& d11 = first[1];
    EXPECT_EQ(d11.number, 11);
    EXPECT_EQ(d11.flash_count, 0);
    EXPECT_EQ(d11.path_length, 0.0);
    EXPECT_EQ(d11.first_point, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(d11.colour), layer_palette[1]);
}

TEST_F(views, colours_come_from_the_first_eight_palette_entries) {
    build_dcode_views(set, layers, first, [] { return uint32_t{13}; });  // low three bits: 5
    EXPECT_EQ(static_cast<uint32_t>(first[0].colour), layer_palette[5]);
}

TEST_F(views, flashes_of_apertures_outside_the_first_layers_table_are_not_grouped_but_move_the_start) {
    // The other table uses number 10 as well: matching goes by the aperture object, not by its
    // number.
    gbr_dcode_table other;
    add_round(other, 10, 0.05);
    auto stranger = std::make_shared<gbr_item_flash>(polarity_dark, other.apertures().find(10), 10,
                                                     geo_point{-3, 0.5}, 0.0);
    // Put into the list past the sublayer's add_flash, so the bounds are computed by hand.
    stranger->update_bounds();
    layers[0]->sublayers.front()->items.push_back(stranger);
    ASSERT_EQ(build_dcode_views(set, layers, first, counting()), 2);
    EXPECT_EQ(first[0].flash_count, 3);
    // The flash at (-3, 0.5) now has the smallest x and y; one unit off both gives (-4, -0.5).
    EXPECT_EQ(set.start.x, -4.0);
    EXPECT_EQ(set.start.y, -0.5);
}

TEST_F(views, a_later_build_uses_its_own_lookup_not_view_pointers_of_an_earlier_one) {
    build_dcode_views(set, layers, first, counting());
    // Another document order: the first layer now has a table of its own and
    // holds a flash of an aperture that got a record in the earlier build.
    gbr_dcode_table second_table;
    add_round(second_table, 20, 0.01);
    auto layer2 = std::make_shared<gbr_layer>("second", &second_table);
    layer2->add_sublayer(nullptr).add_flash(20, polarity_dark, 0, 0, 0);
    item_list& items = layer2->sublayers.front()->items;
    // The first build left aperture 10's view pointing at its record in this set. Following it
    // would count this flash into storage that the second build has refilled, so an aperture
    // absent from the first layer's table must not be grouped.
    auto old = std::make_shared<gbr_item_flash>(polarity_dark, table.apertures().find(10), 10, geo_point{1, 1}, 0.0);
    items.push_back(old);
    const std::vector<layer_ptr> reordered{layer2, layers[0]};
    ASSERT_EQ(build_dcode_views(set, reordered, first, counting()), 1);
    EXPECT_EQ(first[0].number, 20);
    EXPECT_EQ(first[0].flash_count, 1);
}

TEST(views_none, no_layer_or_no_table_gives_no_records) {
    dcode_view_set set;
    // A non-null start value, so that the check after the first build proves first is set to null;
    // it is not read through.
    const dcode_view* first = reinterpret_cast<const dcode_view*>(&set);
    EXPECT_EQ(build_dcode_views(set, {}, first), 0);
    EXPECT_EQ(first, nullptr);
    const std::vector<layer_ptr> tableless{std::make_shared<gbr_layer>("x", nullptr)};
    EXPECT_EQ(build_dcode_views(set, tableless, first), 0);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(set.start.x, 1e10);
}

TEST_F(views, each_group_is_painted_in_its_records_colour_and_the_selected_path_over_it) {
    gbr_sublayer& sub = *layers[0]->sublayers.front();
    sub.add_flash(11, polarity_dark, 5, 5, 0);
    build_dcode_views(set, layers, first, counting());
    recording_boardpaint rec;
    draw_dcode_views(set, rec.handle());
    int64_t colour = -1;
    std::vector<int64_t> flash_colours;
    // The recorder lists calls in order, so a flash's colour is that of the last setC before it;
    // -1 would mean a flash painted before a colour was set.
    for (const recorded_call& c : rec.calls()) {
        if (c.entry == "setC") colour = c.value;
        if (c.entry == "drawObjFlash") flash_colours.push_back(colour);
    }
    const std::vector<int64_t> expected{layer_palette[0], layer_palette[0], layer_palette[0], layer_palette[1]};
    EXPECT_EQ(flash_colours, expected);
    EXPECT_TRUE(std::none_of(rec.calls().begin(), rec.calls().end(),
                             [](const recorded_call& c) { return c.entry == "drawObjLine"; }));

    // An index into the records: 0 is aperture 10 with its three flashes, and the -1 left by the
    // build meant none.
    set.selected = 0;
    rec.calls().clear();
    draw_dcode_views(set, rec.handle());
    std::vector<recorded_call> lines;
    // Points into the recorder's list, so nothing may be painted or cleared before it is checked.
    const recorded_call* text = nullptr;
    for (const recorded_call& c : rec.calls()) {
        if (c.entry == "drawObjLine") lines.push_back(c);
        if (c.entry == "drawObjText") text = &c;
    }
    EXPECT_EQ(lines.size(), 4u);  // two between the flashes, two to the start point
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "START");
    EXPECT_EQ(text->position.x, set.start.x);
}

}  // namespace
