// Progress and stop through the built polycalc.so's flat entries: the
// union, the offset, the separation and the nearest-pair gap search report
// percentages that only grow and end at 100, and a stop answered part way
// returns the cancel code with the input list, the destination and the
// group array as they were (and, for the gap search, no pair reported).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/polycalc_api.h"
#include "dynlib/dynlib.h"
#include "list/calc_list.h"

namespace {

using namespace polycalc_api;
using dova::platform::bind_slot;

struct entries {
    new_list_fn create = nullptr;
    delete_list_fn destroy = nullptr;
    set_tag_fn set_tag = nullptr;
    insert_round_fn insert_round = nullptr;
    insert_line_fn insert_line = nullptr;
    get_size_fn size = nullptr;
    side_polygons_fn side_polygons = nullptr;
    offset_fn offset = nullptr;
    separate_fn separate = nullptr;
    gap_max_fn gap_max = nullptr;

    int32_t bind(const dova::platform::dynamic_library& lib) {
        const dova::platform::entry_binding table[] = {
            bind_slot("_ac_code_Nw", create),        bind_slot("_ac_code_Dl", destroy),
            bind_slot("_ac_code_StDta", set_tag),    bind_slot("_ac_code_mru", insert_round),
            bind_slot("_ac_code_iLn", insert_line),  bind_slot("_ac_code_GtSiz", size),
            bind_slot("_ac_prc_objs_sidepol", side_polygons), bind_slot("_ac_prc_obj_ofs", offset),
            bind_slot("_ac_prc_objs_separate", separate), bind_slot("_ac_prc_objs_gap_max", gap_max),
        };
        return dova::platform::bind_entries(lib, table);
    }
};

// Every word and payload byte of a list as the library holds it: a list
// handle is the library's calc_list, laid out as this build's.
std::string list_image(list handle) {
    const auto& l = *static_cast<const polycalc::calc_list*>(handle);
    std::string out;
    auto put = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    put(&l.tag, sizeof l.tag), put(&l.attr1, sizeof l.attr1), put(&l.attr2, sizeof l.attr2);
    put(&l.cursor, sizeof l.cursor);
    for (const auto& s : l.shapes) {
        put(&s->type, sizeof s->type), put(&s->tag, sizeof s->tag);
        put(&s->attr1, sizeof s->attr1), put(&s->attr2, sizeof s->attr2), put(&s->mark, sizeof s->mark);
        put(&s->arc, sizeof s->arc);  // the payload union's largest member
        put(s->points.data(), s->points.size() * sizeof(geo_point));
        put(s->vertices.data(), s->vertices.size() * sizeof(arc_vertex));
        put(&s->bounds, sizeof s->bounds);
    }
    return out;
}

// What the callback saw; the callback is a plain function, so it keeps its
// state here. Stops once the percentage reaches stop_at (above 100: never).
struct progress_log {
    std::vector<uint32_t> percents;
    uint32_t stop_at = 101;
    int calls_after_stop = 0;
    bool stopped = false;
};
progress_log seen;

int32_t watch(uint32_t percent, uint32_t, uint32_t) {
    if (seen.stopped) ++seen.calls_after_stop;
    seen.percents.push_back(percent);
    if (percent >= seen.stop_at) {
        seen.stopped = true;
        return progress_stop;
    }
    return 0;
}

bool non_decreasing(const std::vector<uint32_t>& v) {
    for (size_t i = 1; i < v.size(); ++i)
        if (v[i] < v[i - 1]) return false;
    return true;
}

// Pairs the gap search reported.
int pairs_reported = 0;
int32_t count_pair(int64_t, uint32_t, uint32_t, const geo_point*, const geo_point*, double) {
    ++pairs_reported;
    return 1;
}

enum class operation { unite, offset, separate, gaps };
struct operation_case {
    const char* name;
    operation op;
    // Hatch lines of the run stopped part way: enough work for reports
    // between 0 and 30 % (reports come at most every 40 ms).
    int lines;
};
const operation_case operations[] = {
    {"union", operation::unite, 90}, {"offset", operation::offset, 90}, {"separation", operation::separate, 220},
    {"gap search", operation::gaps, 90}};

class progress_binding : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lib.open_in_program_folder("polycalc.so")) << lib.error();
        ASSERT_EQ(e.bind(lib), dova::platform::bind_ok);
    }

    // A hatch of overlapping traces with a pad on every other crossing, one
    // net with many holes: about 2.5 shapes per cell, on 4 workers.
    list hatch(int lines) {
        list l = e.create(0, 4);
        constexpr double pitch = 0.04, width = 0.008;
        int32_t tag = 1;
        for (int i = 0; i < lines; ++i)
            for (int j = 0; j < lines; ++j) {
                const double a = i * pitch, b = j * pitch;
                const geo_point h1{b, a}, h2{b + pitch * 1.2, a}, v1{a, b}, v2{a, b + pitch * 1.2};
                e.set_tag(l, tag++);
                e.insert_line(l, &h1, &h2, width);
                e.set_tag(l, tag++);
                e.insert_line(l, &v1, &v2, width);
                if ((i + j) % 2) continue;
                e.set_tag(l, tag++);
                e.insert_round(l, &v1, 0.016);
            }
        return l;
    }

    // Runs the operation from `in` into dest (or the group array).
    int32_t run(operation op, list in, list dest, std::vector<uint32_t>& groups) {
        switch (op) {
        case operation::unite: return e.side_polygons(in, dest, progress_word(watch));
        case operation::offset: return e.offset(in, dest, 0.004, watch);
        case operation::separate: return e.separate(in, groups.data(), progress_word(watch));
        case operation::gaps: {
            // The hatch against itself (third with third), pairs of shapes
            // with different tags up to a quarter of the pitch apart.
            pairs_reported = 0;
            const list none1 = e.create(0, 4), none2 = e.create(0, 4);
            const int32_t rc = e.gap_max(none1, none2, in, 0.01, 0, count_pair, watch);
            e.destroy(none1);
            e.destroy(none2);
            return rc;
        }
        }
        return 0;
    }

    dova::platform::dynamic_library lib;
    entries e;
};

