// The separation, pad search and contact flag entries through the built
// polycalc.so, bound the way boardcore binds them.
#include <gtest/gtest.h>

#include <vector>

#include "common/polycalc_api.h"
#include "dynlib/dynlib.h"

namespace {

using namespace polycalc_api;
using dova::platform::bind_slot;

int32_t quiet(uint32_t, uint32_t, uint32_t) { return 0; }

// Slots for the exported entries, null until bind fills them. separate and separate_spis share one
// type, which lets a test call both in the same way and compare their results.
struct entries {
    new_list_fn create = nullptr;
    delete_list_fn destroy = nullptr;
    set_tag_fn set_tag = nullptr;
    insert_round_fn insert_round = nullptr;
    rewind_fn rewind = nullptr;
    read_fn read = nullptr;
    read_mark_fn read_mark = nullptr;
    get_size_fn size = nullptr;
    separate_fn separate = nullptr;
    separate_fn separate_spis = nullptr;
    connected_to_first_fn connects = nullptr;
    ids_at_disc_fn ids = nullptr;
    contact_flags_fn flags = nullptr;
    find_pads_fn pads = nullptr;
    group_sides_fn group_sides = nullptr;

    // Pairs each exported name with the slot it fills and returns the status of the lookup. A
    // lookup by name cannot check a signature, so a slot type that differs from the real entry
    // would show only when it is called.
    int32_t bind(const dova::platform::dynamic_library& lib) {
        const dova::platform::entry_binding table[] = {
            bind_slot("_ac_code_Nw", create),
            bind_slot("_ac_code_Dl", destroy),
            bind_slot("_ac_code_StDta", set_tag),
            bind_slot("_ac_code_mru", insert_round),
            bind_slot("_ac_code_GSt", rewind),
            bind_slot("_ac_code_GSp", read),
            bind_slot("_ac_code_Gf3", read_mark),
            bind_slot("_ac_code_GtSiz", size),
            bind_slot("_ac_prc_objs_separate", separate),
            bind_slot("_ac_prc_objs_separate_spis", separate_spis),
            bind_slot("_ac_prc_objs_getconnects", connects),
            bind_slot("_ac_prc_objs_separate_findids", ids),
            bind_slot("_ac_prc_obj_setbndflg", flags),
            bind_slot("_ac_prc_obj_findsmsd", pads),
            bind_slot("_ac_prc_objs_sidep_all", group_sides),
        };
        return dova::platform::bind_entries(lib, table);
    }
};

class separation_binding : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test calls through a null
    // slot.
    void SetUp() override {
        ASSERT_TRUE(lib.open_in_program_folder("polycalc.so")) << lib.error();
        ASSERT_EQ(e.bind(lib), dova::platform::bind_ok);
    }
    // Builds a list through the entries alone, from tuples of tag, x, y and diameter. The tag is a
    // state of the list that applies to the rounds inserted after it, hence set_tag comes first.
    // The caller must destroy the list.
    list rounds(std::initializer_list<std::tuple<int32_t, double, double, double>> shapes) {
        list l = e.create(0, 1);
        for (const auto& [tag, x, y, d] : shapes) {
            e.set_tag(l, tag);
            const geo_point c{x, y};
            e.insert_round(l, &c, d);
        }
        return l;
    }
    // Must stay open as long as the slots in e are called, since they point into the loaded
    // library.
    dova::platform::dynamic_library lib;
    entries e;
};

