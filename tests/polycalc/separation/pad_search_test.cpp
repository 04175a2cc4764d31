/*
 * Checks find_contained_pads, which picks pads lying inside areas and drops those that touch an
 * obstacle, and flag_touching_pairs, which marks the shapes of two lists that touch each other.
 * Both take raw pointers into lists the test keeps alive, and both report through the mark field
 * of the input shapes. The pad search also fills a result list, whose tags tell which pads were
 * picked.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "list/calc_list.h"
#include "separation/pad_search.h"
#include "separation/separation.h"

namespace polycalc {
namespace {

calc_shape& add(calc_list& l, shape_ptr s, int32_t tag) { return calc_list_append_tagged(l, std::move(s), tag); }

// The callback is a plain function and cannot capture, so its calls land here. Clear it before
// each recorded run.
std::vector<std::pair<uint32_t, uint32_t>> calls;
int32_t record_progress(uint32_t percent, uint32_t remainder, uint32_t) {
    calls.emplace_back(percent, remainder);
    return 0;
}
int32_t quiet(uint32_t, uint32_t, uint32_t) { return 0; }

// Input lists with two nested pads in one area, a stray pad and a pad equal to its area. The
// obstacle lists start empty, and each case builds a new fixture so that marks and results do not
// carry over.
struct pad_fixture {
    calc_list pads, areas, third, fourth, result;
    pad_fixture() {
        add(pads, make_round({0.5, 0.5}, 0.01), 1);
        add(pads, make_round({0.3, 0.3}, 0.02), 2);
        add(pads, make_round({5, 5}, 0.05), 3);  // inside no area
        add(pads, make_rect(2, 2, 2.4, 2.4), 4);  // equal to an area
        add(areas, make_rect(0, 0, 1, 1), 10);
        add(areas, make_rect(2, 2, 2.4, 2.4), 11);
    }
    // Returns the tags of the picked pads in result order, which the tests compare as it stands.
    std::vector<int32_t> run(uint32_t pick_mode) {
        find_contained_pads(shapes_of(pads), shapes_of(areas), shapes_of(third),
                            shapes_of(fourth), result, pick_mode, quiet);
        std::vector<int32_t> tags;
        for (const auto& s : result.shapes) tags.push_back(s->tag);
        return tags;
    }
};

TEST(pad_search, picks_the_largest_inside_or_all_inside) {
    pad_fixture mode0;
    // Area 10 holds pads 1 and 2, and mode 0 keeps the one of diameter 0.02. Pad 4 has the very
    // bounds of area 11, and that counts as inside.
    EXPECT_EQ(mode0.run(0), (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(mode0.result.shapes[0]->type, CALC_ROUND);
    EXPECT_EQ(mode0.result.shapes[0]->round.diameter, 0.02);
    EXPECT_EQ(mode0.result.shapes[0]->attr1, 0u);
    // The marks a reader sees are flags, not references.
    EXPECT_EQ(mode0.areas.shapes[0]->mark, 1);
    EXPECT_EQ(mode0.pads.shapes[2]->mark, 0);

    pad_fixture mode1;
    EXPECT_EQ(mode1.run(1), (std::vector<int32_t>{1, 2, 4}));

    // One pad inside two areas is picked for each in mode 0.
    pad_fixture twice;
    add(twice.areas, make_rect(0.1, 0.1, 0.6, 0.6), 12);
    // Results follow the order of the areas: pad 2 for area 10, pad 4 for area 11, then pad 2
    // again for area 12.
    EXPECT_EQ(twice.run(0), (std::vector<int32_t>{2, 4, 2}));
}

TEST(pad_search, candidates_touching_obstacles_are_dropped) {
    pad_fixture third;
    // The stroke's round end reaches y = 0.305, past the round's lowest point at 0.29. Pad 1 is
    // clear of it but does not step in: the largest pad is chosen first, and if it is dropped the
    // area yields nothing.
    add(third.third, make_line({0.3, 0}, {0.3, 0.295}, 0.02), 20);  // reaches the larger round
    EXPECT_EQ(third.run(0), (std::vector<int32_t>{4}));

    pad_fixture fourth;
    // Radius 0.11 around x = 2.5 reaches 2.39, just over the square's side at 2.4.
    add(fourth.fourth, make_round({2.5, 2.2}, 0.22), 30);  // touches the square pad
    EXPECT_EQ(fourth.run(1), (std::vector<int32_t>{1, 2}));

    pad_fixture apart;
    add(apart.third, make_round({9, 9}, 0.1), 20);
    EXPECT_EQ(apart.run(0), (std::vector<int32_t>{2, 4}));
}

TEST(contact_flags, both_sides_marked_small_and_large_lists) {
    for (size_t first_count : {5u, 12u}) {
        calc_list a, b;
        for (size_t i = 0; i < first_count; ++i) add(a, make_round({static_cast<double>(i), 0}, 0.2), 1);
        // Even rectangles start 0.09 right of a whole x, inside the round's radius of 0.1; odd
        // ones lie halfway between rounds. Twenty of them get as far as the round at x = 9, so
        // rounds 10 and 11 stay unmarked.
        for (int i = 0; i < 20; ++i) add(b, make_rect(i * 0.5 + 0.09, -0.05, i * 0.5 + 0.2, 0.05), 2);
        // A stale 7 shows that shapes without contact are set to 0, not just left alone.
        for (auto& s : b.shapes) s->mark = 7;
        flag_touching_pairs(shapes_of(a), shapes_of(b), quiet);
        // Rectangles at 0.09 + k/2 reach back to the rounds at whole x.
        for (size_t i = 0; i < a.shapes.size(); ++i) EXPECT_EQ(a.shapes[i]->mark, i < 10 ? 1 : 0) << i;
        for (size_t i = 0; i < b.shapes.size(); ++i) EXPECT_EQ(b.shapes[i]->mark, i % 2 == 0 && i / 2 < first_count ? 1 : 0) << i;
    }
    calc_list b;
    add(b, make_round({0, 0}, 1), 1).mark = 5;
    // With an empty first list the call leaves the old marks as they are.
    flag_touching_pairs({}, shapes_of(b), quiet);
    EXPECT_EQ(b.shapes[0]->mark, 5);
}

TEST(contact_flags, progress_counts_down_over_the_queries) {
    for (size_t n : {199u, 400u}) {
        calc_list a, b;
        for (size_t i = 0; i < n; ++i) add(a, make_round({static_cast<double>(i), 0}, 0.2), 1);
        add(b, make_round({0, 0}, 0.2), 2);
        calls.clear();
        flag_touching_pairs(shapes_of(a), shapes_of(b), record_progress);
        if (n == 199) {
            EXPECT_EQ(calls, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}}));
        } else {
            // The values fit query i giving i * 100 / 400 as percent and the rest as remainder: 2
            // gives 0 and 200, 4 gives 1 and 0, 398 gives 99 and 200. Every second query from 2 to
            // 398 makes 199 calls.
            ASSERT_EQ(calls.size(), 199u);
            EXPECT_EQ(calls[0], std::make_pair(0u, 200u));
            EXPECT_EQ(calls[1], std::make_pair(1u, 0u));
            EXPECT_EQ(calls.back(), std::make_pair(99u, 200u));
        }
    }
}

}  // namespace
}  // namespace polycalc
