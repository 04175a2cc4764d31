/*
 * Tests the grouping of objects, runs of shapes with equal tags, into connected groups, along with
 * the queries built on contacts. separate_objects returns one number per object and leaves the
 * same number in attr1 of every shape, so the tests read both. Random lists are checked against a
 * plain union-find, with and without a thread pool. Further tests cover cell splitting, the
 * one-time pool decision, reach from the first object, ids under a disc and the tolerant box
 * comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "list/calc_list.h"
#include "frame/library_state.h"
#include "random_shapes.h"
#include "separation/separation.h"
#include "union/union.h"
#include "separation/separation_pool.h"
#include "test_shapes.h"

namespace polycalc {
namespace {

// Returns the group number of each object; the per-shape numbers are read from attr1 afterwards. A
// null pool keeps the work on the calling thread.
std::vector<uint32_t> separate(calc_list& list, merge_pool* pool = nullptr) {
    std::vector<uint32_t> groups;
    separate_objects(shapes_of(list), groups, pool);
    return groups;
}

void add_round(calc_list& l, int32_t tag, double x, double y, double d) {
    calc_list_append_tagged(l, make_round({x, y}, d), tag);
}

TEST(separation, objects_are_runs_of_equal_tags) {
    // Each case gives the shape tags, the expected number per object and the expected number per
    // shape. In 5, 7, 5 the equal tags are not adjacent, so they make three objects, not two.
    struct {
        std::vector<int32_t> tags;
        std::vector<uint32_t> groups;
        std::vector<uint32_t> numbers;
    } cases[] = {
        {{1, 1, 2}, {1, 2}, {1, 1, 2}},
        {{5, 7, 5}, {1, 2, 3}, {1, 2, 3}},
        {{-3, -3, -3, 4}, {1, 2}, {1, 1, 1, 2}},
    };
    for (const auto& c : cases) {
        calc_list l;
        // Centres 10 apart with diameter 1 rule out contact, which leaves the tags as the only
        // thing that can join shapes.
        for (size_t i = 0; i < c.tags.size(); ++i) add_round(l, c.tags[i], 10.0 * static_cast<double>(i), 0, 1);
        // The old 99 has to be overwritten, not taken as a number already given.
        for (auto& s : l.shapes) s->attr1 = 99;
        EXPECT_EQ(separate(l), c.groups);
        for (size_t i = 0; i < c.tags.size(); ++i) {
            EXPECT_EQ(l.shapes[i]->attr1, c.numbers[i]);
            EXPECT_EQ(l.shapes[i]->tag, c.tags[i]);
        }
    }
    calc_list empty;
    EXPECT_TRUE(separate(empty).empty());
}

// Groups are numbered in the order they are found; shapes alone come last.
TEST(separation, contacts_join_and_numbering_puts_groups_first) {
    calc_list l;
    add_round(l, 1, 0, 0, 1);
    add_round(l, 2, 20, 0, 1);
    add_round(l, 3, 1, 0, 1);    // just touches the first: centres one diameter apart
    add_round(l, 4, 40, 0, 1);
    add_round(l, 5, 20.9, 0, 1);  // overlaps the second
    // An arc stroke reaching from the fourth shape to a rectangle.
    calc_list_append_tagged(l, make_arc({0.1, 45, 0, 10, 90, 180}), 6);
    calc_list_append_tagged(l, make_rect(44.5, 5.02, 45.5, 6), 7);
    EXPECT_EQ(separate(l), (std::vector<uint32_t>{1, 2, 1, 3, 2, 3, 3}));
}

// The numbering describes the same partition as plain union-find over
// exact contact tests, whatever the path: all pairs below the threshold,
// raster cells on the caller's thread, the merge tree on a pool.
TEST(separation, groups_equal_reference_components) {
    merge_pool pool(3);
    ASSERT_EQ(pool.workers(), 3u);
    struct {
        size_t n;
        uint32_t seed;
    } cases[] = {{50, 1}, {799, 2}, {800, 3}, {5000, 4}, {24000, 5}};
    for (const auto& c : cases) {
        for (merge_pool* p : {static_cast<merge_pool*>(nullptr), &pool}) {
            // Rebuilt for each path from the same seed, so that numbers left in attr1 by the
            // previous run cannot help this one.
            calc_list l = test::random_shapes(c.n, c.seed);
            const auto shapes = shapes_of(l);
            const std::vector<size_t> root = test::reference_components(shapes);
            const std::vector<uint32_t> groups = separate(l, p);

            // Together the two maps prove a one-to-one match. If two components shared a number
            // the first map would catch it, and if one component had two numbers the second would.
            std::map<uint32_t, size_t> root_of_number;
            std::map<size_t, uint32_t> number_of_root;
            std::map<size_t, size_t> size_of_root;
            for (size_t r : root) ++size_of_root[r];
            uint32_t last_single = 0, max_group = 0, min_single = UINT32_MAX;
            size_t objects = 0;
            for (size_t i = 0; i < c.n; ++i) {
                const uint32_t num = shapes[i]->attr1;
                // emplace keeps an existing entry, so first->second is the root seen earlier with
                // this number and a conflict shows as a mismatch.
                ASSERT_EQ(root_of_number.emplace(num, root[i]).first->second, root[i]) << c.n << " shape " << i;
                ASSERT_EQ(number_of_root.emplace(root[i], num).first->second, num) << c.n << " shape " << i;
                if (size_of_root[root[i]] == 1) {
                    // Lone shapes must get rising numbers in list order.
                    EXPECT_GT(num, last_single);
                    last_single = num;
                    min_single = std::min(min_single, num);
                } else {
                    max_group = std::max(max_group, num);
                }
                // A change of tag starts the next object, which takes the next entry of groups.
                // The bound is asserted first so that a short result fails instead of being read
                // past its end.
                if (i == 0 || shapes[i]->tag != shapes[i - 1]->tag) {
                    ASSERT_LT(objects, groups.size());
                    EXPECT_EQ(groups[objects++], num);
                }
            }
            EXPECT_EQ(objects, groups.size());
            // Keys of a map are sorted, so the last one is the highest number. With numbers from 1
            // it equals the count only if none is skipped: 1, 2, 4 has three keys but ends at 4.
            EXPECT_EQ(root_of_number.size(), root_of_number.rbegin()->first) << "numbers run 1..G without gaps";
            // Zero means no lone shape was seen, since numbers start at 1; min_single would then
            // still be its start value.
            if (last_single) {
                EXPECT_GT(min_single, max_group) << "shapes alone are numbered after the groups";
            }

            // The sweep finds the same partition.
            std::vector<uint32_t> before(c.n);
            // The sweep reports through attr1 as well, so the first numbering is saved before it
            // runs.
            for (size_t i = 0; i < c.n; ++i) before[i] = shapes[i]->attr1;
            std::vector<uint32_t> sweep_groups;
            separate_objects_sweep(shapes, sweep_groups);
            EXPECT_EQ(sweep_groups.size(), groups.size());
            // The sweep may number its groups differently, so each old number only has to lead to
            // the same new number every time.
            std::map<uint32_t, uint32_t> same;
            for (size_t i = 0; i < c.n; ++i)
                ASSERT_EQ(same.emplace(before[i], shapes[i]->attr1).first->second, shapes[i]->attr1);
            EXPECT_EQ(same.size(), root_of_number.size());
        }
    }
}

TEST(separation, cells_split_the_longer_side_up_to_sixteen) {
    const calc_box box{0, 4, 0, 1};
    // One shape above 40000 takes a second cell. The box is 4 wide and 1 high, so it is cut at x =
    // 2 and both halves keep the full height.
    EXPECT_EQ(split_into_cells(box, 40000).size(), 1u);
    const auto two = split_into_cells(box, 40001);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].xmax, 2.0);
    EXPECT_EQ(two[1].xmin, 2.0);
    EXPECT_EQ(two[1].ymax, 1.0);
    const auto many = split_into_cells(box, 10000000);
    EXPECT_EQ(many.size(), 16u);
    // Column by column, each from the lowest row up.
    EXPECT_LT(many[0].ymin, many[1].ymin);
    // The last cell must end exactly on the box's upper corner, or shapes at the rim would belong
    // to no cell.
    EXPECT_EQ(many.back().xmax, 4.0);
    EXPECT_EQ(many.back().ymax, 1.0);
}

// The pool is decided once per process; each case runs in a child process
// of its own so the decision is fresh.
TEST(separation_pool_decision, taken_once_from_the_thread_count) {
    // Takes the pool for one thread count, changes the setting and asks again; the answer must be
    // the same pointer. The worker count leaves the child as its exit code, with 100 for a failed
    // check. A count below 1 must also have been stored back as 1.
    auto decide = [](int32_t first, int32_t later) {
        settings().worker_thread_count = first;
        const merge_pool* p = process_separation_pool();
        const bool stored_one = first >= 1 || settings().worker_thread_count == 1;
        settings().worker_thread_count = later;
        const size_t workers = p ? p->workers() : 0;
        const bool same = process_separation_pool() == p;
        std::exit(same && stored_one ? static_cast<int>(workers) : 100);
    };
    // The caller counts as one of the four threads, which leaves three workers. Two threads or
    // fewer report none, and raising the count later changes nothing.
    EXPECT_EXIT(decide(4, 8), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(decide(2, 4), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(decide(0, 9), ::testing::ExitedWithCode(0), "");
}

TEST(connected_to_first, flags_by_tag_and_position) {
    calc_list l;
    add_round(l, 1, 0, 0, 1);
    add_round(l, 1, 5, 0, 1);
    add_round(l, 2, 20, 0, 1);
    add_round(l, 3, 5.9, 0, 1);  // touches the second tag-1 shape
    for (auto& s : l.shapes) s->attr1 = 7;
    // Tags 0 to 3 are written, 0 being cleared though no shape has it. Entries 4 and 5 lie above
    // the highest tag and keep their 9.
    std::vector<uint32_t> flags(6, 9);
    objects_connected_to_first(shapes_of(l), flags.data(), flags.size());
    EXPECT_EQ(flags, (std::vector<uint32_t>{0, 1, 0, 1, 9, 9}));
    // The query must not disturb group numbers left in attr1 by an earlier separation.
    for (auto& s : l.shapes) EXPECT_EQ(s->attr1, 7u);

    // Only direct contacts reach: a shape of a reached object that touches
    // nothing reached does not carry its neighbours in.
    calc_list chain;
    // The first shape of object 2 touches object 1 and sets its flag. Object 3 touches only the
    // far shape at x = 50, so its flag stays 0.
    add_round(chain, 1, 0, 0, 1);
    add_round(chain, 2, 0.9, 0, 1);
    add_round(chain, 2, 50, 0, 1);
    add_round(chain, 3, 50.9, 0, 1);
    std::vector<uint32_t> f(4, 9);
    objects_connected_to_first(shapes_of(chain), f.data(), f.size());
    EXPECT_EQ(f, (std::vector<uint32_t>{0, 1, 1, 0}));
}

TEST(connected_to_first, tags_outside_the_flags_are_ignored) {
    calc_list l;
    add_round(l, 40, 0, 0, 1);
    add_round(l, -2, 0.5, 0, 1);
    add_round(l, 2, 0.9, 0, 1);
    std::vector<uint32_t> flags(4, 9);
    // Tag 40 is the first object although it has no flag of its own, and it still reaches tag 2 at
    // distance 0.9. The length 3 leaves the fourth entry alone.
    objects_connected_to_first(shapes_of(l), flags.data(), 3);
    EXPECT_EQ(flags, (std::vector<uint32_t>{0, 0, 1, 9}));
}

TEST(connected_to_first, large_lists_reach_what_contacts_reach) {
    calc_list l = test::random_shapes(1500, 11);
    // With its index as tag, every shape is an object of its own: only contacts can join shapes,
    // and flags[i] speaks for shape i.
    for (size_t i = 0; i < l.shapes.size(); ++i) l.shapes[i]->tag = static_cast<int32_t>(i);
    // One big shape as the first object so that it reaches far.
    l.shapes[0] = make_line({0, 0.9}, {1.7, 0.9}, 0.02);
    const auto shapes = shapes_of(l);
    const std::vector<size_t> root = test::reference_components(shapes);
    std::vector<uint32_t> flags(shapes.size(), 9);
    objects_connected_to_first(shapes, flags.data(), flags.size());
    size_t reached = 0;
    for (size_t i = 0; i < shapes.size(); ++i) {
        EXPECT_EQ(flags[i], root[i] == root[0] ? 1u : 0u) << i;
        reached += flags[i];
    }
    // Guards against passing on a scene where the first object reaches almost nothing.
    EXPECT_GT(reached, 20u);
}

TEST(ids_at_disc, reports_touching_tags_caches_and_releases) {
    // Starts at 5 to show that the count is cleared even when null is returned.
    uint32_t count = 5;
    EXPECT_EQ(find_ids_at_disc({}, nullptr, 0, 0, -2, &count), nullptr);
    EXPECT_EQ(count, 0u);

    auto l = std::make_unique<calc_list>();
    add_round(*l, 3, 0, 0, 1);
    add_round(*l, 0, 2, 0, 1);
    add_round(*l, -4, 4, 0, 1);
    calc_list_append_tagged(*l, make_rect(-0.2, -0.2, 0.2, 2.4), 8);
    const auto shapes = shapes_of(*l);
    // The disc meets the round's edge at x = 0.5, while the rectangle ends at 0.2, so only tag 3
    // is reported.
    const uint32_t* ids = find_ids_at_disc(shapes, l.get(), 0.6, 0, 0.2, &count);
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(ids, ids + count), std::vector<uint32_t>{3});
    // The rectangle's top at 2.4 is within reach, the round's at 0.5 is not.
    ids = find_ids_at_disc(shapes, l.get(), 0, 2.5, 0.3, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(ids[0], 8u);
    EXPECT_EQ(find_ids_at_disc(shapes, l.get(), 3, 0, 1, &count), nullptr);  // tags 0 and -4 only
    EXPECT_EQ(count, 0u);

    // The cache holds its own copies: the list may go.
    l.reset();
    calc_list other;
    add_round(other, 12, 100, 100, 1);
    const auto other_shapes = shapes_of(other);
    ids = find_ids_at_disc(other_shapes, &other, 100, 100, 0.1, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(ids[0], 12u);
    EXPECT_EQ(find_ids_at_disc(other_shapes, &other, 100, 100, -2, &count), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(compare_min, equal_within_a_micro_inch) {
    // The left edges differ by 5e-7, less than the tolerance of 1e-6, and count as equal. The
    // lower edges differ by 2e-6, so their order shows, with the sign turning as the arguments
    // swap.
    const calc_box a{0, 1, 5, 6}, b{5e-7, 2, 5 + 2e-6, 7};
    EXPECT_EQ(compare_xmin(a, b), 0);
    EXPECT_EQ(compare_ymin(a, b), -1);
    EXPECT_EQ(compare_ymin(b, a), 1);
}

}  // namespace
}  // namespace polycalc
