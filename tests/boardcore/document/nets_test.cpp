// Nets from copper through drill spans, on boards built in code and run
// through the real polycalc.so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "document/bindings/polycalc_binding.h"
#include "net_board.h"

using namespace dova::boardcore;
using dova::test::net_board;

namespace {

constexpr uint32_t top_kind = 11, inner_kind = 30, bottom_kind = 21, drill_kind = 50;

// Every copper item carries a net from 1 to the net count.
void expect_items_tagged(const pcb_work& w) {
    for (const layer_ptr& l : w.layers) {
        if (l->kind != top_kind && l->kind != inner_kind && l->kind != bottom_kind) continue;
        for (const auto& sub : l->sublayers)
            for (const item_ptr& item : sub->items) {
                EXPECT_GE(item->tag, 1) << l->name;
                EXPECT_LE(item->tag, static_cast<int32_t>(w.nets.size())) << l->name;
            }
    }
}

// The two-layer board of the net tests (mm):
//   top: via pad (10,10) with a track to pad (20,10); pad (25,10) alone;
//        pads (30,0) (35,0) (40,0) on one track; a lone track (0,30)-(10,30)
//   bottom: via pad (10,10) with a track to pad (10,20); pads (48,20) and
//        (52,20), a track from (48,20) to (48,30)
//   drill: a hole at (10,10), one at (70,40) in no copper
// Parts: U1 (top) pins on (20,10) and (25,10); U2 (top) on the three pads;
// B1 (bottom, mirrored) at (50,20) with pins at package x -2 and +2; B2
// (bottom) on (10,20); S1 (bottom) over the lone top track.
struct two_layer_board : net_board {
    gbr_layer& top = layer(top_kind, "top");
    gbr_layer& bottom = layer(bottom_kind, "bottom");
    gbr_layer& drill = layer(drill_kind, "drill");

