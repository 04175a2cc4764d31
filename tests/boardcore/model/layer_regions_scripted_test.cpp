// A layer's outline caches when polycalc reports failure, through the
// scripted stand-in (tests/boardcore/output/scripted_polycalc.cpp): the
// failed cache stays empty, the call says so, the items stay as they were.
#include <gtest/gtest.h>

#include "document/polycalc_binding.h"
#include "dynlib/dynlib.h"
#include "model/gbr_item_text.h"
#include "model/gbr_layer.h"
#include "model/layer_regions.h"
#include "test_support.h"

using namespace dova::boardcore;

namespace {

struct scripted_calc {
    dova::platform::dynamic_library lib;
    void (*set_failing)(bool) = nullptr;
    void (*set_failing_union)(bool) = nullptr;
    int32_t (*lists_alive)() = nullptr;

    scripted_calc() {
        const auto path = dova::test::test_module("scripted_polycalc.so");
        // If binding or opening fails, the pointers stay null; each test asserts the ones it needs
        // before calling them.
        if (bind_polycalc_file(path.string()) != 0 || !lib.open(path)) return;
        set_failing = reinterpret_cast<void (*)(bool)>(lib.symbol("scripted_set_failing"));
        set_failing_union = reinterpret_cast<void (*)(bool)>(lib.symbol("scripted_set_failing_union"));
        lists_alive = reinterpret_cast<int32_t (*)()>(lib.symbol("scripted_lists_alive"));
    }
};

scripted_calc& calc() {
    // Loaded on first use and shared by the tests, so the failure switches outlive a single test.
    // A test that turns one on has to turn it off again.
    static scripted_calc c;
    return c;
}

void add_square(gbr_layer& layer, uint8_t polarity, double x, double size) {
    const geo_point p[] = {{x, 0}, {x + size, 0}, {x + size, size}, {x, size}};
    layer.first_sublayer().add_polygon(polarity, p, 4);
}

TEST(LayerRegionsScripted, FailedUnionLeavesNoUnionsAndReportsIt) {
    scripted_calc& poly = calc();
    ASSERT_TRUE(poly.set_failing && poly.set_failing_union && poly.lists_alive);
    gbr_layer layer("L", nullptr);
    add_square(layer, polarity_dark, 0, 1);
    // The squares overlap between x = 0.5 and 1, so they belong to one region whose union is then
    // made to fail.
    add_square(layer, polarity_dark, 0.5, 1);
    const gbr_item* first = layer.first_sublayer().items[0].get();
    poly.set_failing_union(true);
    Tbase_shapeEx out;
    // The circle is there beforehand: a failed collection must neither add to the caller's list
    // nor clear it, so its size stays 1.
    out.add_circle({0, 0}, 1);
    EXPECT_FALSE(layer.collect_region_outlines(out));
    std::vector<Tbase_shapeEx> each;
    EXPECT_FALSE(layer.collect_region_outlines_each(each));
    poly.set_failing_union(false);
    EXPECT_EQ(out.size(), 1);
    EXPECT_TRUE(each.empty());
    // The separation itself succeeded, so the region remains, with an empty union. Callers must go
    // by the return value and not by whether regions exist.
    ASSERT_EQ(layer.regions.size(), 1u);
    EXPECT_EQ(layer.regions[0]->union_outline.size(), 0);
    EXPECT_EQ(layer.item_count(), 2);
    EXPECT_EQ(layer.first_sublayer().items[0].get(), first);
    EXPECT_EQ(poly.lists_alive(), 0);
}

TEST(LayerRegionsScripted, FailedPolarityResolutionLeavesTheCachesEmpty) {
    scripted_calc& poly = calc();
    ASSERT_TRUE(poly.set_failing && poly.lists_alive);
    gbr_layer layer("L", nullptr);
    add_square(layer, polarity_dark, 0, 4);
    add_square(layer, polarity_clear, 1, 1);
    // Both caches are filled while polycalc still works, so the failing calls below have old
    // contents to clear. Stale shapes left there would look like a valid result.
    ASSERT_TRUE(layer.build_merged_outline());
    ASSERT_TRUE(layer.build_separated_regions());
    ASSERT_FALSE(layer.regions.empty());

    poly.set_failing(true);
    Tbase_shapeEx out;
    // The request rebuilds the merged outline instead of handing out the cached one, and in doing
    // so drops the regions too.
    EXPECT_FALSE(layer.get_merged_outline(out));
    EXPECT_EQ(out.size(), 0);
    EXPECT_EQ(layer.merged_outline.size(), 0);
    EXPECT_TRUE(layer.regions.empty());
    std::vector<outline_region*> got;
    EXPECT_FALSE(layer.get_regions(got));
    EXPECT_TRUE(got.empty());
    poly.set_failing(false);
    EXPECT_EQ(layer.item_count(), 2);
    EXPECT_EQ(poly.lists_alive(), 0);
}

TEST(LayerRegionsScripted, FailedSeparationLeavesTheOutline) {
    scripted_calc& poly = calc();
    ASSERT_TRUE(poly.set_failing);
    Tbase_shapeEx outline;
    // The tag is set before the shape is added and sticks to it; the value 7 shows further down
    // that the split carries tags over.
    outline.set_current_tag(7);
    outline.add_rect({0, 0}, {1, 1});
    region_list regions;
    poly.set_failing(true);
    EXPECT_FALSE(outline_split_regions(outline, regions));
    poly.set_failing(false);
    // The split takes shapes out of the source list only once the separation has worked, so after
    // a failure the caller still has its outline and can try again.
    EXPECT_EQ(outline.size(), 1);
    EXPECT_TRUE(regions.empty());
    ASSERT_TRUE(outline_split_regions(outline, regions));
    // On success the shapes have moved to the regions and the source list is left empty.
    EXPECT_EQ(outline.size(), 0);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0]->contours.tags(), std::vector<int32_t>{7});
}

// Word grouping reads the separation's result code: a failed separation
// leaves the single characters as they are.
TEST(LayerRegionsScripted, FailedWordSeparationLeavesTheCharacters) {
    // The two characters stand 0.06 apart at a character width of 0.05, near enough to be read as
    // one word.
    scripted_calc& poly = calc();
    ASSERT_TRUE(poly.set_failing && poly.lists_alive);
    gbr_layer layer("get_X/Y", nullptr);
    for (const char* c : {"R", "7"}) {
        text_record r;
        r.height = 0.08;
        r.char_width = 0.05;
        r.x = c[0] == 'R' ? 0.0 : 0.06;
        r.text = c;
        r.style = 1;
        layer.first_sublayer().add_text(r);
    }
    const gbr_item* first = layer.first_sublayer().items[0].get();
    poly.set_failing(true);
    layer.group_characters_into_words();
    // The switch is turned off before the assertions, because a failing ASSERT leaves the test at
    // once.
    poly.set_failing(false);
    ASSERT_EQ(layer.item_count(), 2);
    // The same pointer shows that the character item was left in place, not removed and made anew.
    EXPECT_EQ(layer.first_sublayer().items[0].get(), first);
    EXPECT_EQ(poly.lists_alive(), 0);

    layer.group_characters_into_words();  // the stand-in puts both in one group
    ASSERT_EQ(layer.item_count(), 1);
    EXPECT_EQ(static_cast<const gbr_item_text&>(*layer.first_sublayer().items[0]).text, "R7");
}

}  // namespace
