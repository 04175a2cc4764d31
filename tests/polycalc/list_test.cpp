/*
 * Tests the shape list through its insert, read, naming and reset calls. Shapes go in with the tag
 * and attributes the list holds at that moment and are then walked by the sequential readers,
 * which share the cursor kept in the list, so setting list.cursor to 0 starts another walk. A
 * returned number tells the kind of shape read and 0 tells that the walk is over; the outline
 * reader returns a point count instead, and the mark reader ends with -1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "list/calc_list.h"

namespace polycalc {
namespace {

// Starting values are unlikely ones, so an output that a call left alone can be told from one it
// wrote. out() points into this object, so a later read writes over the earlier result.
struct read_result {
    int32_t kind = -99;
    geo_point a{-7, -7}, b{-7, -7};
    double va = -7, vb = -7;
    int32_t tag = -777;
    void* data = nullptr;
    int32_t count = -7;
    primitive_out out() { return {&a, &b, &va, &vb, &data, &count}; }
};

TEST(calc_list, new_list_reads_empty_and_stays_at_end) {
    calc_list list;
    read_result r;
    EXPECT_EQ(calc_list_read_next(list, r.out(), &r.tag), 0);
    EXPECT_EQ(r.tag, -777);  // nothing written
    // Reading at the end does not move the cursor past it, so a shape added afterwards is the next
    // one read.
    calc_list_insert_round(list, {0, 0}, 1);
    EXPECT_EQ(calc_list_read_next(list, r.out(), &r.tag), 1);
    EXPECT_EQ(calc_list_read_next(list, r.out(), &r.tag), 0);
    EXPECT_EQ(calc_list_read_next(list, r.out(), &r.tag), 0);
    list.cursor = 0;
    EXPECT_EQ(calc_list_read_next(list, r.out(), &r.tag), 1);
}

TEST(calc_list, inserts_grow_and_inherit_list_words) {
    calc_list list;
    list.tag = -3;
    list.attr1 = 11;
    list.attr2 = 22;
    calc_list_insert_round(list, {1, 2}, 0.01);
    // The corners (1, 2) and (0, 0) come back sorted, lower left first, and each side moved out by
    // 1e-8, while a round's diameter and a line's width grow by 1e-8 in total.
    calc_list_insert_rect(list, 1, 2, 0, 0);  // reversed corners
    calc_list_insert_line(list, {0, 0}, {1, 0}, 0.1);
    ASSERT_EQ(list.shapes.size(), 3u);
    for (const auto& s : list.shapes) {
        EXPECT_EQ(s->tag, -3);
        EXPECT_EQ(s->attr1, 11u);
        EXPECT_EQ(s->attr2, 22u);
    }
    read_result r;
    EXPECT_EQ(calc_list_read_next(list, r.out(), &r.tag), 1);
    EXPECT_DOUBLE_EQ(r.va, 0.01 + 1e-8);
    EXPECT_EQ(r.tag, -3);
    EXPECT_EQ(calc_list_read_next(list, r.out(), &r.tag), 4);
    EXPECT_NEAR(r.a.x, -1e-8, 1e-15);
    EXPECT_NEAR(r.a.y, -1e-8, 1e-15);
    EXPECT_NEAR(r.b.x, 1 + 1e-8, 1e-15);
    EXPECT_NEAR(r.b.y, 2 + 1e-8, 1e-15);
    EXPECT_EQ(calc_list_read_next(list, r.out(), &r.tag), 3);
    EXPECT_DOUBLE_EQ(r.va, 0.1 + 1e-8);
    EXPECT_DOUBLE_EQ(r.vb, 0.1 + 1e-8);
}

TEST(calc_list, degenerate_polygon_is_skipped_by_sequential_reads_only) {
    calc_list list;
    const std::vector<geo_point> collinear{{0, 0}, {1, 1}, {2, 2}};
    const std::vector<geo_point> tri{{0, 0}, {1, 0}, {0, 1}};
    calc_list_insert_polygon(list, collinear);
    calc_list_insert_polygon(list, tri);
    read_result r;
    EXPECT_EQ(calc_list_read_next(list, r.out(), &r.tag), 2);
    // The pointer leads into the list's own points, not to a copy, so it depends on the shape
    // staying in the list.
    EXPECT_EQ(r.data, list.shapes[1]->points.data());
    EXPECT_EQ(r.count, 3);
    list.cursor = 0;
    EXPECT_EQ(calc_list_read_next_reduced(list, r.out(), &r.tag), 2);
    EXPECT_EQ(r.data, list.shapes[1]->points.data());
    list.cursor = 0;
    geo_point* pts = nullptr;
    EXPECT_EQ(calc_list_read_next_outline(list, &pts, &r.tag), 3);
    EXPECT_EQ(pts[1].x, 1);
    // At the end this reader clears both outputs, unlike calc_list_read_next, which leaves the tag
    // as it was.
    EXPECT_EQ(calc_list_read_next_outline(list, &pts, &r.tag), 0);
    EXPECT_EQ(pts, nullptr);
    EXPECT_EQ(r.tag, 0);
    // Reading by index does not skip the collinear polygon; an index equal to the size or below
    // zero gives 0.
    EXPECT_EQ(calc_list_read_at(list, 0, r.out(), &r.tag), 2);
    EXPECT_EQ(calc_list_read_at(list, 2, r.out(), &r.tag), 0);
    EXPECT_EQ(calc_list_read_at(list, -1, r.out(), &r.tag), 0);
}

TEST(calc_list, readers_by_kind) {
    calc_list list;
    const std::vector<arc_vertex> path{{0, 0, 0, 0, 0, 0}, {0, 1, 0, 2, 180, 0}};
    calc_list_insert_arc_polygon(list, path);
    calc_list_insert_arc_polyline(list, path);
    calc_list_insert_arc(list, {0.1, 0, 0, 1, 0, 90});
    read_result r;
    EXPECT_EQ(calc_list_read_next(list, r.out(), &r.tag), 5);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(static_cast<arc_vertex*>(r.data)[1].diameter, 2);
    EXPECT_EQ(calc_list_read_next(list, r.out(), &r.tag), 21);
    EXPECT_EQ(calc_list_read_next(list, r.out(), &r.tag), 7);
    EXPECT_EQ(static_cast<arc_vertex*>(r.data)->end_angle, 90);

    list.cursor = 0;
    // The reduced reader gives the arc polygon as kind 2 with its flattened points, and both the
    // arc polyline and the arc as kind 1.
    EXPECT_EQ(calc_list_read_next_reduced(list, r.out(), &r.tag), 2);  // flattened points
    EXPECT_EQ(r.count, static_cast<int32_t>(list.shapes[0]->points.size()));
    EXPECT_EQ(calc_list_read_next_reduced(list, r.out(), &r.tag), 1);
    EXPECT_EQ(calc_list_read_next_reduced(list, r.out(), &r.tag), 1);
    EXPECT_EQ(calc_list_read_next_reduced(list, r.out(), &r.tag), 0);

    list.cursor = 0;
    geo_point* pts = nullptr;
    EXPECT_GT(calc_list_read_next_outline(list, &pts, &r.tag), 3);  // arcs have no outline
    EXPECT_EQ(calc_list_read_next_outline(list, &pts, &r.tag), 0);
}

TEST(calc_list, names_marks_and_id_reset) {
    calc_list list;
    calc_list_give_name(list, "top");
    calc_list_give_name(list, "bottom");
    list.tag = -5;
    list.attr2 = 4;
    calc_list_insert_round(list, {0, 0}, 1);
    calc_list_insert_round(list, {1, 0}, 1);
    calc_list_give_name(list, "inner");
    // A name takes the shape count at the time it is given: two names before the first shape both
    // start at 0, and the one after two shapes starts at 2.
    EXPECT_EQ(list.segment_starts, (std::vector<uint32_t>{0, 0, 2}));

    list.shapes[1]->mark = 1;
    int32_t ref = 0;
    EXPECT_EQ(calc_list_read_next_mark(list, &ref), 0);
    // The reference is the shape's attr2, taken from the list on insertion; a null pointer skips
    // it. Zero is a valid mark, hence -1 at the end.
    EXPECT_EQ(ref, 4);
    EXPECT_EQ(calc_list_read_next_mark(list, nullptr), 1);
    EXPECT_EQ(calc_list_read_next_mark(list, &ref), -1);

    // Tags become the shapes' indices, so the -5 they were inserted with is lost, sign included.
    calc_list_reset_id_sort(list);
    EXPECT_EQ(list.shapes[0]->tag, 0);
    EXPECT_EQ(list.shapes[1]->tag, 1);

    calc_list_clear(list);
    EXPECT_TRUE(list.shapes.empty());
    EXPECT_TRUE(list.segment_names.empty());
}

}  // namespace
}  // namespace polycalc