    two_layer_board() {
        pad(top, 10, 10);
        track(top, 10, 10, 20, 10);
        pad(top, 20, 10);
        pad(top, 25, 10);
        for (double x : {30.0, 35.0, 40.0}) pad(top, x, 0);
        track(top, 30, 0, 40, 0);
        track(top, 0, 30, 10, 30);
        pad(bottom, 10, 10);
        track(bottom, 10, 10, 10, 20);
        pad(bottom, 10, 20);
        pad(bottom, 48, 20);
        pad(bottom, 52, 20);
        track(bottom, 48, 20, 48, 30);
        pad(drill, 10, 10, dova::test::hole_aperture);
        pad(drill, 70, 40, dova::test::hole_aperture);  // through no copper

        pcb_package& two = package("TWO", {{-2.5, 0}, {2.5, 0}});
        pcb_package& three = package("THREE", {{-5, 0}, {0, 0}, {5, 0}});
        pcb_package& narrow = package("NARROW", {{-2, 0}, {2, 0}});
        pcb_package& one = package("ONE", {{0, 0}});
        part("U1", 22.5, 10, 0, two, 0);
        part("U2", 35, 0, 0, three, 0);
        part("B1", 50, 20, 0, narrow, 1, 1);
        part("B2", 10, 20, 0, one, 1);
        part("S1", 5, 30, 0, one, 1);
    }
    const pcb_part& named(const char* name) const {
        for (const pcb_part& p : w->parts)
            if (p.name == name) return p;
        throw std::runtime_error(name);
    }
};

TEST(Nets, TwoLayerBoardThroughAVia) {
    ASSERT_EQ(bind_polycalc(), 0);
    two_layer_board b;
    ASSERT_TRUE(b.w->extract_nets());
    const pcb_work& w = *b.w;

    ASSERT_EQ(w.nets.size(), 6u) << "three pins, the via with two, three of one pin, the lone track";
    for (size_t i = 0; i < w.nets.size(); ++i) {
        EXPECT_EQ(w.nets[i].number, static_cast<int32_t>(i + 1));
        EXPECT_EQ(w.nets[i].name, "$_" + std::to_string(i + 1));
        EXPECT_EQ(w.nets[i].kind, 0);
    }
    expect_items_tagged(w);

    EXPECT_EQ(b.named("U2").pin_nets, (std::vector<int32_t>{1, 1, 2, 1, 3, 1})) << "the three-pin group is net 1";
    EXPECT_EQ(net_board::tag_at(b.top, 35, 0), 1);
    // Top and bottom copper under one hole form one net, the two-pin one.
    EXPECT_EQ(net_board::tag_at(b.top, 10, 10), 2);
    EXPECT_EQ(net_board::tag_at(b.top, 15, 10), 2);
    EXPECT_EQ(net_board::tag_at(b.bottom, 10, 15), 2);
    EXPECT_EQ(b.named("U1").pin_nets[1], 2);
    EXPECT_EQ(b.named("B2").pin_nets, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(w.nets[1].pins, (std::vector<int32_t>{1, 1, 4, 1})) << "part numbers from 1, then pin numbers";
    // One pin each: the top pad comes before the bottom ones.
    EXPECT_EQ(net_board::tag_at(b.top, 25, 10), 3);
    // The lone track is its own net, last: no pins.
    EXPECT_EQ(net_board::tag_at(b.top, 5, 30), 6);
    EXPECT_TRUE(b.named("S1").pin_nets.empty()) << "a bottom part over top copper only";
    // The mirrored part: pin 1 at package x -2 lands on (52,20), pin 2 on
    // the pad with the track.
    const pcb_part& b1 = b.named("B1");
    ASSERT_EQ(b1.pin_nets.size(), 4u);
    EXPECT_EQ(b1.pin_nets[1], net_board::tag_at(b.bottom, 52, 20));
    EXPECT_EQ(b1.pin_nets[3], net_board::tag_at(b.bottom, 48, 25));
    EXPECT_NE(b1.pin_nets[1], b1.pin_nets[3]);
    ASSERT_EQ(b.drill.item_count(), 2) << "drill layers are not rebuilt";
    EXPECT_EQ(b.drill.first_sublayer().items[0]->tag, 2) << "a hole carries the net it joins";
    EXPECT_EQ(b.drill.first_sublayer().items[1]->tag, 0);
}

TEST(Nets, EqualGroupsNumberTheSameWayEveryTime) {
    ASSERT_EQ(bind_polycalc(), 0);
    // B1's two pads are both bottom groups of one pin: only the group order
    // tells them apart.
    std::vector<int32_t> first;
    for (int run = 0; run < 3; ++run) {
        two_layer_board b;
        ASSERT_TRUE(b.w->extract_nets());
        const std::vector<int32_t> nets = b.named("B1").pin_nets;
        if (run == 0) first = nets;
        EXPECT_EQ(nets, first) << "run " << run;
    }
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(std::min(first[1], first[3]), 4);
    EXPECT_EQ(std::max(first[1], first[3]), 5);
}

TEST(Nets, DrillSpansJoinOnlyTheLayersInside) {
    ASSERT_EQ(bind_polycalc(), 0);
    struct row {
        const char* name;
        int32_t first, last;
        size_t nets;
        std::vector<int32_t> same_net_as_top;  // copper positions joined with the top layer
    };
    const row rows[] = {
        {"one layer: takes no part", 0, 0, 4, {0}},
        {"default span", 0, 255, 1, {0, 1, 2, 3}},
        {"blind: the first two of four", 0, 1, 3, {0, 1}},
        {"buried: the inner two", 1, 2, 3, {0}},
        {"reversed", 3, 0, 4, {0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        net_board b;
        std::vector<gbr_layer*> copper{&b.layer(top_kind), &b.layer(inner_kind), &b.layer(inner_kind),
                                       &b.layer(bottom_kind)};
        for (gbr_layer* l : copper) net_board::pad(*l, 0, 0);
        gbr_layer& drill = b.layer(drill_kind);
        net_board::pad(drill, 0, 0, dova::test::hole_aperture);
        drill.span_first = r.first;
        drill.span_last = r.last;
        ASSERT_TRUE(b.w->extract_nets());
        EXPECT_EQ(b.w->nets.size(), r.nets);
        const int32_t top_net = net_board::tag_at(*copper[0], 0, 0);
        for (size_t p = 0; p < copper.size(); ++p) {
            const bool joined = std::find(r.same_net_as_top.begin(), r.same_net_as_top.end(),
                                          static_cast<int32_t>(p)) != r.same_net_as_top.end();
            EXPECT_EQ(net_board::tag_at(*copper[p], 0, 0) == top_net, joined) << "copper position " << p;
        }
    }
}

TEST(Nets, NegativeLayerIsTheExtentsMinusItsClearances) {
    ASSERT_EQ(bind_polycalc(), 0);
    net_board b;
    gbr_layer& outline = b.layer(60, "outline");
    const geo_point frame[] = {{0, 0}, {dova::test::mm(20), 0}, {dova::test::mm(20), dova::test::mm(10)},
                               {0, dova::test::mm(10)}};
    outline.first_sublayer().add_polygon(polarity_dark, frame, 4);
    gbr_layer& plane = b.layer(top_kind, "plane");
    plane.sub_kind = static_cast<uint32_t>(-1);
    net_board::pad(plane, 5, 5);   // a 1.5 mm clearance
    net_board::pad(plane, 15, 5);  // and another
    ASSERT_TRUE(b.w->extract_nets());

    double area = 0;
    for (const auto& sub : plane.sublayers)
        for (const item_ptr& item : sub->items) area += item->area();
    const double hole = std::numbers::pi * dova::test::mm(0.75) * dova::test::mm(0.75);
    const double expected = dova::test::mm(20) * dova::test::mm(10) - 2 * hole;
    EXPECT_NEAR(area, expected, 0.05 * hole) << "the plane minus two clearances";
    EXPECT_EQ(b.w->nets.size(), 1u);
    EXPECT_EQ(net_board::tag_at(plane, 10, 5), 1);
    EXPECT_EQ(net_board::tag_at(plane, 5, 5), -1) << "the clearance holds no copper";
    expect_items_tagged(*b.w);
}

TEST(Nets, NoCopperEmptiesPinsAndNetsAndRebuildsNothing) {
    ASSERT_EQ(bind_polycalc(), 0);
    net_board b;
    gbr_layer& drill = b.layer(drill_kind);
    net_board::pad(drill, 0, 0, dova::test::hole_aperture);
    const gbr_item* hole = drill.first_sublayer().items[0].get();
    pcb_package& one = b.package("ONE", {{0, 0}});
    b.part("U1", 0, 0, 0, one, 0).pin_nets = {1, 1};
    b.w->nets.emplace_back().number = 1;
    ASSERT_TRUE(b.w->extract_nets());
    EXPECT_TRUE(b.w->nets.empty());
    EXPECT_TRUE(b.w->parts[0].pin_nets.empty());
    EXPECT_EQ(drill.first_sublayer().items[0].get(), hole);
}

TEST(Nets, BoardWithoutPartsNumbersByLayerClass) {
    ASSERT_EQ(bind_polycalc(), 0);
    net_board b;
    gbr_layer& bottom = b.layer(bottom_kind);
    gbr_layer& top = b.layer(top_kind);
    net_board::pad(bottom, 0, 0);
    net_board::pad(top, 10, 0);
    ASSERT_TRUE(b.w->extract_nets());
    EXPECT_EQ(net_board::tag_at(top, 10, 0), 1) << "top copper first, whatever the layer order";
    EXPECT_EQ(net_board::tag_at(bottom, 0, 0), 2);
}

TEST(Nets, ArcsAndPolygonsSurviveTheRebuild) {
    ASSERT_EQ(bind_polycalc(), 0);
    net_board b;
    gbr_layer& top = b.layer(top_kind);
    top.first_sublayer().add_arc(dova::test::track_aperture, polarity_dark, dova::test::mm_point(5, 0),
                                 dova::test::mm(10), 0, 180);
    const geo_point square[] = {{dova::test::mm(20), 0}, {dova::test::mm(22), 0}, {dova::test::mm(22), dova::test::mm(2)},
                                {dova::test::mm(20), dova::test::mm(2)}};
    top.first_sublayer().add_polygon(polarity_dark, square, 4);
    double before = 0;
    for (const item_ptr& item : top.first_sublayer().items) before += item->area();
    ASSERT_TRUE(b.w->extract_nets());
    double after = 0;
    for (const auto& sub : top.sublayers)
        for (const item_ptr& item : sub->items) after += item->area();
    EXPECT_NEAR(after, before, 0.01 * before);
    EXPECT_EQ(b.w->nets.size(), 2u);
}

TEST(Nets, PadInsideAPourClearanceIsItsOwnNet) {
    // The pour's clearance is a contour of the pour: it must neither join
    // the pad it surrounds nor answer for the pin on that pad.
    ASSERT_EQ(bind_polycalc(), 0);
    net_board b;
    gbr_layer& top = b.layer(top_kind);
    const auto square = [](double half) {
        return std::vector<geo_point>{dova::test::mm_point(10 - half, 10 - half), dova::test::mm_point(10 + half, 10 - half),
                                      dova::test::mm_point(10 + half, 10 + half), dova::test::mm_point(10 - half, 10 + half)};
    };
    const std::vector<geo_point> pour = square(10), clearance = square(3);
    top.first_sublayer().add_polygon(polarity_dark, pour.data(), 4);
    top.first_sublayer().add_polygon(polarity_clear, clearance.data(), 4);
    net_board::pad(top, 10, 10);
    b.part("U1", 10, 10, 0, b.package("ONE", {{0, 0}}), 0);
    ASSERT_TRUE(b.w->extract_nets());
    ASSERT_EQ(b.w->nets.size(), 2u);
    EXPECT_EQ(net_board::tag_at(top, 10, 10), 1) << "the pad with the pin";
    EXPECT_EQ(net_board::tag_at(top, 2, 2), 2) << "the pour";
    EXPECT_EQ(net_board::tag_at(top, 8, 10), -1) << "the clearance stays clear";
    EXPECT_EQ(b.w->parts[0].pin_nets, (std::vector<int32_t>{1, 1}));
    expect_items_tagged(*b.w);
}

}  // namespace
