// The corner join that polycalc is left with after _get_pol_anglearc: the
// one the user last gave through _give_pol_ofst_tp. Against the scripted
// polycalc stand-in, in a program of its own so that the real library never
// fills the binding table first.
#include <gtest/gtest.h>

#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "dynlib/dynlib.h"
#include "test_support.h"

extern "C" {
int32_t _give_pol_ofst_tp(int32_t join_type) noexcept;
int32_t _get_pol_anglearc(void** contour, int32_t count, double radius, int32_t* kind) noexcept;
}

namespace {

TEST(ContourJoin, RoundingUsesRoundJoinsAndRestoresTheUsersJoin) {
    const auto path = dova::test::test_module("scripted_polycalc.so");
    ASSERT_EQ(dova::boardcore::bind_polycalc_file(path.string()), 0);
    dova::platform::dynamic_library lib;
    ASSERT_TRUE(lib.open(path));
    const auto join_types = reinterpret_cast<std::vector<int32_t>* (*)()>(lib.symbol("scripted_join_types"));
    ASSERT_NE(join_types, nullptr);

    ASSERT_EQ(_give_pol_ofst_tp(3), 0);
    join_types()->clear();
    std::vector<geo_point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    void* contour = square.data();
    int32_t kind = 1;
    _get_pol_anglearc(&contour, 4, 1.0, &kind);
    EXPECT_EQ(*join_types(), (std::vector<int32_t>{1, 3}));
    ASSERT_EQ(_give_pol_ofst_tp(0), 0);
}

}  // namespace
