// Items made from polycalc lists (gbr_layer::add_items_from_calc_list and
// add_items_from_calc_contours), against the built polycalc.
#include <gtest/gtest.h>

#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "document/work/settings.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "output/calc_switches.h"
#include "output/polycalc_operations.h"

using namespace dova::boardcore;

namespace {

// Checks how a layer turns polycalc objects into items, through one call that makes flashes and
// traces with apertures from the table and another that makes plain dark traces from contours.
// Each test fills the fixture's list through the small helpers, hands it to the layer, then reads
// the items back and compares kind, polarity, tag and aperture. The list, table and layer are new
// for each test, but the current item tag is shared by the whole program, so it is reset before
// and after.
class CalcItems : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(bind_polycalc_operations(), 0);
        list = polycalc().create(0, 1);
        ASSERT_NE(list, nullptr);
        current_item_tag = 0;
    }
    void TearDown() override {
        polycalc().destroy(list);
        current_item_tag = 0;
    }
    // The tag is set before the insert so that the new object carries it; its sign later decides
    // the polarity. The centre lies on y = 0.
    void round(double x, double d, int32_t tag = 1) {
        polycalc().set_tag(list, tag);
        const geo_point c{x, 0};
        polycalc().insert_round(list, &c, d);
    }
    void rect(geo_point a, geo_point b, int32_t tag = 1) {
        polycalc().set_tag(list, tag);
        polycalc().insert_rect(list, a.x, a.y, b.x, b.y);
    }
    void line(geo_point a, geo_point b, double w, int32_t tag = 1) {
        polycalc().set_tag(list, tag);
        polycalc().insert_line(list, &a, &b, w);
    }
    // A unit square from (x, 0) to (x + 1, 1), given as four corners without repeating the first.
    void square(double x, int32_t tag = 1) {
        polycalc().set_tag(list, tag);
        const geo_point p[] = {{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}};
        polycalc().insert_polygon(list, p, 4);
    }
    // The tests index this result in the order in which the objects were inserted.
    std::vector<gbr_item*> items() const {
        std::vector<gbr_item*> out;
        layer.collect_items(out);
        return out;
    }

    polycalc_api::list list = nullptr;
    // Declared before the layer, which keeps its address: members are built in this order and
    // destroyed in reverse.
    gbr_dcode_table table;
    gbr_layer layer{"P", &table};
};

TEST_F(CalcItems, RoundsWithinTheToleranceShareAnAperture) {
    struct row {
        const char* name;
        double second;
        int32_t apertures;
    };
    // Against the first diameter of 0.010, the second differs by 0.0000005 in one row and by
    // 0.0001 in the other, so only the first row shares an aperture.
    for (const row& r : {row{"half a tolerance apart", 0.0100005, 1}, row{"a tenth of a mil apart", 0.0101, 2}}) {
        SCOPED_TRACE(r.name);
        // A new table and layer for each row, so that the aperture count starts from zero.
        gbr_dcode_table t;
        gbr_layer l("P", &t);
        polycalc_api::list rounds = polycalc().create(0, 1);
        const geo_point a{0, 0}, b{1, 0};
        polycalc().insert_round(rounds, &a, 0.010);
        polycalc().insert_round(rounds, &b, r.second);
        EXPECT_EQ(l.add_items_from_calc_list(rounds, false), 2);
        polycalc().destroy(rounds);
        EXPECT_EQ(t.apertures().size(), r.apertures);
        std::vector<gbr_item*> flashes;
        l.collect_flashes(flashes);
        ASSERT_EQ(flashes.size(), 2u);
        EXPECT_EQ(flashes[0]->dcode, t.apertures().at(0));
        EXPECT_EQ(static_cast<gbr_item_flash*>(flashes[1])->pos.x, 1.0);
    }
}

TEST_F(CalcItems, RoundsLinesAndRectanglesBecomeFlashesAndTraces) {
    round(0, 0.02);
    // The same 0.2 by 0.1 size as the later rectangle but with a negative tag: polarity belongs to
    // the item, so both still share one aperture.
    rect({1, 1}, {1.2, 1.1}, -4);
    line({2, 0}, {3, 0}, 0.02);
    rect({5, 5}, {5.2, 5.1});
    square(7);
    EXPECT_EQ(layer.add_items_from_calc_list(list, false), 5);
    ASSERT_EQ(layer.sublayers.size(), 1u) << "made for a layer without one";
    EXPECT_EQ(layer.sublayers[0]->name, "P_+1");
    const std::vector<gbr_item*> got = items();
    ASSERT_EQ(got.size(), 5u);
    // The round and the line share the one round aperture; both rectangles
    // the one rectangle aperture, each flashed at its centre.
    EXPECT_EQ(table.apertures().size(), 2);
    EXPECT_EQ(got[0]->kind(), item_kind_flash);
    EXPECT_EQ(got[2]->kind(), item_kind_trace);
    EXPECT_EQ(got[0]->dcode, got[2]->dcode);
    EXPECT_EQ(got[1]->dcode, got[3]->dcode);
    EXPECT_NE(got[0]->dcode, got[1]->dcode);
    const geo_rect rb = got[1]->dcode->get_bounds();
    EXPECT_NEAR(rb.x2 - rb.x1, 0.2, 1e-7);  // the box has a hair of margin
    EXPECT_NEAR(rb.y2 - rb.y1, 0.1, 1e-7);
    const auto* f = static_cast<gbr_item_flash*>(got[3]);
    // The centre of the rectangle from (5, 5) to (5.2, 5.1): x is (5 + 5.2) / 2 = 5.1 and y is (5
    // + 5.1) / 2 = 5.05.
    EXPECT_NEAR(f->pos.x, 5.1, 1e-9);
    EXPECT_NEAR(f->pos.y, 5.05, 1e-9);
    EXPECT_EQ(got[1]->polarity, polarity_clear) << "a negative tag";
    EXPECT_EQ(got[0]->polarity, polarity_dark);
    EXPECT_EQ(got[4]->kind(), item_kind_trace);
    EXPECT_EQ(got[4]->dcode_number, 0);
}

