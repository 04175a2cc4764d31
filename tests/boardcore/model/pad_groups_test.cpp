// Pad group recognition: which flashes are candidates, how lines of equal
// pitch and size are found and paired into two-row and four-sided groups,
// and how the queue hands them out and skips groups whose pads are gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "model/gbr_dcode_table.h"
#include "model/gbr_sublayer.h"
#include "model/pad_groups.h"

using namespace dova::boardcore;

namespace {

constexpr double mm = 1.0 / 25.4;

struct pad_layer : ::testing::Test {
    gbr_dcode_table table;
    gbr_sublayer sub{"pads", &table};
    int32_t next_number = 10;

    void SetUp() override { pad_group_queue().active = 0; }

    int32_t rect_aperture(double w, double h) {
        table.start(next_number, "R");
        table.add_rect(1, 0, 0, w, h);
        return table.commit() == 0 ? 0 : next_number++;
    }
    void flash(int32_t number, double x, double y) { sub.add_flash(number, 1, x, y, 0); }
    // n pads from (x, y) stepping by (dx, dy).
    void line(int32_t number, int32_t n, double x, double y, double dx, double dy) {
        for (int32_t i = 0; i < n; ++i) flash(number, x + i * dx, y + i * dy);
    }
    std::set<gbr_item*> selection() const { return {sub.selected.begin(), sub.selected.end()}; }
};

TEST_F(pad_layer, OnlyPadSizedFlashesAreCandidates) {
    struct row {
        const char* name;
        double w, h;
        bool candidate;
    } rows[] = {
        {"6 x 6 mm", 6 * mm, 6 * mm, false},     {"0.05 x 0.05 mm", 0.05 * mm, 0.05 * mm, false},
        {"6 x 1 mm", 6 * mm, 1 * mm, true},      {"0.05 x 1 mm", 0.05 * mm, 1 * mm, true},
        {"5 x 5 mm", 5 * mm, 5 * mm, true},      {"1 x 1 mm", 1 * mm, 1 * mm, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        flash(rect_aperture(r.w, r.h), 0, 0);
        EXPECT_EQ(is_pad_candidate(*sub.items.back()), r.candidate);
    }
    sub.add_flash(999, 1, 0, 0, 0);  // no such aperture
    EXPECT_FALSE(is_pad_candidate(*sub.items.back()));
}

TEST_F(pad_layer, TwoColumnsOfEightAreOneGroupOfSixteen) {
    const int32_t d = rect_aperture(0.06, 0.02);
    line(d, 8, 0.0, 0.0, 0.0, 0.05);
    // Positions a little off the line's x still belong to it.
    line(d, 8, 0.2 + 3e-6, 0.0, 0.0, 0.05);
    ASSERT_TRUE(sub.collect_pad_candidates());
    EXPECT_EQ(sub.selected.size(), 16u);
    EXPECT_EQ(selection().size(), 16u);
    EXPECT_FALSE(sub.collect_pad_candidates());
}

TEST_F(pad_layer, FourSidesOfTenAreOneGroupOfForty) {
    const int32_t side = rect_aperture(0.06, 0.02);  // pads of the left and right columns
    const int32_t end = rect_aperture(0.02, 0.06);   // pads of the bottom and top rows
    line(side, 10, 0.0, 0.15, 0.0, 0.1);
    line(side, 10, 1.2, 0.15, 0.0, 0.1);
    line(end, 10, 0.15, 0.0, 0.1, 0.0);
    line(end, 10, 0.15, 1.2, 0.1, 0.0);
    ASSERT_TRUE(sub.collect_pad_candidates());
    EXPECT_EQ(selection().size(), 40u);
    EXPECT_FALSE(sub.collect_pad_candidates());
}

TEST_F(pad_layer, StackedFourSidedGroupsPairTheirOwnSides) {
    // Nine groups on a 3 x 3 grid: the sides of a column of groups share
    // their edges with the groups above and below, so each side has to be
    // paired among many lines of equal key, with its own group's partner.
    const int32_t side = rect_aperture(0.06, 0.02);
    const int32_t end = rect_aperture(0.02, 0.06);
    for (int gx = 0; gx < 3; ++gx) {
        for (int gy = 0; gy < 3; ++gy) {
            const double x = 5.0 * gx, y = 5.0 * gy;
            line(side, 10, x + 0.0, y + 0.15, 0.0, 0.1);
            line(side, 10, x + 1.2, y + 0.15, 0.0, 0.1);
            line(end, 10, x + 0.15, y + 0.0, 0.1, 0.0);
            line(end, 10, x + 0.15, y + 1.2, 0.1, 0.0);
        }
    }
    std::set<std::pair<int, int>> groups_seen;
    for (int round = 0; round < 9; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(sub.collect_pad_candidates());
        const std::set<gbr_item*> picked = selection();
        ASSERT_EQ(picked.size(), 40u);
        const geo_point first = (*picked.begin())->ref_point();
        const std::pair<int, int> cell{static_cast<int>(first.x / 5.0), static_cast<int>(first.y / 5.0)};
        for (gbr_item* p : picked) {
            const geo_point at = p->ref_point();
            EXPECT_EQ(std::make_pair(static_cast<int>(at.x / 5.0), static_cast<int>(at.y / 5.0)), cell);
        }
        EXPECT_TRUE(groups_seen.insert(cell).second) << "a group offered twice";
        // The group's pads leave the layer, as a made part takes them.
        item_list gone;
        sub.extract_selected(nullptr, gone);
    }
    EXPECT_FALSE(sub.collect_pad_candidates());
}

TEST_F(pad_layer, LonePadSetsAreNotOffered) {
    struct row {
        const char* name;
        int32_t count;
    } rows[] = {{"a single column of five", 5}, {"one pair", 2}, {"one pad", 1}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        pad_group_queue().active = 0;
        sub.forget_items();
        line(rect_aperture(0.06, 0.02), r.count, 0.0, 0.0, 0.0, 0.05);
        EXPECT_FALSE(sub.collect_pad_candidates());
        EXPECT_TRUE(sub.selected.empty());
    }
}

TEST_F(pad_layer, PitchAndSizeBreaksSplitALine) {
    const int32_t d = rect_aperture(0.06, 0.02);
    const int32_t wide = rect_aperture(0.07, 0.02);  // wider across the column: its own group
    // 0.05 pitch, then 0.1 (beyond the 0.004 band): two groups of one column.
    line(d, 4, 0.0, 0.0, 0.0, 0.05);
    line(d, 3, 0.0, 0.25, 0.0, 0.1);
    std::vector<pad_group> groups;
    group_pads_in_lines(sub.items, groups, pad_axis_columns);
    std::vector<size_t> sizes;
    for (const pad_group& g : groups) sizes.push_back(g.members.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{4, 3}));

    sub.forget_items();
    line(d, 2, 0.0, 0.0, 0.0, 0.05);
    flash(wide, 0.0, 0.1);
    line(d, 2, 0.0, 0.15, 0.0, 0.05);
    groups.clear();
    group_pads_in_lines(sub.items, groups, pad_axis_columns);
    sizes.clear();
    for (const pad_group& g : groups) sizes.push_back(g.members.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{2, 1, 2}));
}

