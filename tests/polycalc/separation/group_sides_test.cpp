/*
 * Runs side_polygons_per_group on small scenes and checks what it appends to dest. Touching input
 * shapes form a group, each group is unioned apart from the others, and a lone shape passes
 * through in its own kind. The tests read position in dest as well as tags, because tags restart
 * in every group and so cannot tell two groups apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "list/calc_list.h"
#include "separation/group_sides.h"
#include "separation/separation.h"
#include "union/union.h"
#include "test_shapes.h"

namespace polycalc {
namespace {

void add_round(calc_list& l, int32_t tag, double x, double y, double d) {
    calc_list_append_tagged(l, make_round({x, y}, d), tag);
}

TEST(group_sides, each_group_is_unioned_on_its_own) {
    calc_list l, dest;
    add_round(l, 1, 0, 0, 1);
    add_round(l, 2, 10, 0, 1);
    add_round(l, 3, 0.6, 0, 1);
    add_round(l, 4, 10.6, 0, 1);
    // Separation writes its group numbers into attr1; the value 42 must still be there after the
    // call.
    for (auto& s : l.shapes) s->attr1 = 42;
    calc_list_append_tagged(dest, make_round({50, 50}, 1), 77);
    ASSERT_TRUE(side_polygons_per_group(shapes_of(l), dest));
    ASSERT_EQ(dest.shapes.size(), 3u);
    EXPECT_EQ(dest.shapes[0]->tag, 77);
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(dest.shapes[i]->type, CALC_POLYGON);
        EXPECT_EQ(dest.shapes[i]->tag, 1);  // numbering starts again in every group
    }
    EXPECT_LT(dest.shapes[1]->bounds.xmax, 2.0);
    EXPECT_GT(dest.shapes[2]->bounds.xmin, 9.0);
    // Radius 0.5 around x = 0 and x = 0.6 spans -0.5 to 1.1, so the width is 1.6.
    EXPECT_NEAR(dest.shapes[1]->bounds.xmax - dest.shapes[1]->bounds.xmin, 1.6, 1e-3);
    for (auto& s : l.shapes) EXPECT_EQ(s->attr1, 42u);
}

TEST(group_sides, nested_rounds_single_shapes_holes_and_empty_input) {
    calc_list l, dest;
    // This round spans -0.2 to 0.2 in x, well within the next one's -0.4 to 0.6. The union is the
    // larger round itself, so it stays a round with its own tag.
    add_round(l, 5, 0, 0, 0.4);
    add_round(l, 6, 0.1, 0, 1.0);
    calc_list_append_tagged(l, make_line({20, 0}, {21, 0}, 0.1), 7);
    calc_list_append_tagged(l, make_rect(30, 0, 34, 4), 8);
    calc_list_append_tagged(l, make_rect(31, 1, 33, 3), -9);
    ASSERT_TRUE(side_polygons_per_group(shapes_of(l), dest));
    ASSERT_EQ(dest.shapes.size(), 4u);
    EXPECT_EQ(dest.shapes[0]->type, CALC_ROUND);
    EXPECT_EQ(dest.shapes[0]->round.diameter, 1.0);
    EXPECT_EQ(dest.shapes[0]->tag, 6);
    // Groups come in their numbering order, a shape alone after them. The
    // square with a clear square inside: an outline and a hole, numbered
    // from 1 within the group.
    EXPECT_EQ(dest.shapes[1]->type, CALC_POLYGON);
    EXPECT_EQ(dest.shapes[2]->type, CALC_POLYGON);
    EXPECT_EQ(std::min(dest.shapes[1]->tag, dest.shapes[2]->tag), -2);
    EXPECT_EQ(std::max(dest.shapes[1]->tag, dest.shapes[2]->tag), 1);
    EXPECT_EQ(dest.shapes[3]->type, CALC_LINE);
    EXPECT_EQ(dest.shapes[3]->tag, 7);

    calc_list empty, none;
    EXPECT_TRUE(side_polygons_per_group(shapes_of(empty), none));
    EXPECT_TRUE(none.shapes.empty());
}

}  // namespace
}  // namespace polycalc
