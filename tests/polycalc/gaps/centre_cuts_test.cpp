// Centre-line cuts on synthetic canvases: a bar cut into the expected
// number of pieces at the expected places, a pad too wide to peel, and the
// ridge of a straight bar.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "list/calc_list.h"
#include "gaps/centre_cuts.h"
#include "list/primitives.h"
#include "frame/raster_search.h"
#include "union/union.h"

namespace polycalc {
namespace {

// The canvas a caller renders for the source: 2 inside the shapes, 0 outside.
struct canvas {
    // The plane only points into this buffer, so the two must live together: copying a canvas
    // would leave the copy's plane drawing into the original.
    std::vector<uint8_t> pixels;
    pixel_plane plane;

    explicit canvas(const calc_list& source) {
        const calc_box box = shapes_bounds(shapes_of(source));
        const double cell = centre_cut_cell(box);
        // Twelve spare cells: the grid starts 5 cells before xmin, which leaves at least 7 beyond
        // xmax.
        plane.width = static_cast<int32_t>(std::ceil((box.xmax - box.xmin) / cell)) + 12;
        plane.height = static_cast<int32_t>(std::ceil((box.ymax - box.ymin) / cell)) + 12;
        // Rounds each row up to a multiple of 4 bytes: a width of 13 gives a stride of 16.
        plane.stride = (plane.width + 3) / 4 * 4;
        pixels.assign(static_cast<size_t>(plane.stride) * plane.height, 0);
        plane.bits = pixels.data();
        for (int32_t r = 0; r < plane.height; ++r)
            for (int32_t c = 0; c < plane.width; ++c) {
                calc_shape probe;
                probe.type = CALC_ROUND;
                // A round of zero diameter is a point at the pixel's centre. Column 5 lies at xmin
                // + 0.5 cell, the first column inside the box.
                probe.round = {{box.xmin - 5 * cell + (c + 0.5) * cell, box.ymin - 5 * cell + (r + 0.5) * cell}, 0};
                for (const auto& s : source.shapes)
                    if (calc_shapes_touch(probe, *s)) plane.at(c, r) = 2;
            }
    }
};

struct bar_case {
    double piece_length, cut_width;
    // For length 3 and width 1, two cuts leave (10 - 2) / 3 = 2.6667 per piece, so the first
    // centre is 2.6667 + 0.5 = 3.1667. For 4.9 and 0.1, one cut leaves two pieces of 4.95: the
    // length is a target, not a hard limit.
    std::vector<double> cut_centres;
};

class bar_cuts : public ::testing::TestWithParam<bar_case> {};

TEST_P(bar_cuts, a_ten_inch_bar_is_cut_evenly) {
    const bar_case& bc = GetParam();
    calc_list source, result;
    source.tag = 1;
    calc_list_insert_rect(source, 0, 0, 10, 1);
    canvas cv(source);
    ASSERT_TRUE(centre_line_cuts(cv.plane, source, result, nullptr, bc.piece_length, bc.cut_width));

    std::vector<double> centres;
    // Shape 0 is the bar; the call appends its bands to the source after it.
    for (size_t i = 1; i < source.shapes.size(); ++i) {
        const calc_shape& band = *source.shapes[i];
        ASSERT_EQ(band.tag, -1);
        const calc_box b = calc_shape_box(band);
        EXPECT_LT(b.ymin, 0);  // across the whole bar
        EXPECT_GT(b.ymax, 1);
        centres.push_back((b.xmin + b.xmax) / 2);
    }
    // Stops here on a count mismatch, since the loop below indexes both vectors.
    ASSERT_EQ(centres.size(), bc.cut_centres.size());
    for (size_t i = 0; i < centres.size(); ++i) EXPECT_NEAR(centres[i], bc.cut_centres[i], 0.05) << i;
    EXPECT_EQ(result.shapes.size(), bc.cut_centres.size() + 1);
    // The call leaves the source list's current tag at the bands' -1, not the 1 set above.
    EXPECT_EQ(source.tag, -1);
}

INSTANTIATE_TEST_SUITE_P(lengths, bar_cuts,
                         ::testing::Values(bar_case{3, 1, {3.1667, 6.8333}}, bar_case{10, 1, {}},
                                           bar_case{4.9, 0.1, {5.0}}));

TEST(centre_cuts, a_pad_too_wide_to_peel_comes_back_whole) {
    calc_list source, result;
    source.tag = 1;
    calc_list_insert_round(source, {0, 0}, 1);
    canvas cv(source);
    std::vector<std::vector<pixel_pos>> paths;
    EXPECT_EQ(centreline_skeleton(cv.plane, paths), 0);
    EXPECT_TRUE(paths.empty());

    // The skeleton writes its marks into the plane, so the cut needs a freshly drawn canvas.
    canvas again(source);
    ASSERT_TRUE(centre_line_cuts(again.plane, source, result, nullptr, 0.1, 0.01));
    EXPECT_EQ(source.shapes.size(), 1u);
    ASSERT_EQ(result.shapes.size(), 1u);
}

TEST(centre_cuts, ridge_of_a_straight_bar_lies_along_its_middle) {
    std::vector<uint8_t> px(100 * 40, 0);
    const pixel_plane plane{px.data(), 100, 40, 100};
    for (int32_t r = 10; r < 30; ++r)
        for (int32_t c = 10; c < 90; ++c) plane.at(c, r) = 2;
    std::vector<std::vector<pixel_pos>> paths;
    EXPECT_GT(centreline_skeleton(plane, paths), 5);
    ASSERT_FALSE(paths.empty());
    size_t longest = 0;
    for (const auto& p : paths) longest = std::max(longest, p.size());
    EXPECT_GT(longest, 25u);  // touching candidates were thinned to every other pixel
    for (int32_t r = 0; r < 40; ++r)
        for (int32_t c = 0; c < 100; ++c) {
            const uint8_t v = plane.at(c, r);
            if (v == 201 || (v >= 101 && v <= 199)) {
                // The bar fills rows 10 to 29, so marks must stay two rows clear of either edge
                // row.
                EXPECT_GE(r, 12) << c << "," << r;  // nothing along the long edges
                EXPECT_LE(r, 27) << c << "," << r;
            }
        }
}

}  // namespace
}  // namespace polycalc
