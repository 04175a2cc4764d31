// The common area of the selection with host records when polycalc reports
// failure, through the scripted stand-in
// (tests/boardcore/output/scripted_polycalc.cpp): the selection stays and
// nothing is recorded.
#include <gtest/gtest.h>

#include "document/history/edit_change.h"
#include "document/bindings/polycalc_binding.h"
#include "dynlib/dynlib.h"
#include "model/gbr_layer.h"
#include "test_support.h"

using namespace dova::boardcore;

TEST(HostExchangeScripted, FailedCommonAreaKeepsTheSelection) {
    dova::platform::dynamic_library lib;
    const auto path = dova::test::test_module("scripted_polycalc.so");
    ASSERT_EQ(bind_polycalc_file(path.string()), 0);
    ASSERT_TRUE(lib.open(path));
    const auto set_failing = reinterpret_cast<void (*)(bool)>(lib.symbol("scripted_set_failing"));
    ASSERT_TRUE(set_failing);

    auto layer = std::make_shared<gbr_layer>("L", nullptr);
    gbr_sublayer& s = layer->first_sublayer();
    const geo_point square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    s.add_polygon(polarity_dark, square, 4);
    s.selected.push_back(s.items[0].get());
    host_primitive record;
    record.kind = host_kind_rect;
    record.x2 = record.y2 = 1;

    set_failing(true);
    edit_step step;
    layer->xor_selection_with_host_shapes(nullptr, 1, step, &record);
    set_failing(false);
    EXPECT_TRUE(step.changes.empty());
    ASSERT_EQ(s.items.size(), 1u);
    ASSERT_EQ(s.selected.size(), 1u);
    EXPECT_EQ(s.selected[0], s.items[0].get());

    // Done, with nothing in common: the selection goes and both are recorded.
    layer->xor_selection_with_host_shapes(nullptr, 1, step, &record);
    ASSERT_EQ(step.changes.size(), 2u);
    EXPECT_EQ(step.changes[0].op, edit_op_taken_out);
    EXPECT_TRUE(s.items.empty());
}
