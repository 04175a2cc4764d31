// Drives the built polycalc.so through the same run-time binding boardcore uses.
#include <gtest/gtest.h>

#include <vector>

#include "common/polycalc_api.h"
#include "dynlib/dynlib.h"

namespace {

using namespace polycalc_api;
using dova::platform::bind_slot;

struct list_entries {
    new_list_fn create = nullptr;
    delete_list_fn destroy = nullptr;
    set_tag_fn set_tag = nullptr;
    insert_rect_fn insert_rect = nullptr;
    insert_polygon_fn insert_polygon = nullptr;
    insert_arc_fn insert_arc = nullptr;
    rewind_fn rewind = nullptr;
    read_fn read = nullptr;
    read_at_fn read_at = nullptr;
    get_size_fn size = nullptr;
};

class polycalc_binding : public ::testing::Test {
protected:
    void SetUp() override {
        const dova::platform::entry_binding table[] = {
            bind_slot("_ac_code_Nw", e.create),       bind_slot("_ac_code_Dl", e.destroy),
            bind_slot("_ac_code_StDta", e.set_tag),   bind_slot("_ac_code_iRc", e.insert_rect),
            bind_slot("_ac_code_mpl", e.insert_polygon), bind_slot("_ac_code_iarc", e.insert_arc),
            bind_slot("_ac_code_GSt", e.rewind),      bind_slot("_ac_code_GSp", e.read),
            bind_slot("_ac_code_id_GSp", e.read_at),  bind_slot("_ac_code_GtSiz", e.size),
        };
        ASSERT_EQ(dova::platform::load_and_bind(lib, "polycalc.so", table), dova::platform::bind_ok)
            << lib.error();
    }
    dova::platform::dynamic_library lib;
    list_entries e;
};

TEST_F(polycalc_binding, rectangle_round_trip_and_degenerate_polygon) {
    list l = e.create(0, 1);
    ASSERT_NE(l, nullptr);
    e.set_tag(l, 7);
    e.insert_rect(l, 0, 0, 1, 2);
    const std::vector<geo_point> collinear{{0, 0}, {1, 1}, {2, 2}};
    e.insert_polygon(l, collinear.data(), 3);
    const arc_vertex arc{0.1, 0, 0, 1, 0, 90};
    e.insert_arc(l, &arc);
    e.insert_polygon(l, nullptr, 5);  // refused, nothing added
    EXPECT_EQ(e.size(l), 3);

    e.rewind(l);
    geo_point a{}, b{};
    double va = 0, vb = 0;
    int32_t tag = 0, count = 0;
    void* data = nullptr;
    ASSERT_EQ(e.read(l, &a, &b, &va, &vb, &tag, &data, &count), read_rect);
    EXPECT_EQ(tag, 7);
    EXPECT_NEAR(a.x, -1e-8, 1e-15);
    EXPECT_NEAR(a.y, -1e-8, 1e-15);
    EXPECT_NEAR(b.x, 1 + 1e-8, 1e-15);
    EXPECT_NEAR(b.y, 2 + 1e-8, 1e-15);
    EXPECT_EQ(e.read(l, &a, &b, &va, &vb, &tag, &data, &count), read_arc);  // the polygon is passed over
    EXPECT_EQ(e.read(l, &a, &b, &va, &vb, &tag, &data, &count), read_end);
    EXPECT_EQ(e.read_at(1, l, &a, &b, &va, &vb, &tag, &data, &count), read_polygon);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(e.read_at(3, l, &a, &b, &va, &vb, &tag, &data, &count), read_end);
    e.destroy(l);
    e.destroy(nullptr);
    EXPECT_EQ(e.read(nullptr, &a, &b, &va, &vb, &tag, &data, &count), read_end);
}

}  // namespace