// The lines of a layer come out the same whether its flashes share few
// positions across the lines (gathered by position) or many lone pads at
// positions of their own make the layer be sorted whole; -0 and +0 are one
// line, and a flash at a position that is no number joins none.
TEST_F(pad_layer, LinesDoNotDependOnHowManyPositionsTheLayerHolds) {
    const int32_t d = rect_aperture(0.06, 0.02);
    const auto members_of = [&](const std::vector<pad_group>& groups) {
        std::vector<std::vector<std::pair<double, double>>> out;
        for (const pad_group& g : groups) {
            out.emplace_back();
            for (const auto& w : g.members) out.back().emplace_back(w.lock()->ref_point().x, w.lock()->ref_point().y);
        }
        return out;
    };
    const auto build = [&](int32_t lone) {
        sub.forget_items();
        // Columns listed out of order, one of them at -0, their pads not in
        // order along them either.
        for (const double x : {0.5, -0.0, 0.25})
            for (const double y : {0.15, 0.0, 0.05, 0.1}) flash(d, x, y);
        flash(d, 0.0, 0.2);  // +0: continues the -0 column
        flash(d, std::nan(""), 0.25);
        flash(d, 0.25, std::nan(""));
        for (int32_t i = 0; i < lone; ++i) flash(d, 1.0 + 0.3 * i, 1.0 + 0.3 * i);
        std::vector<pad_group> groups;
        group_pads_in_lines(sub.items, groups, pad_axis_columns);
        return members_of(groups);
    };
    const auto few = build(0), many = build(40);
    ASSERT_EQ(few.size(), 3u);
    EXPECT_EQ(few[0].size(), 5u);  // -0 and +0
    EXPECT_EQ(few[1].size(), 4u);
    EXPECT_EQ(few[2].size(), 4u);
    for (const auto& g : few)
        for (size_t k = 1; k < g.size(); ++k) EXPECT_LT(g[k - 1].second, g[k].second);
    EXPECT_EQ(few, many);
}