TEST_F(separation_binding, groups_flags_and_ids) {
    // Four rounds make three objects, because the first two share tag 1. The round at 5.9 is 0.9
    // away from the one at 5, less than a diameter, so objects 1 and 3 form group 1 and the result
    // has one entry per object.
    list l = rounds({{1, 0, 0, 1}, {1, 5, 0, 1}, {2, 20, 0, 1}, {3, 5.9, 0, 1}});
    std::vector<uint32_t> groups(3, 0);
    EXPECT_EQ(e.separate(l, groups.data(), 0), 1);
    EXPECT_EQ(groups, (std::vector<uint32_t>{1, 2, 1}));
    std::vector<uint32_t> twin(3, 0);
    EXPECT_EQ(e.separate_spis(l, twin.data(), 0), 1);
    EXPECT_EQ(twin, groups);
    EXPECT_EQ(e.separate(nullptr, groups.data(), 0), 0) << "no list: refused";
    EXPECT_EQ(e.separate(l, nullptr, 0), 0);

    // Flags are indexed by tag, and length 4 covers tags 0 to 3. The fifth entry keeps its 9 to
    // show that nothing is written past the length.
    std::vector<uint32_t> flags(5, 9);
    e.connects(l, flags.data(), 4);
    EXPECT_EQ(flags, (std::vector<uint32_t>{0, 1, 0, 1, 9}));
    e.connects(l, flags.data(), -1);  // a bad length writes nothing
    e.connects(nullptr, flags.data(), 4);

    uint32_t count = 0;
    // The returned ids are not freed by the caller. The disc sits on the right edge of the round
    // at 20, so it finds tag 2.
    const uint32_t* ids = e.ids(l, 20.5, 0, 0.2, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(ids[0], 2u);
    EXPECT_EQ(e.ids(l, 0, 0, -2, &count), nullptr);
    EXPECT_EQ(count, 0u);
    e.destroy(l);
}

TEST_F(separation_binding, contact_flags_and_pad_search_read_back) {
    list a = rounds({{1, 0, 0, 1}, {2, 10, 0, 1}});
    list b = rounds({{5, 0.9, 0, 1}});
    e.flags(a, b, quiet);
    // Reading moves a cursor through the list, so it is set back to the start first. The third
    // read finds no shape left and gives -1.
    e.rewind(a);
    EXPECT_EQ(e.read_mark(a, nullptr), 1);
    EXPECT_EQ(e.read_mark(a, nullptr), 0);
    EXPECT_EQ(e.read_mark(a, nullptr), -1);

    // Both pads share a centre inside the area; mode 0 picks the wider one, tag 8. The null lists
    // that follow stand for no obstacles.
    list pads = rounds({{7, 0, 0, 0.2}, {8, 0, 0, 0.4}});
    list areas = rounds({{9, 0, 0, 2}});
    list result = e.create(0, 1);
    e.pads(pads, areas, nullptr, nullptr, result, 0, 0, quiet);
    ASSERT_EQ(e.size(result), 1);
    e.rewind(result);
    geo_point c{};
    double d = 0;
    int32_t tag = 0;
    EXPECT_EQ(e.read(result, &c, nullptr, &d, nullptr, &tag, nullptr, nullptr), read_round);
    EXPECT_EQ(tag, 8);
    e.pads(pads, pads, nullptr, nullptr, result, 0, 0, quiet);  // one list as both is refused
    EXPECT_EQ(e.size(result), 1);
    for (list l : {a, b, pads, areas, result}) e.destroy(l);
}

TEST_F(separation_binding, side_polygons_per_group) {
    // Rounds 1 and 3 overlap, as do 2 and 4, which gives two polygons. Each has tag 1, since
    // numbering restarts per group.
    list l = rounds({{1, 0, 0, 1}, {2, 10, 0, 1}, {3, 0.6, 0, 1}, {4, 10.6, 0, 1}});
    list dest = e.create(0, 1);
    e.group_sides(l, dest, 0);
    ASSERT_EQ(e.size(dest), 2);
    e.rewind(dest);
    int32_t tag = 0, count = 0;
    void* data = nullptr;
    for (int i = 0; i < 2; ++i) {
        // Null is passed for outputs the test does not need. The points behind data are not freed
        // here.
        EXPECT_EQ(e.read(dest, nullptr, nullptr, nullptr, nullptr, &tag, &data, &count), read_polygon);
        EXPECT_EQ(tag, 1);
    }
    e.destroy(l);
    e.destroy(dest);
}

}  // namespace
