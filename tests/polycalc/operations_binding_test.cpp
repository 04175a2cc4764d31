// The list operations of the built polycalc.so, bound as boardcore binds them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "arc_paths.h"
#include "common/polycalc_api.h"
#include "dynlib/dynlib.h"

namespace {

using namespace polycalc_api;
using dova::platform::bind_slot;

// Holds the library's entry points as typed pointers that stay null until bind fills them. A new
// entry needs both a member here and a row in the table, since a member without a row is never
// filled.
struct operation_entries {
    new_list_fn create = nullptr;
    delete_list_fn destroy = nullptr;
    set_tag_fn set_tag = nullptr;
    insert_round_fn insert_round = nullptr;
    insert_rect_fn insert_rect = nullptr;
    insert_arc_path_fn insert_arc_polygon = nullptr;
    set_offset_join_fn set_offset_join = nullptr;
    rewind_fn rewind = nullptr;
    read_fn read = nullptr;
    get_tag_fn get_tag = nullptr;
    get_size_fn size = nullptr;
    side_polygons_fn side_polygons = nullptr;
    polarity_fn polarity = nullptr;
    offset_fn offset = nullptr;
    overlap_fn overlap = nullptr;

    // Pairs each exported name with the member that receives its address and returns the status of
    // the binding, which SetUp compares with bind_ok.
    int32_t bind(const dova::platform::dynamic_library& lib) {
        const dova::platform::entry_binding table[] = {
            bind_slot("_ac_code_Nw", create),          bind_slot("_ac_code_Dl", destroy),
            bind_slot("_ac_code_StDta", set_tag),      bind_slot("_ac_code_mru", insert_round),
            bind_slot("_ac_code_iRc", insert_rect),    bind_slot("_ac_code_GSt", rewind),
            bind_slot("_ac_code_GSp", read),           bind_slot("_ac_code_GtDta", get_tag),
            bind_slot("_ac_code_GtSiz", size),         bind_slot("_ac_prc_objs_sidepol", side_polygons),
            bind_slot("_ac_prc_objs_pos", polarity),   bind_slot("_ac_prc_obj_ofs", offset),
            bind_slot("_ac_prc_obj_xor", overlap),      bind_slot("_ac_code_iPlA", insert_arc_polygon),
            bind_slot("_ac_pol_ofset_type", set_offset_join),
        };
        return dova::platform::bind_entries(lib, table);
    }
};

// Opens the library and binds its entries anew for each test, as a fixture object is made per
// test. The pointers in e lead into the library, so lib has to stay open while they are used. A
// failed assertion in SetUp keeps the test body from running.
class operations_binding : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lib.open_in_program_folder("polycalc.so")) << lib.error();
        ASSERT_EQ(e.bind(lib), dova::platform::bind_ok);
    }
    dova::platform::dynamic_library lib;
    operation_entries e;
};

TEST_F(operations_binding, side_polygons_of_two_rounds) {
    // The centres are 0.6 apart and the radii are 0.5 and 0.4. As 0.6 lies between their
    // difference 0.1 and their sum 0.9, the circles cross and merge into one outline, numbered 1
    // whatever the source tags were.
    list in = e.create(0, 1), out = e.create(0, 1);
    const geo_point a{0, 0}, b{0.6, 0};
    e.set_tag(in, 3);
    e.insert_round(in, &a, 1.0);
    e.set_tag(in, 4);
    e.insert_round(in, &b, 0.8);
    EXPECT_EQ(e.side_polygons(in, out, 0), 1);
    EXPECT_EQ(e.size(in), 2);
    ASSERT_EQ(e.size(out), 1);
    EXPECT_EQ(e.get_tag(out), 1);
    e.rewind(out);
    int32_t tag = 0, count = 0;
    void* data = nullptr;
    ASSERT_EQ(e.read(out, nullptr, nullptr, nullptr, nullptr, &tag, &data, &count), read_arc_polygon);
    EXPECT_EQ(tag, 1);
    const auto* v = static_cast<const arc_vertex*>(data);
    int arcs = 0;
    // Counts vertices with a diameter above 0.5, which takes in arcs of both sources, 1.0 and 0.8.
    // The check is for at least two because a circle's arc may come back in several parts.
    for (int i = 0; i < count; ++i) arcs += v[i].diameter > 0.5;
    EXPECT_GE(arcs, 2);

    // A null source, or one list as both source and result, returns 0 and leaves both lists at
    // their sizes.
    EXPECT_EQ(e.side_polygons(nullptr, out, 0), 0) << "refused";
    EXPECT_EQ(e.side_polygons(in, in, 0), 0);
    EXPECT_EQ(e.size(in), 2);
    EXPECT_EQ(e.size(out), 1);
    e.destroy(in);
    e.destroy(out);
}

