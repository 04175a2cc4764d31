// Pad finding through the scripted polycalc stand-in
// (tests/boardcore/output/scripted_polycalc.cpp), which records the four
// outlines handed to the pad search and finds what the test scripted.
#include <gtest/gtest.h>

#include <vector>

#include "document/exports/naming_exports.h"
#include "net_board.h"
#include "scripted_calc.h"
#include "scripted_polycalc.h"

using namespace dova::boardcore;
using dova::test::mm;
using dova::test::net_board;

namespace {

struct recorder {
    void (*clear)() = nullptr;
    void (*add_polygon)(const geo_point*, int32_t, int32_t) = nullptr;
    const std::vector<scripted_object>* (*inputs)() = nullptr;
    explicit recorder(dova::test::scripted_calc& c) {
        clear = reinterpret_cast<void (*)()>(c.lib.symbol("scripted_clear"));
        add_polygon = reinterpret_cast<void (*)(const geo_point*, int32_t, int32_t)>(c.lib.symbol("scripted_add_polygon"));
        inputs = reinterpret_cast<const std::vector<scripted_object>* (*)()>(c.lib.symbol("scripted_pad_search_inputs"));
    }
};

// The layers are created in member order and so get the indexes 0 to 3 that find() passes;
// reordering the members would swap their roles. Silk gets no pad, which is why its outline is
// expected empty.
struct find_board : net_board {
    gbr_layer& copper = layer(11, "copper");
    gbr_layer& mask = layer(12, "mask");
    gbr_layer& silk = layer(13, "silk");
    gbr_layer& drill = layer(50, "drill");
    find_board() {
        pad(copper, 0, 0);
        pad(mask, 0, 0);
        pad(drill, 0, 0, dova::test::hole_aperture);  // 0.8 mm
    }
};

int32_t find(pcb_work& w, double drill_min_size, double mask_grow) {
    return _get_findpads(&w, 0, 1, 2, 3, 0, nullptr, nullptr, drill_min_size, mask_grow);
}

TEST(FindPadsScripted, MaskGrowthAndDrillSizeReachThePadSearch) {
    dova::test::scripted_calc& poly = dova::test::scripted_polycalc();
    // Tests that the function pointer was found, not the number of lists.
    ASSERT_TRUE(poly.lists_alive);
    recorder rec(poly);
    ASSERT_TRUE(rec.clear && rec.add_polygon && rec.inputs);
    rec.clear();
    struct row {
        const char* name;
        double mask_grow, drill_min_size;
        double mask_diameter;  // handed over [in]
        size_t holes;
    };
    const double pad_in = mm(1.5);
    // The growth is added to the diameter once, not per side: 1.5 mm is about 0.05906 in, so 0.004
    // gives about 0.06306. A tiny shrink such as -0.9e-5 still ends as the least growth of
    // 0.00032, while -0.002 is applied as it is. The 0.8 mm hole passes a least size of 0.5 mm and
    // drops out at 0.9 mm.
    for (const row& r : {row{"no growth asked: the least", 0.0, mm(0.5), pad_in + 0.00032, 1},
                         row{"within the floor: the least", -0.9e-5, mm(0.5), pad_in + 0.00032, 1},
                         row{"grown", 0.004, mm(0.5), pad_in + 0.004, 1},
                         row{"shrunk", -0.002, mm(0.5), pad_in - 0.002, 1},
                         row{"holes below the size left out", 0.0, mm(0.9), pad_in + 0.00032, 0}}) {
        SCOPED_TRACE(r.name);
        find_board b;
        EXPECT_EQ(find(*b.w, r.drill_min_size, r.mask_grow), 0) << "nothing scripted: nothing found";
        EXPECT_EQ(b.w->layer_count(), 4);
        const std::vector<scripted_object>* in = rec.inputs();
        // One copper object in every pass, though clear() ran only before the loop: each search
        // has to replace the recorded inputs, not add to them.
        ASSERT_EQ(in[0].size(), 1u);
        ASSERT_EQ(in[1].size(), 1u);
        EXPECT_NEAR(in[1][0].value, r.mask_diameter, 1e-9);
        EXPECT_TRUE(in[2].empty());
        EXPECT_EQ(in[3].size(), r.holes);
        // The mask layer itself keeps its size.
        Tbase_shapeEx mask;
        b.mask.get_outline(mask);
        geo_rect box{};
        mask.get_bounds(box);
        EXPECT_NEAR(box.x2 - box.x1, pad_in, 1e-12);
    }
    EXPECT_EQ(poly.lists_alive(), 0);
}

TEST(FindPadsScripted, EachSuccessAddsAVisibleEditableLayer) {
    dova::test::scripted_calc& poly = dova::test::scripted_polycalc();
    recorder rec(poly);
    ASSERT_TRUE(rec.clear && rec.add_polygon);
    rec.clear();
    const geo_point square[4] = {{0, 0}, {0.1, 0}, {0.1, 0.1}, {0, 0.1}};
    // The scripted polygon stays until the next clear, so each search below finds it again.
    rec.add_polygon(square, 4, 1);
    find_board b;
    EXPECT_EQ(find(*b.w, 0.01, 0.0), 1);
    EXPECT_EQ(find(*b.w, 0.01, 0.0), 1);
    ASSERT_EQ(b.w->layer_count(), 6);
    // The board starts with layers 0 to 3, so the two successful searches append 4 and 5.
    for (int32_t i : {4, 5}) {
        const gbr_layer& l = *b.w->layer(i);
        EXPECT_EQ(l.name, "pads_find");
        EXPECT_EQ(l.kind, 75u);
        EXPECT_EQ(l.visible, 1);
        EXPECT_EQ(l.editable, 1);
        EXPECT_EQ(l.item_count(), 1);
    }
    // Indexes outside the list give empty outlines.
    EXPECT_EQ(_get_findpads(b.w.get(), 40, 41, 42, 43, 0, nullptr, nullptr, 0.01, 0.0), 1);
    EXPECT_TRUE(rec.inputs()[0].empty());
    rec.clear();
    EXPECT_EQ(poly.lists_alive(), 0);
}

}  // namespace
