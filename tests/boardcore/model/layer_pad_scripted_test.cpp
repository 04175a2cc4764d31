// Pad outlines to flashes when polycalc reports failure, through the
// scripted stand-in (tests/boardcore/output/scripted_polycalc.cpp): the
// layer keeps its sub-layers and items and the call says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/gbr_dcode_table.h"
#include "model/gbr_layer.h"
#include "scripted_calc.h"

using namespace dova::boardcore;

namespace {

void add_square(gbr_sublayer& sub, uint8_t polarity, double x, double size) {
    // The lower left corner is at (x, 0), with the other corners following counter-clockwise.
    const geo_point p[] = {{x, 0}, {x + size, 0}, {x + size, size}, {x, size}};
    sub.add_polygon(polarity, p, 4);
}

// A snapshot of the sub-layer names and item lists in order. The defaulted comparison goes through
// both vectors, so a renamed, reordered, added or lost entry makes two states differ.
struct layer_state {
    std::vector<std::string> names;
    std::vector<item_list> items;
    explicit layer_state(const gbr_layer& l) {
        for (const auto& sub : l.sublayers) {
            names.push_back(sub->name);
            items.push_back(sub->items);
        }
    }
    bool operator==(const layer_state&) const = default;
};

TEST(PadFlashesScripted, AFailedResolutionOrSeparationLeavesTheLayerAsItWas) {
    dova::test::scripted_calc& poly = dova::test::scripted_polycalc();
    ASSERT_TRUE(poly.set_failing && poly.lists_alive);
    struct row {
        const char* name;
        bool with_clear;  // the resolution runs (and fails) first
    };
    // A clear item makes the conversion resolve polarity first, so that step is the one to fail;
    // with dark items alone it goes straight on to the separation.
    for (const row& r : {row{"resolution", true}, row{"separation", false}}) {
        SCOPED_TRACE(r.name);
        gbr_dcode_table table;
        gbr_layer layer("L", &table);
        add_square(layer.add_sublayer("one"), polarity_dark, 0, 4);
        gbr_sublayer& two = layer.add_sublayer("two");
        // The small square spans 1 to 2 in x and 0 to 1 in y, inside the 4 x 4 one, so as a clear
        // item it really cuts something.
        add_square(two, r.with_clear ? polarity_clear : polarity_dark, 1, 1);
        const layer_state before(layer);

        poly.set_failing(true);
        EXPECT_FALSE(layer.convert_pad_outlines_to_flashes(nullptr));
        EXPECT_EQ(layer_state(layer), before);
        // With no clear item, flattening has nothing to resolve and succeeds even while polycalc
        // is set to fail.
        EXPECT_EQ(layer.flatten_polarity(), !r.with_clear);
        EXPECT_EQ(layer_state(layer), before);
        std::vector<Tbase_shapeEx> pads;
        EXPECT_FALSE(layer.split_outline_into_pads(pads));
        EXPECT_TRUE(pads.empty());
        // No aperture may be left behind in the table by a conversion that did not finish.
        EXPECT_EQ(table.apertures().size(), 0);
        poly.set_failing(false);
        // The failure paths have to release the polycalc lists they created, not just the
        // successful one.
        EXPECT_EQ(poly.lists_alive(), 0);

        // The stand-in puts everything into one group: one pad.
        EXPECT_TRUE(layer.convert_pad_outlines_to_flashes(nullptr));
        ASSERT_EQ(layer.sublayers.size(), 1u);
        EXPECT_EQ(layer.sublayers[0]->count(), 1);
        EXPECT_EQ(poly.lists_alive(), 0);
    }
}

}  // namespace