TEST_F(operations_binding, polarity_offset_and_overlap) {
    list in = e.create(0, 1), resolved = e.create(0, 1), grown = e.create(0, 1), common = e.create(0, 1);
    e.set_tag(in, 1);
    e.insert_rect(in, 0, 0, 1, 1);
    e.set_tag(in, -2);
    // The clear rectangle comes after the dark square and takes its right half, leaving x from 0
    // to 0.5. Growing that by 0.1 moves its sides out by 0.05.
    e.insert_rect(in, 0.5, -1, 2, 2);
    EXPECT_EQ(e.polarity(in, resolved, nullptr, 0.0), 1);
    ASSERT_EQ(e.size(resolved), 1);
    EXPECT_EQ(e.offset(resolved, grown, 0.1, nullptr), 1);
    ASSERT_EQ(e.size(grown), 1);
    // The first list is taken with its clear shape applied, so the common part is the left half
    // again, as one polygon with tag 1.
    EXPECT_EQ(e.overlap(in, grown, common, nullptr), 1);
    ASSERT_EQ(e.size(common), 1);
    e.rewind(common);
    int32_t tag = 0, count = 0;
    void* data = nullptr;
    ASSERT_EQ(e.read(common, nullptr, nullptr, nullptr, nullptr, &tag, &data, &count), read_polygon);
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(e.polarity(in, in, nullptr, 0.0), 0) << "refused: the source would grow while read";
    EXPECT_EQ(e.size(in), 2);
    // Refusals say so and leave the result as it was.
    EXPECT_EQ(e.offset(resolved, grown, std::nan(""), nullptr), 0);
    EXPECT_EQ(e.overlap(in, nullptr, common, nullptr), 0);
    EXPECT_EQ(e.overlap(in, grown, in, nullptr), 0);
    EXPECT_EQ(e.size(grown), 1);
    EXPECT_EQ(e.size(common), 1);
    for (list l : {in, resolved, grown, common}) e.destroy(l);
}

// A round pad and a rounded rectangle grown by 0.1 through the library
// come back as arcs, not as dense vertices, with their exact areas.
TEST_F(operations_binding, grown_arc_polygons_keep_their_arcs) {
    const std::vector<arc_vertex> shapes[] = {dova::test::circle_path({1, 1}, 1.0),
                                              dova::test::rounded_rect_path({0, 0}, 2.4, 1.4, 0.2)};
    const double exact[] = {3.141592653589793 * 0.55 * 0.55, dova::test::rounded_rect_area(2.5, 1.5, 0.25)};
    for (const int32_t join : {0, 1}) {
        // The join is set without naming a list, so it holds for the offsets that follow,
        // whichever lists they use; join 0 is put back after the loops.
        e.set_offset_join(join);
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE("shape " + std::to_string(k) + ", join " + std::to_string(join));
            list in = e.create(0, 1), grown = e.create(0, 1);
            e.insert_arc_polygon(in, shapes[k].data(), static_cast<int32_t>(shapes[k].size()));
            e.offset(in, grown, 0.1, nullptr);
            ASSERT_EQ(e.size(grown), 1);
            e.rewind(grown);
            int32_t tag = 0, count = 0;
            void* data = nullptr;
            ASSERT_EQ(e.read(grown, nullptr, nullptr, nullptr, nullptr, &tag, &data, &count), read_arc_polygon);
            // The span views memory handed out by the read, so the arc count and area are taken
            // before the list is destroyed.
            const std::span<const arc_vertex> out(static_cast<const arc_vertex*>(data), static_cast<size_t>(count));
            // Equal counts show that no arc was lost or broken in two. The offset is a change of
            // the full size: the circle's radius goes from 0.5 to 0.55, and the rectangle from 2.4
            // x 1.4 with corners of 0.2 to 2.5 x 1.5 with corners of 0.25.
            EXPECT_EQ(dova::test::arc_count(out), dova::test::arc_count(shapes[k]));
            EXPECT_NEAR(dova::test::exact_path_area(out), exact[k], 1e-6);
            e.destroy(in);
            e.destroy(grown);
        }
    }
    e.set_offset_join(0);
}

}  // namespace
