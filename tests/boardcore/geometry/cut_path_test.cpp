#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/cut_paths.h"
#include "geometry/shape_list.h"

using namespace dova::boardcore;

namespace {

// Sets the spacing for one test and puts it back.
struct spacing_guard {
    double saved;
    explicit spacing_guard(double a) : saved(cut_path_spacing.load()) { cut_path_spacing = a; }
    ~spacing_guard() { cut_path_spacing = saved; }
};

std::vector<int32_t> codes(const std::vector<cut_step>& steps) {
    std::vector<int32_t> out;
    for (const cut_step& s : steps) out.push_back(s.code);
    return out;
}

// Splits a path into contours at every move.
std::vector<std::vector<cut_step>> contours(const std::vector<cut_step>& steps) {
    std::vector<std::vector<cut_step>> out;
    for (const cut_step& s : steps) {
        if (s.code == CUT_MOVE) out.emplace_back();
        out.back().push_back(s);
    }
    return out;
}

// Width and height of a closed point contour that ends where it began.
std::pair<double, double> closed_box(const std::vector<cut_step>& c) {
    EXPECT_EQ(c.front().x, c.back().x);
    EXPECT_EQ(c.front().y, c.back().y);
    double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
    for (const cut_step& s : c) {
        EXPECT_TRUE(s.code == CUT_MOVE || s.code == CUT_LINE);
        x1 = std::min(x1, s.x), x2 = std::max(x2, s.x), y1 = std::min(y1, s.y), y2 = std::max(y2, s.y);
    }
    return {x2 - x1, y2 - y1};
}

TEST(CutPath, RectanglesFillWithConcentricContours) {
    spacing_guard g(0.4);
    struct row {
        std::string name;
        bool centred;
        double w, h;
        std::vector<std::pair<double, double>> want;
    } rows[] = {
        {"2 x 2", false, 2, 2, {{2.6, 2.6}, {1.8, 1.8}, {1.0, 1.0}, {0.2, 0.2}}},
        // No copy with one side crossed over: the 1.0 x 0 copy is the last.
        {"2 x 1", false, 2, 1, {{2.6, 1.6}, {1.8, 0.8}}},
        {"centred 2 x 2 is filled like a rectangle", true, 2, 2, {{2.6, 2.6}, {1.8, 1.8}, {1.0, 1.0}, {0.2, 0.2}}},
    };
    for (const row& r : rows) {
        Tbase_shapeEx list;
        list.set_current_tag(1);
        if (r.centred)
            list.add_center_rect({1, 1}, r.w, r.h);
        else
            list.add_rect({0, 0}, {r.w, r.h});
        std::vector<cut_step> steps;
        EXPECT_EQ(list.build_cut_path(steps), 0);
        const auto cs = contours(steps);
        ASSERT_EQ(cs.size(), r.want.size()) << r.name;
        for (size_t i = 0; i < cs.size(); ++i) {
            EXPECT_EQ(cs[i].size(), 5u) << r.name << ": move, three lines, one back to the start";
            const auto [w, h] = closed_box(cs[i]);
            EXPECT_NEAR(w, r.want[i].first, 1e-9) << r.name << " contour " << i;
            EXPECT_NEAR(h, r.want[i].second, 1e-9) << r.name << " contour " << i;
        }
    }
}

TEST(CutPath, CircleGivesHalfArcPairs) {
    spacing_guard g(0.1);
    Tbase_shapeEx list;
    list.set_current_tag(1);
    list.add_circle({2, 3}, 1.0);
    std::vector<cut_step> steps;
    list.build_cut_path(steps);
    const auto cs = contours(steps);
    const double want[] = {1.15, 0.95, 0.75, 0.55, 0.35, 0.15};
    ASSERT_EQ(cs.size(), std::size(want));
    const std::vector<int32_t> arc_codes{CUT_MOVE, CUT_ARC_END, CUT_ARC_CENTRE, CUT_ARC_RADIUS, CUT_LINE,
                                         CUT_ARC_END, CUT_ARC_CENTRE, CUT_ARC_RADIUS, CUT_LINE};
    for (size_t i = 0; i < cs.size(); ++i) {
        const auto& c = cs[i];
        ASSERT_EQ(codes(c), arc_codes) << "contour " << i;
        const double d = want[i];
        EXPECT_NEAR(c[0].x, 2 + d / 2, 1e-12);  // starts at 0 degrees
        EXPECT_NEAR(c[1].x, 2 - d / 2, 1e-12);  // first half ends at 180
        EXPECT_EQ(c[2].x, 2.0);
        EXPECT_EQ(c[2].y, 3.0);
        // The radius in metres as single precision, negative: counter-clockwise.
        const float r = static_cast<float>(static_cast<double>(static_cast<float>(d)) * 0.0254 * 0.5);
        EXPECT_NEAR(c[3].x, -static_cast<double>(r), 1e-9) << "contour " << i;
        EXPECT_EQ(c[3].x, c[3].y);
        EXPECT_EQ(c[8].x, c[0].x) << "closed back to the first point";
        EXPECT_EQ(c[8].y, c[0].y);
    }
    EXPECT_EQ(cs[0][3].x, cut_arc_radius_value({0, 2, 3, 1.15, 0, 180}));
    EXPECT_EQ(static_cast<float>(cs[0][3].x), static_cast<float>(-0.0254 * 1.15 / 2));
}

TEST(CutPath, OpenStrokesAreTracedOnceWithoutClosing) {
    spacing_guard g(0.1);
    const geo_point pts[] = {{0, 0}, {1, 0}, {1, 1}};
    Tbase_shapeEx list;
    list.set_current_tag(1);
    list.add_track(0.0, {0, 0}, {1, 0}, 0);
    list.add_polyline(pts, 3, 0.2);  // a stroked polyline is cut along its centre line
    list.add_arc({0, 0}, 2, 0, 90);  // width 0
    list.add_polyline(pts, 1, 0.0);  // one point: nothing
    std::vector<cut_step> steps;
    list.build_cut_path(steps);
    const std::vector<int32_t> want{CUT_MOVE, CUT_LINE,                                // track
                                    CUT_MOVE, CUT_LINE, CUT_LINE,                      // polyline
                                    CUT_MOVE, CUT_ARC_END, CUT_ARC_CENTRE, CUT_ARC_RADIUS};  // arc
    EXPECT_EQ(codes(steps), want);
    EXPECT_EQ(steps[1].x, 1.0);
    EXPECT_EQ(steps[4].y, 1.0) << "the polyline ends at its last point";
    EXPECT_NEAR(steps[6].x, 0.0, 1e-12);
    EXPECT_NEAR(steps[6].y, 1.0, 1e-12);
}

TEST(CutPath, NothingForClearShapesPointsAndEmptyLists) {
    spacing_guard g(0.1);
    Tbase_shapeEx list;
    list.set_current_tag(-1);
    list.add_rect({0, 0}, {1, 1});
    list.set_current_tag(1);
    shape_value p;
    p.set_point({0, 0});
    list.add_shape(std::move(p));
    std::vector<cut_step> steps;
    list.build_cut_path(steps);
    EXPECT_TRUE(steps.empty());
}

// A spacing that is no number above the floor, or that would cut a shape
// into more contours than any job needs, is refused: the caller sees the
// refusal and its path is left as it was.
TEST(CutPath, UnusableSpacingIsRefused) {
    struct row {
        std::string name;
        double spacing;
        double side;  // of the square to fill
    } rows[] = {
        {"zero", 0.0, 2},
        {"negative", -0.2, 2},
        {"not a number", std::nan(""), 2},
        {"infinite", INFINITY, 2},
        {"below the floor", 5e-6, 2},
        {"more passes than any job", 1e-5, 1000},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        spacing_guard g(r.spacing);
        Tbase_shapeEx list;
        list.set_current_tag(1);
        list.add_rect({0, 0}, {r.side, r.side});
        list.add_track(0.0, {0, 0}, {1, 0}, 0);
        std::vector<cut_step> steps{{7, 7, CUT_MOVE}};
        EXPECT_EQ(list.build_cut_path(steps), cut_path_refused);
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].x, 7.0);
    }
    // At the floor a small pad is still cut.
    spacing_guard g(cut_path_min_spacing);
    Tbase_shapeEx list;
    list.set_current_tag(1);
    list.add_circle({0, 0}, 0.001);
    std::vector<cut_step> steps;
    EXPECT_EQ(list.build_cut_path(steps), 0);
    EXPECT_EQ(contours(steps).size(), 51u);
}

