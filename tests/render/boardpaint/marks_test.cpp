// Marks, origins, the origin cross and the dot grid.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "marks.h"
#include "recording_raster.h"

using namespace dova::paint;
using dova::test::clear_recorded_calls;
using dova::test::recorded_calls;
using dova::test::recording_object;
using ::testing::ElementsAre;

namespace {
// Every glyph stroke is the single point (0, 11).
stroke_font dot_font() {
    std::vector<uint8_t> b;
    // All stroke_record_count records are the same three bytes, so whichever character a label
    // uses, it yields the same point and the tests need no real glyph shapes.
    for (int r = 0; r < stroke_record_count; ++r) b.insert(b.end(), {0, 11, 0xFF});
    return stroke_font::from_bytes(b);
}
}  // namespace

TEST(Marks, AMarkIsACircleTwoBarsAndItsLabelInWhite) {
    // One logical unit is 100 pixels here, so the mark at (1, 1) lands on (100, 100). Its size 0.1
    // becomes a circle radius of 10, and the bars reach twice that, 20 pixels, to each side.
    recording_object o(0.01);
    o->draw_mode = 0;
    const stroke_font font = dot_font();
    const markorg_item mark{"M", 1, 1, 0, 0, 0.1};
    draw_markorg(*o, font, MARK_ITEM, mark);
    const auto calls = recorded_calls();
    // Stops the test before the indexing below could run past the end of the log.
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0].name, "_setC");
    EXPECT_EQ(static_cast<uint32_t>(calls[0].ints[0]), 0xFFFFFFFFu);
    EXPECT_EQ(calls[1].name, "_sideC");  // outlined whatever the draw mode
    EXPECT_THAT(calls[1].ints, ElementsAre(100, 100, 10));
    EXPECT_EQ(calls[2].name, "_sideLineC");
    EXPECT_THAT(calls[2].points, ElementsAre(80, 100, 120, 100));
    EXPECT_THAT(calls[3].points, ElementsAre(100, 80, 100, 120));
    // For _sideLineC the ints are the point count and then the width, so this bar has width 0.
    EXPECT_EQ(calls[3].ints[1], 0);
    EXPECT_EQ(calls[4].name, "_solidLineC");  // the label's ink corner on the mark
    EXPECT_THAT(calls[4].points, ElementsAre(100, 100));
    // Drawing a mark must leave the caller's mode as it was, because the same object goes on to
    // paint other shapes.
    EXPECT_EQ(o->draw_mode, 0);

    clear_recorded_calls();
    // An item kind of 3 draws nothing, not even a colour change.
    draw_markorg(*o, font, 3, mark);
    EXPECT_TRUE(recorded_calls().empty());
}

TEST(Marks, OriginsDrawTheArrowsOfTheirOrientation) {
    struct row {
        int32_t orientation;
        // A set, because the order of the two arrows does not matter. For orientations 0 and 5
        // both arrows share the tip (50, 0), so the set holds one entry although two calls are
        // still required.
        std::set<std::pair<int32_t, int32_t>> tips;  // shaft ends relative to the origin
    } rows[] = {
        {1, {{50, 0}, {0, 50}}}, {2, {{50, 0}, {0, -50}}}, {3, {{-50, 0}, {0, -50}}},
        {4, {{-50, 0}, {0, 50}}}, {0, {{50, 0}}},         {5, {{50, 0}}},
    };
    const stroke_font font = dot_font();
    for (const row& r : rows) {
        SCOPED_TRACE(r.orientation);
        recording_object o(0.01);
        o->view.ox = 300;
        o->view.oy = 400;
        draw_markorg(*o, font, ORIGIN_ITEM, {"", 0, 0, r.orientation, 0, 0});
        const auto arrows = recorded_calls("_sideLineC");
        ASSERT_EQ(arrows.size(), 2u);
        std::set<std::pair<int32_t, int32_t>> tips;
        for (const auto& a : arrows) {
            // Five points at width 1. The first two points are the shaft; the other three are not
            // checked.
            EXPECT_EQ(a.ints, (std::vector<int32_t>{5, 1}));
            EXPECT_EQ(a.points[0], 300);
            EXPECT_EQ(a.points[1], 400);
            tips.insert({a.points[2] - 300, a.points[3] - 400});
        }
        EXPECT_EQ(tips, r.tips);
    }
}

TEST(Marks, OriginCrossIsSeventeenPixels) {
    recording_object o(0.01);
    o->view.ox = 50;
    o->view.oy = 60;
    draw_origin_cross(*o);
    const auto lines = recorded_calls("_lineOnly");
    ASSERT_EQ(lines.size(), 2u);
    // 42 to 58 with both ends counted is 17 pixels, eight on each side of the centre at 50.
    EXPECT_THAT(lines[0].points, ElementsAre(42, 60, 58, 60));
    EXPECT_THAT(lines[1].points, ElementsAre(50, 52, 50, 68));
}

TEST(Marks, GridDotsAreNeverCloserThanSixPixels) {
    recording_object o(1, 100, 60);
    o->view.ox = 0;
    o->view.oy = 0;
    // 5.4 rounds to 5 pixels, under the limit of 6, so nothing is drawn even though the other
    // pitch of 10 is wide enough.
    draw_grid_dots(*o, 5.4, 10);
    EXPECT_TRUE(recorded_calls().empty());

    draw_grid_dots(*o, 5.5, 5.5);  // rounded to 6 pixels
    std::set<std::pair<int32_t, int32_t>> dots;
    for (const auto& c : recorded_calls("_lineOnly")) {
        // A dot is a line whose two ends coincide.
        ASSERT_EQ(c.points.size(), 4u);
        EXPECT_EQ(c.points[0], c.points[2]);
        EXPECT_EQ(c.points[1], c.points[3]);
        dots.insert({c.points[0], c.points[1]});
    }
    // Every intersection over the canvas, including the row and column through 0.
    EXPECT_TRUE(dots.count({0, 0}));
    EXPECT_TRUE(dots.count({99, 55}));  // 18 x 5.5 = 99, 10 x 5.5 = 55
    for (auto [x, y] : dots) {
        EXPECT_TRUE(dots.count({x, y}));
        // Columns at a pitch of 5.5 can end up 5 whole pixels apart after rounding, so the search
        // stops at 4.
        EXPECT_FALSE(dots.count({x + 1, y}) || dots.count({x + 2, y}) || dots.count({x + 3, y}) ||
                     dots.count({x + 4, y}));
    }

    // Negative logical coordinates at the lower-left edge still get dots.
    clear_recorded_calls();
    o->view.ox = 8;
    o->view.oy = 8;
    // With the origin at pixel 8 and a pitch of 6, the logical point (-6, -6) falls on pixel (2,
    // 2).
    draw_grid_dots(*o, 6, 6);
    dots.clear();
    for (const auto& c : recorded_calls("_lineOnly")) dots.insert({c.points[0], c.points[1]});
    EXPECT_TRUE(dots.count({2, 2}));
}