TEST_F(pad_layer, ConsumedGroupsAreSkipped) {
    const int32_t d = rect_aperture(0.06, 0.02);
    // Three two-pad parts far apart.
    line(d, 2, 0.0, 0.0, 0.0, 0.05);
    line(d, 2, 1.0, 0.0, 0.0, 0.05);
    line(d, 2, 2.0, 0.0, 0.0, 0.05);
    ASSERT_TRUE(sub.collect_pad_candidates());
    const std::set<gbr_item*> first = selection();
    ASSERT_EQ(first.size(), 2u);

    // The part maker consumes the first group; one pad of another group goes too.
    item_list gone;
    sub.extract_selected(nullptr, gone);
    std::vector<gbr_item*> left;
    sub.collect_items(left);
    ASSERT_EQ(left.size(), 4u);
    const item_ptr victim = sub.items[0];
    const double victim_x = victim->ref_point().x;
    sub.remove_items(nullptr, std::vector<item_ptr>{victim});

    ASSERT_TRUE(sub.collect_pad_candidates());
    const std::set<gbr_item*> second = selection();
    ASSERT_EQ(second.size(), 2u);
    for (gbr_item* i : second) {
        EXPECT_FALSE(first.count(i));
        EXPECT_NE(i->ref_point().x, victim_x);
    }
    EXPECT_FALSE(sub.collect_pad_candidates());
}

// Rows pair with the first later unpaired row whose ends agree, as a scan
// of every later row finds it: among many rows of one right edge, with
// edges just within and just beyond the tolerance of each other (in other
// runs of one edge, before and after), -0 and +0, and edges that are no
// number or infinite (which pair with none).
TEST_F(pad_layer, RowsPairAsAScanOfEveryLaterRowPairsThem) {
    const int32_t d = rect_aperture(0.02, 0.02);
    const double edges[] = {0.5, 0.5 + 0.0029, 0.5 - 0.0029, 0.5 + 0.0031, 0.5 - 0.0058, 0.5 + 0.0059, 1.0,
                            -0.0, 0.0, std::nan(""), HUGE_VAL, -HUGE_VAL};
    std::vector<pad_group> rows;
    for (int32_t i = 0; i < 400; ++i) {
        // Deterministic mix: the edge, the left end (mostly within the
        // tolerance), and the height, mostly close enough to pair.
        const double x2 = edges[(i * 7 + i / 13) % std::size(edges)];
        const double x1 = x2 - 0.2 + ((i % 5 == 0) ? 0.004 : 0.001 * (i % 3));
        const double y = 0.05 * ((i * 11) % 17);
        pad_group g;
        g.direction = pad_group_row;
        g.box = {x1, y, x2, y + 0.02};
        for (int32_t k = 0; k < 3; ++k) {
            flash(d, x1 + 0.05 * k, y);
            g.members.push_back(sub.items.back());
        }
        rows.push_back(std::move(g));
    }
    // Each pair as pair_pad_lines pushes it: the later row's members, then
    // the earlier row's, by the first member of each.
    const auto ends = [](const pad_group& a, const pad_group& b) {
        return std::fabs(a.box.x2 - b.box.x2) < 0.003 && std::fabs(a.box.x1 - b.box.x1) < 0.003 &&
               std::fabs(a.box.y2 - b.box.y2) < 1.5 * (a.box.x2 - a.box.x1);
    };
    std::vector<std::pair<gbr_item*, gbr_item*>> expected;
    std::vector<bool> paired(rows.size(), false);
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t j = i + 1; j < rows.size() && !paired[i]; ++j) {
            if (paired[j] || !ends(rows[i], rows[j])) continue;
            paired[i] = paired[j] = true;
            expected.emplace_back(rows[j].members[0].lock().get(), rows[i].members[0].lock().get());
        }
    }
    ASSERT_GT(expected.size(), 100u);

    pad_group_queue().groups.clear();
    std::vector<pad_group*> run;
    for (pad_group& g : rows) run.push_back(&g);
    pair_pad_lines(run);
    std::vector<std::pair<gbr_item*, gbr_item*>> pushed;
    for (const pad_group& g : pad_group_queue().groups) {
        ASSERT_EQ(g.members.size(), 6u);
        pushed.emplace_back(g.members[0].lock().get(), g.members[3].lock().get());
    }
    pad_group_queue().groups.clear();
    EXPECT_EQ(pushed, expected);
}

TEST(pad_compare, BandAppliesToNeighboursOnly) {
    gbr_dcode_table table;
    gbr_sublayer sub("s", &table);
    sub.add_flash(0, 1, 0.0, 0.0, 0);
    sub.add_flash(0, 1, 0.000009, 2.0, 0);
    sub.add_flash(0, 1, 0.00002, 1.0, 0);
    EXPECT_EQ(compare_ref_x(*sub.items[0], *sub.items[1]), 0);
    EXPECT_EQ(compare_ref_x(*sub.items[0], *sub.items[2]), -1);
    EXPECT_EQ(compare_ref_y(*sub.items[1], *sub.items[2]), 1);
}

}  // namespace