TEST_F(progress_binding, an_unstopped_run_reports_growing_percentages_ending_at_100) {
    const list in = hatch(30);
    for (const operation_case& c : operations) {
        SCOPED_TRACE(c.name);
        seen = {};
        list dest = e.create(0, 4);
        std::vector<uint32_t> groups(static_cast<size_t>(e.size(in)), 0);
        EXPECT_EQ(run(c.op, in, dest, groups), 1);
        ASSERT_FALSE(seen.percents.empty());
        EXPECT_TRUE(non_decreasing(seen.percents));
        EXPECT_EQ(seen.percents.back(), 100u);
        if (c.op == operation::unite || c.op == operation::offset) {
            EXPECT_GT(e.size(dest), 0);
        }
        if (c.op == operation::gaps) {
            EXPECT_GT(pairs_reported, 0);
        }
        e.destroy(dest);
    }
    e.destroy(in);
}

TEST_F(progress_binding, a_stop_at_30_percent_returns_the_cancel_code_and_changes_nothing) {
    for (const operation_case& c : operations) {
        SCOPED_TRACE(c.name);
        const list in = hatch(c.lines);
        list dest = e.create(0, 4);
        // dest holds a shape already: a stopped operation must leave it alone.
        const geo_point at{-5, -5};
        e.set_tag(dest, 77);
        e.insert_round(dest, &at, 1);
        std::vector<uint32_t> groups(static_cast<size_t>(e.size(in)), 0xA5A5A5A5u);
        const std::string before = list_image(in), dest_before = list_image(dest);

        seen = {};
        seen.stop_at = 30;
        EXPECT_EQ(run(c.op, in, dest, groups), rc_cancelled);
        EXPECT_TRUE(seen.stopped) << "the run must reach 30 % before it ends";
        EXPECT_EQ(seen.calls_after_stop, 0) << "no report after the stop";
        EXPECT_TRUE(non_decreasing(seen.percents));
        EXPECT_LT(seen.percents.back(), 100u);
        EXPECT_TRUE(list_image(in) == before) << "the input list changed";
        EXPECT_TRUE(list_image(dest) == dest_before) << "the destination changed";
        for (const uint32_t g : groups) ASSERT_EQ(g, 0xA5A5A5A5u) << "the group array was written";
        if (c.op == operation::gaps) {
            EXPECT_EQ(pairs_reported, 0) << "a stopped gap search reports no pair";
        }

        // The same lists still work: nothing was left half done.
        seen = {};
        EXPECT_EQ(run(c.op, in, dest, groups), 1);
        e.destroy(dest);
        e.destroy(in);
    }
}

TEST_F(progress_binding, callbacks_that_answer_0_or_none_never_stop) {
    const list in = hatch(30);
    list dest = e.create(0, 4);
    EXPECT_EQ(e.side_polygons(in, dest, 0), 1);
    EXPECT_EQ(e.offset(in, dest, 0.004, [](uint32_t, uint32_t, uint32_t) { return 0; }), 1);
    e.destroy(dest);
    e.destroy(in);
}

}  // namespace