// A track whose shrunk copy is a hairline (1e-6 to 1e-5 wide) is traced
// along its centre line once, like every open stroke, with no cut back.
TEST(CutPath, HairlineCopyOfATrackIsNotCutBack) {
    spacing_guard g(0.1);
    Tbase_shapeEx list;
    list.set_current_tag(1);
    // Grown by 0.15 to 0.200005, then shrunk by 0.2 to 5e-6.
    list.add_track(0.050005, {0, 0}, {1, 0}, 0);
    std::vector<cut_step> steps;
    ASSERT_EQ(list.build_cut_path(steps), 0);
    const auto cs = contours(steps);
    ASSERT_EQ(cs.size(), 2u);
    EXPECT_EQ(cs[0].back().code, CUT_LINE) << "the outline is closed";
    EXPECT_EQ(codes(cs[1]), (std::vector<int32_t>{CUT_MOVE, CUT_LINE}));
    EXPECT_EQ(cs[1][1].x, 1.0);
}

TEST(CutPath, WideArcIsCutAlongItsBand) {
    spacing_guard g(0.02);
    Tbase_shapeEx list;
    list.set_current_tag(1);
    shape_value arc;
    arc.set_arc(0.1, {0, 0}, 2, 0, 90);
    list.add_shape(std::move(arc));
    std::vector<cut_step> steps;
    list.build_cut_path(steps);
    const auto cs = contours(steps);
    // Band 0.13 wide, then 0.09, 0.05, 0.01.
    ASSERT_EQ(cs.size(), 4u);
    for (const auto& c : cs) {
        EXPECT_EQ(c.back().x, c.front().x);
        double rmin = 1e9, rmax = 0;
        for (const cut_step& s : c) {
            rmin = std::min(rmin, std::hypot(s.x, s.y));
            rmax = std::max(rmax, std::hypot(s.x, s.y));
        }
        EXPECT_LT(rmin, 1.0);
        EXPECT_GT(rmax, 1.0);
    }
}

