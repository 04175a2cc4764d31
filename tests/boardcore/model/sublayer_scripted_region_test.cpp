// Region merging when polycalc's polarity resolution fails: a scripted
// stand-in (tests/boardcore/output/scripted_polycalc.cpp), bound in a
// program of its own so that the real library never fills the table.
#include <gtest/gtest.h>

#include "model/gbr_item_trace.h"
#include "model/gbr_sublayer.h"
#include "scripted_calc.h"

using namespace dova::boardcore;

namespace {

TEST(GbrSublayerScriptedRegion, FailedResolutionKeepsThePieces) {
    dova::test::scripted_calc& poly = dova::test::scripted_polycalc();
    ASSERT_TRUE(poly.set_failing && poly.lists_alive);
    const geo_point square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const geo_point inner[] = {{0.2, 0.2}, {0.4, 0.2}, {0.4, 0.4}};
    for (bool failing : {true, false}) {
        SCOPED_TRACE(failing ? "failing" : "succeeding");
        poly.set_failing(failing);
        gbr_sublayer s("l", nullptr);
        s.open_region();
        s.add_polygon(polarity_dark, square, 4);
        s.add_polygon(polarity_clear, inner, 3);
        const gbr_item* first = s.items[0].get();
        s.merge_region_items();
        EXPECT_EQ(s.region_start, -1);
        EXPECT_EQ(poly.lists_alive(), 0);
        if (failing) {
            ASSERT_EQ(s.items.size(), 2u);
            EXPECT_EQ(s.items[0].get(), first);
            EXPECT_EQ(s.items[1]->polarity, polarity_clear);
        } else {
            // The stand-in keeps the dark objects: one new dark trace.
            ASSERT_EQ(s.items.size(), 1u);
            EXPECT_NE(s.items[0].get(), first);
            EXPECT_EQ(s.items[0]->polarity, polarity_dark);
        }
    }
    poly.set_failing(false);
}

}  // namespace
