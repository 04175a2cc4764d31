// The stencil opening check on tiny boards built in code, through the real
// polycalc.so: one row per rule, the multi-shape regions copied apart, and
// the processing function that runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net_board.h"

using namespace dova::boardcore;
using dova::test::hole_aperture;
using dova::test::mm;
using dova::test::net_board;
using dova::test::pad_aperture;

namespace {

constexpr int32_t small = dova::test::track_aperture;  // round 0.3 mm
constexpr int32_t middle = hole_aperture;              // round 0.8 mm
constexpr int32_t large = pad_aperture;                // round 1.5 mm

// Polarity comes last with a dark default, so a row can list only aperture, x and y; a clear flash
// names it as the fourth value.
struct flash_mm {
    int32_t aperture;
    double x, y;
    uint8_t polarity = polarity_dark;
};

// The fixture makes its layers in member order, so their document indexes are fixed: openings is 2
// and pads is 3, the numbers handed to the check. Reordering the members would point the tests at
// the wrong layers.
struct stencil_board : net_board {
    gbr_layer& pads_layer = layer(580, "PADS");
    gbr_layer& ready = layer(581, "ReadyPads");
    gbr_layer& openings = layer(0, "paste");
    gbr_layer& pads = layer(11, "copper");
    void put(gbr_layer& l, const std::vector<flash_mm>& flashes) {
        for (const flash_mm& f : flashes) l.first_sublayer().add_flash(f.aperture, f.polarity, mm(f.x), mm(f.y), 0);
    }
    // Returns the first layer of that name, or null. After two runs on one board it would still
    // find the first run's result.
    const gbr_layer* result(const char* name) const {
        for (const layer_ptr& l : w->layers)
            if (l->name == name) return l.get();
        return nullptr;
    }
};

TEST(StencilCheck, EachRuleFlagsItsSide) {
    struct row {
        const char* name;
        int rule;  // 0-based switch
        std::vector<flash_mm> openings, pads;
        int32_t found_p, found_s;
    };
    const std::vector<row> rows = {
        {"extra opening", 0, {{middle, 10, 0}}, {{large, 0, 0}}, 1, 0},
        {"missing opening", 1, {{middle, 0, 0}}, {{large, 0, 0}, {large, 10, 0}}, 0, 1},
        {"split opening", 2, {{small, -0.4, 0}, {small, 0.4, 0}}, {{large, 0, 0}}, 0, 1},
        {"merged opening", 3, {{large, 0, 0}}, {{middle, -0.5, 0}, {middle, 0.5, 0}}, 1, 0},
        {"size ratio", 4, {{large, 0, 0}}, {{middle, 0, 0}}, 1, 1},
        {"safety distance", 5, {{middle, 0, 0}}, {{middle, 1.0, 0}}, 1, 1},
        {"opening exactly the pad", 4, {{large, 0, 0}}, {{large, 0, 0}}, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh board for each row keeps result() from finding an earlier row's layers.
        stencil_board b;
        b.put(b.openings, r.openings);
        b.put(b.pads, r.pads);
        int32_t switches[6] = {};
        switches[r.rule] = 1;
        ASSERT_EQ(b.w->check_stencil_openings(2, 3, mm(0.3), 90, 110, 0x0000FF, 0x00FF00, switches), 1);
        const gbr_layer* p = b.result("find_p");
        const gbr_layer* s = b.result("find_s");
        // Stops here on a missing result, since the lines below dereference both pointers.
        ASSERT_TRUE(p && s);
        EXPECT_EQ(p->item_count(), r.found_p);
        EXPECT_EQ(s->item_count(), r.found_s);
        EXPECT_EQ(p->colour, 0x0000FFu);
        EXPECT_EQ(s->colour2, 0x00FF00u);
    }
}

TEST(StencilCheck, AllSwitchesOffKeepsOnlyTheMultiShapeRegions) {
    stencil_board b;
    // An opening with a clear centre: its region is an outline and a hole.
    b.put(b.openings, {{large, 0, 0}, {middle, 0, 0, polarity_clear}, {middle, 10, 0}});
    b.put(b.pads, {{large, 0, 0}, {large, 10, 0}, {large, 30, 0}});
    int32_t off[6] = {};
    // An array of zeros and a null pointer have to give the same outcome.
    for (const int32_t* switches : {static_cast<const int32_t*>(off), static_cast<const int32_t*>(nullptr)}) {
        ASSERT_EQ(b.w->check_stencil_openings(2, 3, mm(0.3), 90, 110, 1, 2, switches), 1);
        // The second pass adds another pair to the same board, so the results are taken from the
        // end, not by name.
        EXPECT_EQ(b.w->layers[b.w->layers.size() - 2]->name, "find_p");
        EXPECT_EQ(b.w->layers[b.w->layers.size() - 2]->item_count(), 2) << "the ring's outline and hole";
        EXPECT_EQ(b.w->layers.back()->item_count(), 0);
    }
}

TEST(StencilCheck, BadIndexesAndTheProcessingFunction) {
    stencil_board b;
    b.put(b.openings, {{middle, 10, 0}});
    b.put(b.pads, {{large, 0, 0}});
    // With four layers the valid indexes are 0 to 3, so 4 is the first one past the end.
    for (const auto& [o, p] : {std::pair{-1, 3}, std::pair{2, 4}, std::pair{99, 3}})
        EXPECT_EQ(b.w->check_stencil_openings(o, p, 0, 90, 110, 1, 2, nullptr), 0);
    EXPECT_EQ(b.w->layer_count(), 4);
    // 202: layers, safety, minimum and maximum percent, colours, switches.
    const int32_t ints[] = {2, 3, 5, 6, 1, 1, 0, 0, 0, 0};
    // Paired with the integers, this turns on only the first two switches, extra and missing
    // opening, with colours 5 and 6.
    const double doubles[] = {mm(0.3), 90, 110};
    EXPECT_EQ(b.w->all_funs_type(202, ints, doubles, nullptr), 1);
    ASSERT_EQ(b.w->layer_count(), 6);
    EXPECT_EQ(b.w->layers[4]->colour, 5u);
    EXPECT_EQ(b.w->layers[4]->item_count(), 1) << "the extra opening";
    EXPECT_EQ(b.w->layers[5]->item_count(), 1) << "the missing one";
    // Layers that would not fit: nothing added.
    while (b.w->layer_count() < max_layers - 1) b.layer(0, "filler");
    // At most one place is left while a run adds two layers; the unchanged count shows that no
    // half pair stays behind.
    EXPECT_EQ(b.w->all_funs_type(202, ints, doubles, nullptr), 0);
    EXPECT_EQ(b.w->layer_count(), max_layers - 1);
}

}  // namespace
