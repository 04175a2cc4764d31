#include <gtest/gtest.h>

#include "document/polycalc_binding.h"

using namespace dova::boardcore;

namespace {

TEST(PolycalcBinding, BindsTheBuiltLibraryOnceAndKeepsIt) {
    ASSERT_EQ(bind_polycalc(), 0);
    const polycalc_table& t = polycalc();
    EXPECT_NE(t.code_Nw, nullptr);
    EXPECT_NE(t.pol_pol_xor, nullptr);
    EXPECT_NE(t.adInfoTestA_out, nullptr);
    EXPECT_NE(t.code_GtSiz, nullptr);
    const auto nw = t.code_Nw;
    EXPECT_EQ(bind_polycalc(), 0);
    EXPECT_EQ(polycalc().code_Nw, nw);

    polycalc_api::list l = t.code_Nw(0, worker_threads_for_polycalc());
    ASSERT_NE(l, nullptr);
    t.code_iRc(l, 0, 0, 1, 1);
    EXPECT_EQ(t.code_GtSiz(l), 1);
    t.code_Dl(l);
}

TEST(PolycalcBinding, WorkerCountRaisedToOne) {
    worker_thread_count.store(-3);
    EXPECT_EQ(worker_threads_for_polycalc(), 1);
    EXPECT_EQ(worker_thread_count.load(), 1);
    worker_thread_count.store(4);
    EXPECT_EQ(worker_threads_for_polycalc(), 4);
}

}  // namespace
