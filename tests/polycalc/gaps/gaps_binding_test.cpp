// The gap entries through the built polycalc.so, bound the way boardcore
// binds them.
#include <gtest/gtest.h>

#include <vector>

#include "common/polycalc_api.h"
#include "dynlib/dynlib.h"

namespace {

using namespace polycalc_api;
using dova::platform::bind_slot;

struct report_log {
    std::vector<std::tuple<uint32_t, uint32_t, double>> calls;
    // Filled in step with calls; a test that pairs the two by index must clear both together.
    std::vector<std::pair<geo_point, geo_point>> points;
};

// The context integer carries the log's address, so the log must outlive the query. The points are
// copied, so the log doesn't depend on the library's storage after the call.
int32_t log_report(int64_t context, uint32_t id1, uint32_t id2, const geo_point* p1, const geo_point* p2, double d) {
    reinterpret_cast<report_log*>(context)->calls.emplace_back(id1, id2, d);
    reinterpret_cast<report_log*>(context)->points.emplace_back(*p1, *p2);
    return 1;
}

TEST(gaps_binding, max_gap_and_one_to_one) {
    dova::platform::dynamic_library lib;
    ASSERT_TRUE(lib.open_in_program_folder("polycalc.so")) << lib.error();
    new_list_fn create = nullptr;
    delete_list_fn destroy = nullptr;
    set_tag_fn set_tag = nullptr;
    set_attrs_fn set_attrs = nullptr;
    insert_round_fn insert_round = nullptr;
    get_size_fn size = nullptr;
    gap_max_fn gap_max = nullptr;
    gap_max_fn gap_max_attr2 = nullptr;
    one_to_one_fn one_over_one = nullptr;
    // The two gap_max entries share one function type, so the compiler can't catch a swap; the ids
    // checked below tell them apart.
    const dova::platform::entry_binding table[] = {
        bind_slot("_ac_code_Nw", create),          bind_slot("_ac_code_Dl", destroy),
        bind_slot("_ac_code_StDta", set_tag),      bind_slot("_ac_code_St123", set_attrs),
        bind_slot("_ac_code_mru", insert_round),   bind_slot("_ac_code_GtSiz", size),
        bind_slot("_ac_prc_objs_gap_max", gap_max), bind_slot("_ac_prc_objs_gap_maxretf2", gap_max_attr2),
        bind_slot("_ac_prc_objs_one_over_one", one_over_one),
    };
    // A slot left null would crash at its first call, so binding must succeed before going on.
    ASSERT_EQ(dova::platform::bind_entries(lib, table), dova::platform::bind_ok);

    list first = create(0, 1), second = create(0, 1), none = create(0, 1);
    // Pads of diameter 1 with centres 1.5 apart: the gap is 1.5 - 0.5 - 0.5 = 0.5, inside the
    // limit of 1.0.
    const geo_point a{0, 0}, b{1.5, 0};
    // Tag and attributes are set before the insert because a new shape takes the list's current
    // values.
    set_tag(first, 3);
    set_attrs(first, 0, 30);
    insert_round(first, &a, 1);
    set_tag(second, 4);
    set_attrs(second, 0, 40);
    insert_round(second, &b, 1);

    report_log log;
    EXPECT_EQ(gap_max(first, second, none, 1.0, reinterpret_cast<int64_t>(&log), &log_report, nullptr), 1);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(std::get<0>(log.calls[0]), 3u);
    EXPECT_EQ(std::get<1>(log.calls[0]), 4u);
    EXPECT_NEAR(std::get<2>(log.calls[0]), 0.5, 1e-7);
    log.calls.clear();
    EXPECT_EQ(gap_max_attr2(first, second, none, 1.0, reinterpret_cast<int64_t>(&log), &log_report, nullptr), 1);
    ASSERT_EQ(log.calls.size(), 1u);
    // The second attribute, 30, identifies the shape here, where gap_max gave tag 3.
    EXPECT_EQ(std::get<0>(log.calls[0]), 30u);
    // A failure is said, never passed off as "no gaps".
    EXPECT_EQ(gap_max(first, nullptr, none, 1.0, 0, &log_report, nullptr), 0);
    EXPECT_EQ(gap_max(first, second, none, 1.0, 0, nullptr, nullptr), 0);

    // The first two flags ask for the unmatched pads of either list. The gap of 0.5 exceeds the
    // 0.1 passed below, so each pad lands in its own output.
    uint32_t flags[6] = {1, 1, 0, 0, 0, 0};
    list out1 = create(0, 1), out2 = create(0, 1);
    EXPECT_EQ(one_over_one(first, second, out1, out2, 0.1, 90, 110, flags), 1);
    EXPECT_EQ(size(out1), 1);
    EXPECT_EQ(size(out2), 1);
    EXPECT_EQ(one_over_one(first, second, out1, out2, 0.1, 90, 110, nullptr), 0);

    // A pad wholly inside a larger one of another object: contact, with end
    // points on the two outlines where they come nearest, not at the origin.
    list outer = create(0, 1), inner = create(0, 1);
    const geo_point c_outer{5, 5}, c_inner{5.5, 5};
    set_tag(outer, 7);
    insert_round(outer, &c_outer, 2);
    set_tag(inner, 8);
    insert_round(inner, &c_inner, 0.4);
    log.calls.clear();
    // The earlier queries also left points here; without this, points[0] would belong to the first
    // of them.
    log.points.clear();
    EXPECT_EQ(gap_max(outer, inner, none, 0.5, reinterpret_cast<int64_t>(&log), &log_report, nullptr), 1);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(std::get<2>(log.calls[0]), -1.0);
    const auto [on_outer, on_inner] = log.points[0];
    // The outer circle has radius 1 about x = 5 and the inner 0.2 about 5.5, so they come nearest
    // on the right, at 6 and 5.7.
    EXPECT_NEAR(on_outer.x, 6, 1e-6);
    EXPECT_NEAR(on_outer.y, 5, 1e-6);
    EXPECT_NEAR(on_inner.x, 5.7, 1e-6);
    EXPECT_NEAR(on_inner.y, 5, 1e-6);
    for (list l : {first, second, none, out1, out2, outer, inner}) destroy(l);
}

}  // namespace