TEST_F(CalcItems, PolygonsAloneMakeNoAperture) {
    square(0);
    square(2, -2);
    EXPECT_EQ(layer.add_items_from_calc_list(list, false), 2);
    EXPECT_EQ(table.apertures().size(), 0);
    for (gbr_item* item : items()) EXPECT_EQ(item->kind(), item_kind_trace);
}

TEST_F(CalcItems, TagsSwitchAndClearSkipping) {
    round(0, 0.02, 5);
    square(1, -3);
    round(3, 0.02, 7);
    {
        // The switch must end with this scope, because the second call below expects the clear
        // square to be added.
        calc_switch_guard skip(calc_skip_clear_objects, true);
        EXPECT_EQ(layer.add_items_from_calc_list(list, true), 2);
    }
    std::vector<gbr_item*> got = items();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->tag, 5);
    EXPECT_EQ(got[1]->tag, 7);
    EXPECT_EQ(current_item_tag.load(), 7) << "the last object's tag stays";

    // A value that no object in the list carries, so a tag taken from the list would show.
    current_item_tag = 11;
    EXPECT_EQ(layer.add_items_from_calc_list(list, false), 3);
    got = items();
    // Two items from the first call and three from the second, which adds to what is there. The
    // square is now at index 3, and its negative tag makes it clear even though tags are not
    // copied.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[3]->polarity, polarity_clear);
    for (size_t i = 2; i < 5; ++i) EXPECT_EQ(got[i]->tag, 11) << "without use_tags the current tag is kept";
}

TEST_F(CalcItems, ObjectsWithoutSizeOrWithoutTableAddNothing) {
    round(0, 0.0);
    rect({1, 1}, {1, 1});
    const arc_vertex v[2] = {{0.01, 0, 0, 0, 0, 0}, {0.01, 1, 0, 0, 0, 0}};
    polycalc().insert_arc_polyline(list, v, 2);
    EXPECT_EQ(layer.add_items_from_calc_list(list, false), 0);
    EXPECT_EQ(table.apertures().size(), 0);

    gbr_layer bare("B", nullptr);
    polycalc_api::list other = polycalc().create(0, 1);
    // This round has a real diameter, so only the absent table can keep it out; a polygon needs no
    // aperture and still goes in.
    const geo_point c{0, 0};
    polycalc().insert_round(other, &c, 0.02);
    const geo_point p[] = {{0, 0}, {1, 0}, {1, 1}};
    polycalc().insert_polygon(other, p, 3);
    EXPECT_EQ(bare.add_items_from_calc_list(other, false), 1) << "only the polygon without a table";
    polycalc().destroy(other);
}

TEST_F(CalcItems, ContoursBecomeDarkTracesWithoutAperture) {
    // Negative tags, which would give clear items through the other call, must come out dark here.
    round(0, 0.02, -1);
    square(1, -2);
    line({2, 0}, {3, 0}, 0.02, 3);
    layer.add_sublayer("first");
    layer.add_sublayer("second");
    EXPECT_EQ(layer.add_items_from_calc_contours(list), 3);
    EXPECT_EQ(layer.sublayers[0]->count(), 3);
    EXPECT_EQ(layer.sublayers[1]->count(), 0);
    // In insertion order: the round stays a circle shape instead of becoming a flash, and the line
    // stays a track without an aperture.
    const std::vector<int32_t> types{SHAPE_CIRCLE, SHAPE_POLYGON, SHAPE_TRACK};
    const std::vector<gbr_item*> got = items();
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i]->kind(), item_kind_trace);
        EXPECT_EQ(got[i]->polarity, polarity_dark);
        EXPECT_EQ(got[i]->dcode_number, 0);
        EXPECT_EQ(static_cast<gbr_item_trace*>(got[i])->shape.type(), types[i]);
        EXPECT_LT(got[i]->bounds.x1, got[i]->bounds.x2) << "bounds computed";
    }
    EXPECT_EQ(table.apertures().size(), 0);

    polycalc_api::list empty = polycalc().create(0, 1);
    gbr_layer none("N", &table);
    EXPECT_EQ(none.add_items_from_calc_contours(empty), 0);
    EXPECT_TRUE(none.sublayers.empty()) << "nothing read, nothing made";
    polycalc().destroy(empty);
}

}  // namespace
