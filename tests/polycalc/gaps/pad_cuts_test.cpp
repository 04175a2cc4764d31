// Cutting pads at their sharpest bend: the unit square examples, a contour
// with no bend, and whole pads through the clipper with a hole.
#include <gtest/gtest.h>

#include <vector>

#include "list/calc_list.h"
#include "gaps/pad_cuts.h"

namespace polycalc {
namespace {

std::vector<double> micro(std::initializer_list<geo_point> pts) {
    std::vector<double> xy;
    for (geo_point p : pts) {
        xy.push_back(p.x * 1e6);
        xy.push_back(p.y * 1e6);
    }
    return xy;
}

void expect_fragment(const clip_fragment& got, std::initializer_list<geo_point> want) {
    const auto w = micro(want);
    ASSERT_EQ(got.size(), w.size());
    for (size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(got[i], w[i], 1e-6) << i;
}

TEST(pad_cuts, unit_square_cut_around_its_bend) {
    const auto square = micro({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    std::vector<clip_fragment> f;
    // Every single corner is too deep for 0.6: nothing.
    cut_contour_at_bend(square, f, 0.6);
    EXPECT_TRUE(f.empty());

    cut_contour_at_bend(square, f, 2.5);
    ASSERT_EQ(f.size(), 4u);
    expect_fragment(f[0], {{1, 0.5}, {1, 1}, {0, 1}, {0, 0}, {1, 0}});
    EXPECT_EQ(f[1], square);
    expect_fragment(f[2], {{0, 0}, {1, 0}});
    expect_fragment(f[3], {{1, 1}, {0, 1}});
}

TEST(pad_cuts, contour_without_a_left_turn_comes_back_whole) {
    const auto clockwise = micro({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    std::vector<clip_fragment> f;
    cut_contour_at_bend(clockwise, f, 2.5);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0], clockwise);
}

TEST(pad_cuts, pads_through_the_clipper_keep_their_hole) {
    calc_list pads, dest;
    pads.tag = 1;
    calc_list_insert_rect(pads, 0, 0, 1, 1);
    pads.tag = -2;
    calc_list_insert_rect(pads, 0.4, 0.4, 0.6, 0.6);
    ASSERT_TRUE(cut_pads(shapes_of(pads), dest, 2.5));
    int holes = 0, outer = 0;
    for (const auto& s : dest.shapes) {
        ASSERT_EQ(s->type, CALC_POLYGON);
        if (s->tag < 0) {
            ++holes;
            EXPECT_NEAR(calc_polygon_area(s->points), 0.04, 1e-6);
        } else {
            ++outer;
            EXPECT_GE(s->points.size(), 3u);  // the halves of 2 points are dropped
        }
    }
    EXPECT_EQ(holes, 1);
    EXPECT_EQ(outer, 2);  // the stretch and the whole outline
    EXPECT_TRUE(cut_pads({}, dest, 1.0));
}

}  // namespace
}  // namespace polycalc
