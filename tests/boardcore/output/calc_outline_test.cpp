/*
 * Moves shapes between an outline and a polycalc list in both directions. A test fills an outline
 * under changing current tags, runs a loader, then compares what read_back finds in the list with
 * what the outline still holds. For the way back, fill_every_kind writes a list directly and
 * calc_list_read_outline turns it into shapes. The tests at the end need no list: they sort
 * records with the qsort comparators and watch which progress calls reach the host's callback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <vector>

#include "common/plugin_contract.h"
#include "document/reading/host_progress.h"
#include "document/bindings/polycalc_binding.h"
#include "geometry/shape_list.h"
#include "output/calc_compare.h"
#include "output/calc_outline.h"
#include "output/polycalc_operations.h"
#include "calc_read_back.h"

using namespace dova::boardcore;
using dova::boardcore::test::kinds_of;
using dova::boardcore::test::read_back;

// Loading outlines into polycalc lists and reading lists back, against the
// built polycalc.

namespace {

// The plug-ins' progress type and the host's are one type.
static_assert(std::is_same_v<::host_progress_fn, dova::boardcore::host_progress_fn>);

// Binding has to come before create, because the list functions are reached through the table
// polycalc() returns. A failed ASSERT in SetUp keeps the test body from running.
class CalcOutline : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(bind_polycalc_operations(), 0);
        list = polycalc().create(0, 1);
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override { polycalc().destroy(list); }
    polycalc_api::list list = nullptr;
};

std::vector<int32_t> tags_of(const std::vector<dova::boardcore::test::read_object>& objects) {
    std::vector<int32_t> out;
    for (const auto& o : objects) out.push_back(o.tag);
    return out;
}

TEST_F(CalcOutline, EmptyOutlineLoadsNothing) {
    Tbase_shapeEx outline;
    // Both results start at values the loader must not leave behind, so the test also shows that
    // an empty outline still sets them. The capacity is 100 plus the number of shapes, here none.
    int32_t capacity = -1;
    bool has_clear = true;
    EXPECT_EQ(calc_list_add_outline(outline, list, capacity, has_clear), 0);
    EXPECT_EQ(capacity, 100);
    EXPECT_FALSE(has_clear);
    EXPECT_EQ(outline.size(), 0);
    EXPECT_EQ(polycalc().size(list), 0);
}

TEST_F(CalcOutline, ShapeTagsReachPolycalc) {
    Tbase_shapeEx outline;
    outline.set_current_tag(5);
    outline.add_circle({0, 0}, 1);
    outline.set_current_tag(-3);
    outline.add_rect({0, 0}, {1, 1});
    outline.set_current_tag(7);
    outline.add_track(0.1, {0, 0}, {1, 0}, 0);
    // No shape is added under 9. It shows that the list gets the tags the shapes had when added,
    // while the outline's own shapes take the current tag during loading.
    outline.set_current_tag(9);
    int32_t capacity = 0;
    bool has_clear = false;
    EXPECT_EQ(calc_list_add_outline(outline, list, capacity, has_clear), 3);
    EXPECT_EQ(capacity, 103);
    EXPECT_TRUE(has_clear);
    EXPECT_EQ(tags_of(read_back(list)), (std::vector<int32_t>{5, -3, 7}));
    ASSERT_EQ(outline.size(), 3);
    EXPECT_EQ(outline.tags(), (std::vector<int32_t>{9, 9, 9})) << "kept shapes carry the current tag";
}

TEST_F(CalcOutline, NumberedLoadingCountsOnlyShapesThatAdded) {
    Tbase_shapeEx outline;
    // lender keeps ownership of the point; the reads at the end go through it to show that
    // dropping the lent shape neither freed nor changed it.
    shape_value lender;
    lender.set_point({3, 3});
    outline.set_current_tag(-8);
    outline.add_circle({0, 0}, 1);
    outline.add_lent(lender);  // a point adds nothing and is dropped, left to its owner
    outline.add_rect({0, 0}, {1, 1});
    int32_t capacity = 0;
    bool has_clear = true;
    EXPECT_EQ(calc_list_add_outline_numbered(outline, list, 0.1, capacity, has_clear), 2);
    // The capacity is taken before the point is dropped, 100 + 3, while the return value and the
    // numbers 1 and 2 count only shapes that reached the list.
    EXPECT_EQ(capacity, 103);
    EXPECT_FALSE(has_clear) << "numbered tags are never clear";
    const auto o = read_back(list);
    EXPECT_EQ(tags_of(o), (std::vector<int32_t>{1, 2}));
    EXPECT_DOUBLE_EQ(o[0].va, 1.1 + 1e-8) << "grown by the width";
    ASSERT_EQ(outline.size(), 2);
    EXPECT_EQ(outline.at(0).type(), SHAPE_CIRCLE);
    EXPECT_EQ(outline.at(1).type(), SHAPE_RECT);
    ASSERT_NE(lender.payload_as<geo_point>(), nullptr);
    EXPECT_EQ(lender.payload_as<geo_point>()->x, 3.0);
}

TEST_F(CalcOutline, NormalizedLoadingDropsDuplicatesFirst) {
    Tbase_shapeEx outline;
    outline.set_current_tag(1);
    outline.add_circle({0, 0}, 1);
    // The circles differ in nothing but the tag, which therefore plays no part in deciding what is
    // a duplicate. Dropping comes before the capacity is worked out, so it is 100 + 1 and not 100
    // + 2.
    outline.set_current_tag(2);
    outline.add_circle({0, 0}, 1);
    int32_t capacity = 0;
    bool has_clear = false;
    EXPECT_EQ(calc_list_add_outline_normalized(outline, list, capacity, has_clear), 1);
    EXPECT_EQ(capacity, 101);
    EXPECT_EQ(tags_of(read_back(list)), (std::vector<int32_t>{2})) << "the last of a run survives";
}

// One list holding every kind polycalc's reader gives.
void fill_every_kind(polycalc_api::list list) {
    const polycalc_table& pc = polycalc();
    const geo_point c{1, 2}, a{0, 0}, b{2, 0};
    const geo_point tri[3] = {{0, 0}, {1, 0}, {0, 1}};
    const arc_vertex disc[2] = {{0, 5, 5, 2, 0, 180}, {0, 5, 5, 2, 180, 360}};
    const arc_vertex arc{0.1, 0, 0, 2, 0, 90};
    const arc_vertex path[2] = {{0.1, 0, 0, 0, 0, 0}, {0.1, 1, 0, 0, 0, 0}};
    int32_t tag = 1;
    // An object takes the tag set just before it, so next() must run before the insert; the comma
    // operator guarantees that order. Tags run from 1 to 7 as inserted.
    const auto next = [&] { pc.set_tag(list, tag++); };
    next(), pc.insert_round(list, &c, 1.0);
    next(), pc.insert_polygon(list, tri, 3);
    next(), pc.insert_line(list, &a, &b, 0.2);
    next(), pc.insert_rect(list, 0, 0, 2, 1);
    next(), pc.insert_arc_polygon(list, disc, 2);
    next(), pc.insert_arc(list, &arc);
    next(), pc.insert_arc_polyline(list, path, 2);
}

TEST_F(CalcOutline, ReadBackByResultCode) {
    fill_every_kind(list);
    ASSERT_EQ(kinds_of(read_back(list)), "RPLQACY");
    Tbase_shapeEx outline;
    calc_list_read_outline(list, outline);
    ASSERT_EQ(outline.size(), 6) << "the arc polyline adds nothing";
    EXPECT_EQ(outline.tags(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    const int32_t types[] = {SHAPE_CIRCLE, SHAPE_POLYGON, SHAPE_TRACK, SHAPE_RECT, SHAPE_ARC_POLYGON, SHAPE_ARC};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(outline.at(i).type(), types[i]) << i;
    // Sizes come back 1e-8 larger than they were inserted: the round of 1.0 and, below, the line
    // of width 0.2.
    EXPECT_DOUBLE_EQ(outline.at(0).payload_as<shape_circle>()->diameter, 1.0 + 1e-8);
    const shape_track& t = *outline.at(2).payload_as<shape_track>();
    EXPECT_DOUBLE_EQ(t.w, 0.2 + 1e-8);
    EXPECT_EQ(t.rect_pen, 0);
    const shape_arc& arc = *outline.at(5).payload_as<shape_arc>();
    // The arc was inserted with a width of 0.1, which does not come through.
    EXPECT_EQ(arc.width, 0.0);
    EXPECT_EQ(arc.diameter, 2.0);
    EXPECT_EQ(arc.end_angle, 90.0);

    // A second read starts from the list's beginning again.
    calc_list_read_outline(list, outline);
    // Reading appends without clearing the outline, so six shapes and six more make twelve.
    EXPECT_EQ(outline.size(), 12);
}

TEST_F(CalcOutline, ReadBackAsRegions) {
    fill_every_kind(list);
    Tbase_shapeEx outline;
    {
        // The guard holds the global switch on for this block alone; the check after it confirms
        // that the switch went back to false.
        calc_switch_guard regions(calc_read_as_regions, true);
        calc_list_read_outline(list, outline);
    }
    EXPECT_FALSE(calc_read_as_regions.load());
    ASSERT_EQ(outline.size(), 6);
    const int32_t types[] = {SHAPE_ARC_POLYGON, SHAPE_POLYGON, SHAPE_ARC_POLYGON,
                             SHAPE_POLYGON,     SHAPE_ARC_POLYGON, SHAPE_ARC};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(outline.at(i).type(), types[i]) << i;
    const shape_arc_polygon& disc = *outline.at(0).payload_as<shape_arc_polygon>();
    ASSERT_EQ(disc.count, 2);
    EXPECT_EQ(disc.vertices[0].x, 1.0);
    EXPECT_EQ(disc.vertices[1].start_angle, 180.0);
    EXPECT_EQ(disc.vertices[1].end_angle, 360.0);
    // The line from (0, 0) to (2, 0): half circles from 90 about the start, from 270 about the end.
    const shape_arc_polygon& line = *outline.at(2).payload_as<shape_arc_polygon>();
    ASSERT_EQ(line.count, 2);
    EXPECT_DOUBLE_EQ(line.vertices[0].start_angle, 90.0);
    EXPECT_DOUBLE_EQ(line.vertices[0].end_angle, 270.0);
    EXPECT_EQ(line.vertices[1].x, 2.0);
    // End angles are not wrapped at 360: a half circle from 270 ends at 270 + 180 = 450, which
    // keeps the end above the start.
    EXPECT_DOUBLE_EQ(line.vertices[1].end_angle, 450.0);
    EXPECT_DOUBLE_EQ(line.vertices[1].diameter, 0.2 + 1e-8);
    EXPECT_EQ(line.vertices[1].width, 0.0);
    const shape_polygon& rect = *outline.at(3).payload_as<shape_polygon>();
    ASSERT_EQ(rect.count, 4);
    EXPECT_DOUBLE_EQ(rect.points[1].y, 1.0 + 1e-8);
    EXPECT_DOUBLE_EQ(rect.points[3].x, 2.0 + 1e-8);
}

TEST_F(CalcOutline, TagBaseAndIndexTags) {
    Tbase_shapeEx outline;
    outline.set_current_tag(-3);
    outline.add_circle({0, 0}, 1);
    outline.set_current_tag(4);
    outline.add_rect({0, 0}, {1, 1});
    outline.set_current_tag(std::numeric_limits<int32_t>::max());
    outline.add_rect({0, 0}, {1, 1});
    // The base is added to the shape's tag: 10 - 3 = 7 and 10 + 4 = 14. For the third shape, 10
    // plus the largest int32_t does not fit, and it is left out of the list.
    EXPECT_EQ(outline.add_to_calc_with_tag_base(list, 10), 0);
    EXPECT_EQ(tags_of(read_back(list)), (std::vector<int32_t>{7, 14})) << "a tag past the range names nothing";
    outline.number_tags_by_index();
    EXPECT_EQ(outline.tags(), (std::vector<int32_t>{0, 1, 2}));
}

TEST(CalcCompare, OrdersWithoutOverflow) {
    const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    std::vector<int_pair_record> pairs{{0, hi}, {1, lo}, {2, 0}, {3, -1}, {4, hi}};
    // Comparing by subtraction would fail here, since lo - hi does not fit in 32 bits. The two
    // records holding hi may come out in either order, so only the second members are checked.
    std::qsort(pairs.data(), pairs.size(), sizeof(int_pair_record), compare_pair_by_second);
    EXPECT_EQ(pairs[0].second, lo);
    EXPECT_EQ(pairs[1].second, -1);
    EXPECT_EQ(pairs[2].second, 0);
    EXPECT_EQ(pairs[4].second, hi);

    std::vector<net_candidate_record> nets{{hi, 0, 3, 0}, {lo, 0, 0xf0000005u, 0}, {0, 0, 5, 0}, {-1, 0, 0x10000005u, 0}};
    std::qsort(nets.data(), nets.size(), sizeof(net_candidate_record), net_candidate_compare_key);
    EXPECT_EQ(nets.front().key, lo);
    EXPECT_EQ(nets.back().key, hi);
    // 0xf0000005 has its top bit set: taken as signed it would be negative and fall behind 5, so
    // its place at the front needs an unsigned comparison.
    std::qsort(nets.data(), nets.size(), sizeof(net_candidate_record), net_candidate_compare_pins);
    // Five pins three times, ordered by the whole word; then three pins.
    EXPECT_EQ(nets[0].pins, 0xf0000005u);
    EXPECT_EQ(nets[1].pins, 0x10000005u);
    EXPECT_EQ(nets[2].pins, 5u);
    EXPECT_EQ(nets[3].pins, 3u);
}

std::vector<int32_t> percents;
int32_t record_percent(int32_t percent) {
    percents.push_back(percent);
    return 0;
}

TEST(HostProgress, ThePercentOnly) {
    percents.clear();
    host_progress_callback = record_percent;
    // 1 of 3 is reported as 33. Of 40, 7 and 9 only the 40 is passed on, ignore_progress passes
    // nothing, and without a callback the 60 goes nowhere.
    report_list_progress(1, 3);
    forward_progress_to_host(40, 7, 9);
    EXPECT_EQ(ignore_progress(50, 1, 1), 0);
    host_progress_callback = nullptr;
    forward_progress_to_host(60, 0, 0);
    EXPECT_EQ(percents, (std::vector<int32_t>{33, 40}));
}

}  // namespace
