// Bill-of-materials groups: placement flashes matched to the parts they
// name, the record handed to the host, and the placement layers' names.
#include <gtest/gtest.h>

#include <cstring>

#include "document/exports/selection_exports.h"
#include "net_board.h"

using namespace dova::boardcore;
using dova::test::mm;
using dova::test::net_board;

namespace {

constexpr uint32_t placement_top = 5, placement_bottom = 6;
constexpr int32_t gets_bom_groups = 1, gets_bom_layer_names = -8;

struct placement_board : net_board {
    // The angle, second text and number are fixed, so the cases vary only the place and the label.
    void flash(gbr_layer& l, double x, double y, const char* label) {
        l.first_sublayer().add_xy_record(mm(x), mm(y), 90.0, label, "second", 7, 0);
    }
};

// The lone layer is what prevents groups, not the missing part: unmatched flashes are listed with
// part 0 in the next case, and one placement layer beside a copper layer does give a record
// further down.
TEST(BomGroups, OnePlacementLayerAloneGivesNoGroups) {
    placement_board b;
    gbr_layer& top = b.layer(placement_top, "top x/y 1");
    b.flash(top, 1, 1, "R1");
    b.w->rebuild_bom_groups();
    EXPECT_TRUE(b.w->bom_groups.empty());
}

// A flash matches a part when the name is equal, case included, and the part's extra_int2 is the
// index of the flash's layer. Here copper is 0, top 1 and bottom 2. So r2 misses R2, C3 misses
// because its part has key 2, and the R1 on the bottom misses because its part has key 1.
TEST(BomGroups, LabelsMatchPartsOfTheirLayerByExactName) {
    placement_board b;
    gbr_layer& copper = b.layer(11, "copper");
    b.pad(copper, 0, 0);
    gbr_layer& top = b.layer(placement_top, "top x/y 1");
    gbr_layer& bottom = b.layer(placement_bottom, "bot x/y 1");
    b.flash(top, 1, 2, "R1");
    b.flash(top, 3, 4, "R1");
    b.flash(top, 5, 6, "r2");
    b.track(top, 9, 9, 9, 10);  // not a flash: counted in the item numbers only
    b.flash(top, 7, 8, "C3");
    b.flash(bottom, 1, 1, "R1");
    pcb_package& th = b.package("TH", {{0, 0}});
    th.stored_mount_kind = mount_through_hole;
    pcb_package& smd = b.package("SMD", {{0, 0}});
    // Comes first so that R1 is part 2, which keeps its number apart from the through-hole flag of
    // 1.
    b.part("X", 0, 0, 0, smd, 0).extra_int2 = 1;
    b.part("R1", 0, 0, 0, th, 0).extra_int2 = 1;  // key 1: the top placement layer's index
    b.part("R2", 0, 0, 0, smd, 0).extra_int2 = 1;
    b.part("C3", 0, 0, 0, smd, 0).extra_int2 = 2;  // another layer's part

    b.w->rebuild_bom_groups();
    const std::vector<xy_record>& g = b.w->bom_groups;
    ASSERT_EQ(g.size(), 5u);
    struct row {
        const char* label;
        int32_t part, through_hole, bottom, layer, item;
    };
    // Part and layer numbers count from 1, with part 0 for no match, so layer index 1 shows as 2.
    // Items run 1, 2, 3, 5 on the top layer because the track takes 4.
    const row rows[] = {
        {"R1", 2, 1, 0, 2, 1}, {"R1", 2, 1, 0, 2, 2}, {"r2", 0, 0, 0, 2, 3},
        {"C3", 0, 0, 0, 2, 5}, {"R1", 0, 0, 1, 3, 1},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(g[i].label, rows[i].label);
        EXPECT_STREQ(g[i].label2, "second");
        EXPECT_EQ(g[i].package_index, rows[i].part);
        EXPECT_EQ(g[i].xy_value, rows[i].through_hole);
        EXPECT_EQ(g[i].bottom, rows[i].bottom);
        EXPECT_EQ(g[i].layer_number, rows[i].layer);
        EXPECT_EQ(g[i].running_number, rows[i].item);
    }
    EXPECT_DOUBLE_EQ(g[1].x, mm(3));
    EXPECT_DOUBLE_EQ(g[1].y, mm(4));
    EXPECT_DOUBLE_EQ(g[1].angle, 90.0);

    // The flag is set to -1 first to show that a failed search writes 0 to it.
    int32_t through_hole = -1;
    EXPECT_EQ(b.w->find_part_by_name(1, "r1", through_hole), 0);
    EXPECT_EQ(through_hole, 0);
    EXPECT_EQ(b.w->find_part_by_name(1, "R1", through_hole), 2);
    EXPECT_EQ(through_hole, 1);
}

// The record as the host reads it: 104 bytes, texts at 24 and 32, the
// through-hole flag at 40, side 44, part 48, layer 52, item 56, zeros
// from 60 to 103 outside the placement-export mode.
TEST(BomGroups, RecordBytesAsTheHostReadsThem) {
    placement_board b;
    b.layer(11, "copper");
    gbr_layer& bottom = b.layer(placement_bottom, "bot x/y 1");
    // 25.4 and 50.8 mm come out as 1.0 and 2.0, since the record holds inches.
    b.flash(bottom, 25.4, 50.8, "U7");
    pcb_package& th = b.package("TH", {{0, 0}});
    th.stored_mount_kind = mount_through_hole;
    b.part("U7", 0, 0, 0, th, 1).extra_int2 = 1;

    xy_record* list = nullptr;
    int32_t count = 0;
    _si_gets_2(b.w.get(), gets_bom_groups, 0, 0, 0, 0, &list, &count);
    ASSERT_EQ(count, 1);
    ASSERT_NE(list, nullptr);
    // Fields are read from raw bytes by offset, not through the struct, so a moved or resized
    // member fails here even if the code still compiles.
    unsigned char bytes[104];
    std::memcpy(bytes, list, sizeof bytes);
    auto d = [&](size_t at) { double v; std::memcpy(&v, bytes + at, 8); return v; };
    auto i = [&](size_t at) { int32_t v; std::memcpy(&v, bytes + at, 4); return v; };
    auto p = [&](size_t at) { const char* v; std::memcpy(&v, bytes + at, 8); return v; };
    EXPECT_DOUBLE_EQ(d(0), 1.0);
    EXPECT_DOUBLE_EQ(d(8), 2.0);
    EXPECT_DOUBLE_EQ(d(16), 90.0);
    EXPECT_STREQ(p(24), "U7");
    EXPECT_STREQ(p(32), "second");
    EXPECT_EQ(i(40), 1);
    EXPECT_EQ(i(44), 1);
    EXPECT_EQ(i(48), 1);
    EXPECT_EQ(i(52), 2);
    EXPECT_EQ(i(56), 1);
    for (size_t at = 60; at < 104; at += 4) EXPECT_EQ(i(at), 0) << at;

    // Removing the layer the records point into rebuilds them.
    b.w->remove_layer(1);
    // With no records left the list comes back null, so a caller has to look at the count before
    // reading it.
    _si_gets_2(b.w.get(), gets_bom_groups, 0, 0, 0, 0, &list, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_TRUE(b.w->bom_groups.empty());
}

TEST(BomGroups, PlacementLayerNamesInLayerOrder) {
    placement_board b;
    b.layer(placement_top, "top x/y 1");
    b.layer(0, "other");
    b.layer(placement_bottom, "bot x/y 1");
    int32_t count = -1;
    const char* const* names = nullptr;
    // This request takes the count first and the list second, the reverse of the groups request.
    _si_gets_2(b.w.get(), gets_bom_layer_names, 0, 0, 0, 0, &count, &names);
    ASSERT_EQ(count, 2);
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names[0], "top x/y 1");
    EXPECT_STREQ(names[1], "bot x/y 1");
    // The array ends with a null after the counted names. The plain layer between the two is
    // skipped, so a position here is not a layer index.
    EXPECT_EQ(names[2], nullptr);
}

}  // namespace
