#include <gtest/gtest.h>

#include "document/polycalc_binding.h"
#include "geometry/shape_measures.h"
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
