/*
 * Checks how strokes and outlines are cut into dashes at three levels: one segment, one shape and
 * a whole list. In the segment table the gap keeps its length while the dashes stretch or shrink,
 * so that a segment begins and ends with a dash. The shape tests build on that rule and check the
 * number, type and width of the pieces, and the list test checks that tags follow them. A pattern
 * that cannot be used gives false, with the output empty and the list unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geometry/dash_cut.h"
#include "geometry/shape_list.h"

using namespace dova::boardcore;

namespace {

// Dashes of a segment along x as (from, to) pairs.
std::vector<std::pair<double, double>> dashes_along_x(double len, double dash, double gap) {
    std::vector<dash_segment> out;
    split_segment_dashes({0, 0}, {len, 0}, dash, gap, out);
    std::vector<std::pair<double, double>> xs;
    for (const dash_segment& d : out) {
        // A dash of a straight segment is just its two end points; y is left out of the result
        // because the segment lies on the x axis.
        EXPECT_EQ(d.size(), 2u);
        xs.emplace_back(d[0].x, d[1].x);
    }
    return xs;
}

// With n whole periods of dash plus gap in the length, n + 1 dashes share what the n gaps leave.
// For 2 / 1 over 10, n = 3, so each dash is (10 - 3) / 4 = 1.75 long and the second starts one gap
// later, at 2.75. With n = 0 a single dash covers the whole segment.
TEST(DashCut, SegmentDashes) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct row {
        std::string name;
        double len, dash, gap;
        std::vector<std::pair<double, double>> want;
    } rows[] = {
        {"2 / 1 over 10", 10, 2, 1, {{0, 1.75}, {2.75, 4.5}, {5.5, 7.25}, {8.25, 10}}},
        {"1 / 2 over 10 keeps the last dash", 10, 1, 2, {{0, 1}, {3, 4}, {6, 7}, {9, 10}}},
        {"no whole period: one dash", 3, 2.5, 1, {{0, 3}}},
        {"segment shorter than the gap is one dash", 0.5, 0.1, 1, {{0, 0.5}}},
        {"dash plus gap of zero cuts nothing", 10, 1, -1, {}},
        {"negative pattern cuts nothing", 10, -2, 1, {}},
        {"NaN cuts nothing", 10, nan, 1, {}},
        {"gap of zero cuts nothing", 10, 1, 0, {}},
        {"dash below the floor cuts nothing", 10, 5e-6, 1, {}},
        {"gap below the floor cuts nothing", 10, 1, 5e-6, {}},
        {"more dashes than any job cuts nothing", 1000, 2e-5, 2e-5, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<dash_segment> out;
        // True is expected exactly in the rows that want dashes, so a caller can tell a refused
        // pattern by the result alone.
        EXPECT_EQ(split_segment_dashes({0, 0}, {r.len, 0}, r.dash, r.gap, out), !r.want.empty());
        const auto got = dashes_along_x(r.len, r.dash, r.gap);
        ASSERT_EQ(got.size(), r.want.size()) << r.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, r.want[i].first, 1e-12) << r.name << " dash " << i;
            EXPECT_NEAR(got[i].second, r.want[i].second, 1e-12) << r.name << " dash " << i;
        }
    }
}

TEST(DashCut, RectangleSidesBecomeTracksOfWidthZero) {
    shape_value r;
    r.set_rect({0, 0, 10, 1});
    std::vector<shape_value> out;
    shape_cut_dashes(r, 2, 1, out);
    // Each long side: 4 dashes; each short side (not longer than a dash): one.
    ASSERT_EQ(out.size(), 10u);
    // Adding up lengths catches tracks that overlap or go missing while the count stays right: two
    // sides of 4 * 1.75 and two of 1 make 16.
    double total = 0;
    for (const shape_value& s : out) {
        const auto* t = s.payload_as<shape_track>();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->w, 0.0);
        EXPECT_EQ(t->rect_pen, 0);
        total += std::hypot(t->x2 - t->x1, t->y2 - t->y1);
    }
    EXPECT_NEAR(total, 2 * (4 * 1.75) + 2 * 1, 1e-9);
    const auto* first = out[0].payload_as<shape_track>();
    EXPECT_EQ(first->x1, 0.0);
    EXPECT_NEAR(first->x2, 1.75, 1e-12);
}

// The polyline is given 1 and 0.3 after its width, yet its tracks must come out with h equal to
// the width 0.2 and rect_pen 0.
TEST(DashCut, StrokesKeepTheirWidthWithARoundPen) {
    const geo_point pts[] = {{0, 0}, {0.5, 0}, {0.5, 0.5}};
    shape_value poly;
    poly.set_polyline(pts, 3, 0.2, 1, 0.3);
    std::vector<shape_value> out;
    shape_cut_dashes(poly, 1, 0.5, out);  // every segment shorter than a dash: one track each
    ASSERT_EQ(out.size(), 2u);
    const auto* t = out[1].payload_as<shape_track>();
    EXPECT_EQ(t->w, 0.2);
    EXPECT_EQ(t->h, 0.2);
    EXPECT_EQ(t->rect_pen, 0);
    EXPECT_EQ(t->y2, 0.5);

    // The track is 3 long and one period is 3.5, so only one dash would fit. Unlike the polyline,
    // whose segments each give a track, it yields no output.
    shape_value single;
    single.set_track(0.1, 0.1, {0, 0}, {3, 0}, 0);
    out.clear();
    shape_cut_dashes(single, 2.5, 1, out);
    EXPECT_TRUE(out.empty()) << "a track giving one dash stays as it is";
}

TEST(DashCut, ArcPathsKeepArcsWhole) {
    // A plain vertex, then two quarter arcs that join end to start.
    const arc_vertex path[] = {
        {0, 3, 0, 0, 0, 0},
        {0, 0, 0, 2, 0, 90},
        {0, 0, 2, 2, 270, 180},
    };
    // The dashes of the run are (2 - 2 * 0.25) / 3 = 0.5 long. The first arc ends at (0,1), where
    // the second, centred on (0,2) and starting at 270, begins; that is why the joint between them
    // has no length.
    shape_value s;
    s.set_arc_polyline(path, 3, 0.05);
    std::vector<shape_value> out;
    shape_cut_dashes(s, 0.5, 0.25, out);
    // Run (3,0) -> (1,0) of length 2: n = 2, three dashes; the arc; a
    // zero-length joint track; the second arc with its angles ordered.
    ASSERT_EQ(out.size(), 6u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i].type(), SHAPE_TRACK);
    const auto* a1 = out[3].payload_as<shape_arc>();
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1->width, 0.05);
    const auto* joint = out[4].payload_as<shape_track>();
    ASSERT_NE(joint, nullptr);
    EXPECT_NEAR(std::hypot(joint->x2 - joint->x1, joint->y2 - joint->y1), 0.0, 1e-12);
    const auto* a2 = out[5].payload_as<shape_arc>();
    ASSERT_NE(a2, nullptr);
    EXPECT_EQ(a2->start_angle, 180.0);
    EXPECT_EQ(a2->end_angle, 270.0);
}

// The circle and the arc pass through whole and in place, while the track of length 10 is replaced
// by four tracks that each repeat its tag 2.
TEST(DashCut, ListKeepsUncutShapesAndTags) {
    Tbase_shapeEx list;
    list.set_current_tag(1);
    list.add_circle({0, 0}, 1);
    list.set_current_tag(2);
    list.add_track(0.1, {0, 0}, {10, 0}, 0);
    list.set_current_tag(-3);
    list.add_arc({0, 0}, 1, 0, 90);

    EXPECT_TRUE(list.cut_dashes(2, 1));
    ASSERT_EQ(list.size(), 1 + 4 + 1);
    EXPECT_EQ(list.at(0).type(), SHAPE_CIRCLE);
    EXPECT_EQ(list.at(5).type(), SHAPE_ARC);
    EXPECT_EQ(list.tags(), (std::vector<int32_t>{1, 2, 2, 2, 2, -3}));
    // The cut leaves the current tag at 0, not at the -3 set before it, so a caller adding shapes
    // afterwards must set its tag again.
    EXPECT_EQ(list.current_tag(), 0);
}

// A pattern that is no length above the floor, or one that would cut a
// shape into more dashes than any job needs, is refused: the caller sees it
// and the list keeps every shape as it was.
TEST(DashCut, UnusablePatternsAreRefusedAndChangeNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct row {
        std::string name;
        double dash, gap;
    } rows[] = {
        {"zero", 0, 0},          {"negative dash", -1, 2},     {"negative gap", 2, -1},
        {"NaN dash", nan, 1},    {"infinite gap", 1, INFINITY}, {"dash below the floor", 1e-6, 1},
        {"gap below the floor", 1, 1e-6},
        // 1e-5 + 1e-5 over the 1000-inch track: 5e7 dashes.
        {"too many dashes for one shape", 1e-5, 1e-5},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        Tbase_shapeEx list;
        list.set_current_tag(4);
        list.add_track(0.1, {0, 0}, {10, 0}, 0);
        list.add_track(0.1, {0, 1}, {1000, 1}, 0);
        // The list holds a short and a very long track; a refusal must leave both, not only the
        // one that would give too many dashes.
        EXPECT_FALSE(list.cut_dashes(r.dash, r.gap));
        ASSERT_EQ(list.size(), 2);
        EXPECT_EQ(list.at(0).type(), SHAPE_TRACK);
        EXPECT_EQ(list.at(1).payload_as<shape_track>()->x2, 1000.0);
        EXPECT_EQ(list.tags(), (std::vector<int32_t>{4, 4}));

        // The same pattern is refused for a single shape too, and nothing is written to the
        // output.
        std::vector<shape_value> out;
        EXPECT_FALSE(shape_cut_dashes(list.at(1), r.dash, r.gap, out));
        EXPECT_TRUE(out.empty());
    }
}

}  // namespace
