#include <gtest/gtest.h>

#include "document/bindings/polycalc_binding.h"
#include "geometry/shape_measures.h"
#include "geometry/shape_list.h"
#include "output/calc_outline.h"
#include "output/polycalc_operations.h"
#include "test_support.h"

using namespace dova::boardcore;

namespace {

// Runs before any library is bound in this program (ctest runs each case in
// a process of its own; the whole program runs them in this order).
TEST(PolycalcBindingFake, MissingLibrary) {
    EXPECT_EQ(bind_polycalc_file("no_such_polycalc.so"), 1);
    EXPECT_EQ(polycalc().create, nullptr);
}

TEST(PolycalcBindingFake, RequiredEntryMissingLeavesTheTableUnbound) {
    EXPECT_EQ(bind_polycalc_file(dova::test::test_module("fake_polycalc_no_adInfoTestA_out.so").string()), 2);
    EXPECT_EQ(polycalc().create, nullptr);
    EXPECT_EQ(polycalc().set_folder, nullptr);
}

// Without polycalc nothing is converted, loaded or replaced. (The kernel's
// polygon operations would bind the real library here, so they are left
// out.)
TEST(PolycalcBindingFake, FailedBindingConvertsNothing) {
    EXPECT_EQ(bind_polycalc_file(dova::test::test_module("fake_polycalc_no_adInfoTestA_out.so").string()), 2);
    int not_a_list = 0;  // never reached: the inserts are not bound
    shape_value circle;
    circle.set_circle({0, 0}, 1);
    EXPECT_EQ(add_shape_to_calc(&not_a_list, circle), 0);
    EXPECT_EQ(add_grown_shape_to_calc(&not_a_list, circle, 0.1), 0);
    EXPECT_EQ(add_shape_to_calc_for_drawing(&not_a_list, circle), 0);
    Tbase_shapeEx outline;
    outline.set_current_tag(-4);
    outline.add_circle({0, 0}, 1);
    outline.add_circle({0, 0}, 1);
    outline.set_current_tag(6);
    int32_t capacity = 0;
    bool has_clear = true;
    EXPECT_EQ(calc_list_add_outline_normalized(outline, &not_a_list, capacity, has_clear), 0);
    EXPECT_FALSE(has_clear);
    EXPECT_EQ(calc_list_add_outline_numbered(outline, &not_a_list, 0.0, capacity, has_clear), 0);
    calc_list_read_outline(&not_a_list, outline);
    EXPECT_FALSE(calc_outline_apply(outline, [](polycalc_api::list, polycalc_api::list) { return 1; }));
    ASSERT_EQ(outline.size(), 2) << "the outline is as it was";
    EXPECT_EQ(outline.tags(), (std::vector<int32_t>{-4, -4}));
}

TEST(PolycalcBindingFake, OptionalEntryMayBeMissing) {
    EXPECT_EQ(bind_polycalc_file(dova::test::test_module("fake_polycalc_no_pol_pol_xor.so").string()), 0);
    EXPECT_NE(polycalc().create, nullptr);
    EXPECT_NE(polycalc().measurement_report, nullptr);
    EXPECT_EQ(polycalc().polygons_common, nullptr);
    // Bound now: a later call does not load again.
    EXPECT_EQ(bind_polycalc_file("no_such_polycalc.so"), 0);
    // Callers find the optional slot empty and measure nothing.
    EXPECT_EQ(bind_polycalc_operations(), 0);
    shape_value a;
    a.set_rect({0, 0, 1, 1});
    EXPECT_EQ(shape_xor_area(a, a), 0.0);
    const geo_point sq[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_EQ(installed_polygon_operations()->common_area(sq, sq), 0.0);
}

}  // namespace