TEST(CutPath, ArcStepsAndRadiusSign) {
    const std::vector<arc_vertex> path{
        {0, 0, 0, 2, 90, 0},  // clockwise quarter: positive radius
        {0, 2, -1, 0, 0, 0},  // plain vertex
    };
    std::vector<cut_step> steps;
    arc_path_append_cut_steps(path, steps, true);
    EXPECT_EQ(codes(steps), (std::vector<int32_t>{CUT_MOVE, CUT_ARC_END, CUT_ARC_CENTRE, CUT_ARC_RADIUS, CUT_LINE,
                                                  CUT_LINE}));
    EXPECT_NEAR(steps[0].y, 1.0, 1e-12);
    EXPECT_GT(steps[3].x, 0.0);
    EXPECT_NEAR(steps[5].y, 1.0, 1e-12) << "closing line to the first point";
    steps.clear();
    arc_path_append_cut_steps({}, steps, true);
    EXPECT_TRUE(steps.empty());
}

TEST(CutPath, SplitPointsAndArcs) {
    std::vector<geo_point> pts;
    std::vector<arc_vertex> arcs;
    bool open = false;

    // An arc polygon: the plain vertex repeating the next arc's start is
    // dropped, the gap back to the first start gets a closing vertex.
    const arc_vertex poly[] = {
        {0, 1, 0, 0, 0, 0},          // repeats the start of the arc below
        {0, 0, 0, 2, 0, 90},         // (1,0) -> (0,1)
        {0, -1, 0.5, 0, 0, 0},       // plain
    };
    shape_value ap;
    ap.set_arc_polygon(poly, 3);
    ap.split_points_and_arcs(pts, arcs, open);
    EXPECT_FALSE(open);
    ASSERT_EQ(arcs.size(), 3u);
    EXPECT_EQ(arcs[0].diameter, 2.0);
    EXPECT_EQ(arcs[2].x, 1.0);
    EXPECT_NEAR(arcs[2].y, 0.0, 1e-12);

    // Round-pen track: its two end arcs; rectangular pen: the swept outline.
    arcs.clear();
    shape_value t;
    t.set_track(0.2, 0.2, {0, 0}, {1, 0}, 0);
    t.split_points_and_arcs(pts, arcs, open);
    EXPECT_EQ(arcs.size(), 2u);
    EXPECT_TRUE(pts.empty());
    shape_value rt;
    rt.set_track(0.2, 0.4, {0, 0}, {1, 1}, 1);
    rt.split_points_and_arcs(pts, arcs, open);
    EXPECT_EQ(pts.size(), 6u);
    EXPECT_FALSE(open);

    pts.clear();
    shape_value polyline;
    const geo_point line[] = {{0, 0}, {1, 0}};
    polyline.set_polyline(line, 2, 0.3, 0, 0.3);
    polyline.split_points_and_arcs(pts, arcs, open);
    EXPECT_TRUE(open);
    EXPECT_EQ(pts.size(), 2u);
}

TEST(CutPath, CollectContoursSetsAsideOtherShapes) {
    Tbase_shapeEx list, aside;
    list.set_current_tag(5);
    list.add_circle({0, 0}, 1);
    list.set_current_tag(6);
    const geo_point tri[] = {{0, 0}, {1, 0}, {0, 1}};
    list.add_polygon(tri, 3);
    std::vector<std::vector<geo_point>> points;
    std::vector<std::vector<arc_vertex>> arcs;
    EXPECT_EQ(list.collect_contours(points, arcs, aside), 1);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].size(), 3u);
    EXPECT_TRUE(arcs.empty());
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).type(), SHAPE_NONE);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(aside.at(0).type(), SHAPE_CIRCLE);
    EXPECT_EQ(aside.tags(), (std::vector<int32_t>{5}));
}

}  // namespace
