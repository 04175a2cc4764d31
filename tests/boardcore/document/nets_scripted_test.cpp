// Net extraction when polycalc fails a step (the scripted stand-in of
// tests/boardcore/output/scripted_polycalc.cpp): the document stays as it
// was, items, nets and pin lists alike.
#include <gtest/gtest.h>

#include "net_board.h"
#include "scripted_calc.h"

using namespace dova::boardcore;
using dova::test::net_board;

namespace {

TEST(NetsScripted, FailedSeparationLeavesTheDocument) {
    dova::test::scripted_calc& poly = dova::test::scripted_polycalc();
    ASSERT_TRUE(poly.set_failing && poly.lists_alive);
    net_board b;
    gbr_layer& top = b.layer(11);
    gbr_layer& bottom = b.layer(21);
    net_board::pad(top, 0, 0);
    net_board::pad(bottom, 0, 0);
    net_board::pad(b.layer(50), 0, 0, dova::test::hole_aperture);
    pcb_package& one = b.package("ONE", {{0, 0}});
    b.part("U1", 0, 0, 0, one, 0).pin_nets = {1, 1};
    b.w->nets.emplace_back().number = 1;
    b.w->nets[0].name = "KEEP";
    const gbr_item* top_item = top.first_sublayer().items[0].get();
    const gbr_item* bottom_item = bottom.first_sublayer().items[0].get();

    poly.set_failing(true);
    EXPECT_FALSE(b.w->extract_nets());
    poly.set_failing(false);
    EXPECT_EQ(top.item_count(), 1);
    EXPECT_EQ(top.first_sublayer().items[0].get(), top_item);
    EXPECT_EQ(bottom.first_sublayer().items[0].get(), bottom_item);
    ASSERT_EQ(b.w->nets.size(), 1u);
    EXPECT_EQ(b.w->nets[0].name, "KEEP");
    EXPECT_EQ(b.w->parts[0].pin_nets, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(poly.lists_alive(), 0) << "every list made was freed";

    // The same board extracts when the stand-in succeeds: it puts every
    // object of a layer into one group.
    EXPECT_TRUE(b.w->extract_nets());
    EXPECT_EQ(b.w->nets.size(), 1u);
    EXPECT_EQ(b.w->nets[0].name, "$_1");
}

}  // namespace
