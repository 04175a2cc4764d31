/*
 * Binds the real polycalc library into the process-wide table, checks that a second bind keeps the
 * first entries, and uses a list made through them. It also checks that the shared worker count is
 * raised to at least one.
 */
#include <gtest/gtest.h>

#include "document/bindings/polycalc_binding.h"

using namespace dova::boardcore;

namespace {

TEST(PolycalcBinding, BindsTheBuiltLibraryOnceAndKeepsIt) {
    ASSERT_EQ(bind_polycalc(), 0);
    const polycalc_table& t = polycalc();
    EXPECT_NE(t.create, nullptr);
    EXPECT_NE(t.polygons_common, nullptr);
    EXPECT_NE(t.measurement_report, nullptr);
    EXPECT_NE(t.size, nullptr);
    const auto nw = t.create;
    EXPECT_EQ(bind_polycalc(), 0);
    EXPECT_EQ(polycalc().create, nw);

    polycalc_api::list l = t.create(0, worker_threads_for_polycalc());
    ASSERT_NE(l, nullptr);
    t.insert_rect(l, 0, 0, 1, 1);
    EXPECT_EQ(t.size(l), 1);
    t.destroy(l);
}

TEST(PolycalcBinding, WorkerCountRaisedToOne) {
    worker_thread_count.store(-3);
    EXPECT_EQ(worker_threads_for_polycalc(), 1);
    // The raised value is also stored, so -3 is gone for later readers.
    EXPECT_EQ(worker_thread_count.load(), 1);
    worker_thread_count.store(4);
    EXPECT_EQ(worker_threads_for_polycalc(), 4);
}

}  // namespace
