// Outline, centre and size and snap samples of edited primitives.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/arc_points.h"
#include "tools/edit_shapes.h"

namespace dova::tools {
namespace {

constexpr double tight = 1e-9;

host_primitive round_at(double x, double y, double d) {
    host_primitive p;
    p.kind = host_kind_round;
    p.x1 = x, p.y1 = y, p.size = d;
    return p;
}

host_primitive two_points(int32_t kind, geo_point a, geo_point b, double size = 0) {
    host_primitive p;
    p.kind = kind;
    p.x1 = a.x, p.y1 = a.y, p.x2 = b.x, p.y2 = b.y, p.size = size;
    return p;
}

// The primitive points into v without owning it, as in curve() below, so v must outlive it and
// must not grow while it is in use.
host_primitive polygon(std::vector<geo_point>& v) {
    host_primitive p;
    p.kind = host_kind_polygon;
    p.points = v.data();
    p.count = static_cast<int32_t>(v.size());
    return p;
}

host_primitive curve(std::vector<arc_vertex>& v) {
    host_primitive p;
    p.kind = host_kind_curve;
    p.arcs = v.data();
    p.count = static_cast<int32_t>(v.size());
    return p;
}

// The code tells how the box was found: 1 for a round, 2 for an upright box, 3 for an oriented
// track, 4 for an oriented polygon, 5 for an oriented curve, -1 for no measure. The track from (0,
// 0) to (3, 4) with size 1 is 3 + 1 by 4 + 1 upright; oriented it is 1 wide and 5 + 1 long, at its
// direction plus 90, about 143.13 degrees. For the track to (-1, 0) that sum is 180 + 90 = 270,
// which comes back as 90, the same box half a turn on.
TEST(ShapeCenterAndSize, EveryKindOrientedAndPlain) {
    // A triangle whose smallest box is 4 x 1 along its base.
    std::vector<geo_point> tri{{0, 0}, {4, 0}, {1, 1}};
    // A circle of diameter 2 about (5, 5) as one full-turn curve node.
    std::vector<arc_vertex> ring{{0, 5, 5, 2, 0, 360}};
    std::vector<geo_point> no_points;
    struct row {
        const char* name;
        host_primitive obj;
        bool oriented;
        int code;
        shape_measure m;
    };
    const row rows[] = {
        {"round", round_at(1, 2, 3), false, 1, {{1, 2}, 3, 3, 0}},
        {"round oriented", round_at(1, 2, 3), true, 1, {{1, 2}, 3, 3, 0}},
        {"rectangle", two_points(host_kind_rect, {3, 1}, {1, 4}), true, 2, {{2, 2.5}, 2, 3, 0}},
        {"track plain", two_points(host_kind_track, {0, 0}, {3, 4}, 1), false, 2, {{1.5, 2}, 4, 5, 0}},
        {"track oriented", two_points(host_kind_track, {0, 0}, {3, 4}, 1), true, 3,
         {{1.5, 2}, 1, 6, std::atan2(4.0, 3.0) * 57.29577951308232 + 90}},
        {"track oriented, angle over 90", two_points(host_kind_track, {0, 0}, {-1, 0}, 1), true, 3,
         {{-0.5, 0}, 1, 2, 90}},
        {"polygon plain", polygon(tri), false, 2, {{2, 0.5}, 4, 1, 0}},
        {"polygon oriented", polygon(tri), true, 4, {{2, 0.5}, 4, 1, 180}},
        {"polygon without vertices", polygon(no_points), true, -1, {}},
        {"curve plain", curve(ring), false, 2, {{5, 5}, 2, 2, 0}},
        {"curve oriented", curve(ring), true, 5, {{5, 5}, 2, 2, -1}},
        {"kind 17", two_points(host_kind_arc, {0, 0}, {1, 0}), true, -1, {}},
        {"negative kind", [] { auto p = round_at(1, 1, 1); p.kind = -1; return p; }(), false, -1, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Filled with 7s so that a result left unwritten shows; the rows with code -1 must come
        // back with the default measure too.
        shape_measure m{{7, 7}, 7, 7, 7};
        ASSERT_EQ(ShapeCenterAndSize(r.oriented, r.obj, m), r.code);
        EXPECT_NEAR(m.centre.x, r.m.centre.x, tight);
        EXPECT_NEAR(m.centre.y, r.m.centre.y, tight);
        // A curve's 5-degree polygon lies a hair inside its circle.
        EXPECT_NEAR(m.width, r.m.width, 1e-2);
        EXPECT_NEAR(m.height, r.m.height, 1e-2);
        // A row angle of -1 means that the angle is not compared: a ring's smallest box is about
        // the same size whichever way it is turned.
        if (r.m.angle >= 0) {
            EXPECT_NEAR(m.angle, r.m.angle, tight);
        }
    }
}

// Curved edges are stepped by 5 degrees: 72 points for a full circle, 37 for each half-round end
// of a track (74 in all), and 19 for the quarter turn of the curve, whose first node adds one
// point.
TEST(ShapeOutlinePoints, CountsAndFirstPointsPerKind) {
    std::vector<geo_point> quad{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<arc_vertex> path{{0, 0, 0, 0, 0, 0}, {0, 1, 0, 2, 180, 90}};
    struct row {
        const char* name;
        host_primitive obj;
        std::size_t count;
        geo_point first;
    };
    const row rows[] = {
        {"round", round_at(1, 1, 2), 72, {2, 1}},
        {"rectangle", two_points(host_kind_rect, {0, 0}, {2, 1}), 4, {0, 0}},
        {"track", two_points(host_kind_track, {0, 0}, {1, 0}, 0.5), 74, {0, 0.25}},
        {"polygon", polygon(quad), 4, {0, 0}},
        {"curve", curve(path), 1 + 19, {0, 0}},
        {"point list", [] { host_primitive p; p.kind = host_kind_point_list; return p; }(), 0, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starts with one point in the list, since the outline is appended: the new points begin
        // at index 1, and a kind without an outline leaves the size at 1.
        std::vector<geo_point> out{{9, 9}};
        ShapeOutlinePoints(r.obj, out);
        ASSERT_EQ(out.size(), 1 + r.count);
        if (r.count == 0) continue;
        EXPECT_NEAR(out[1].x, r.first.x, tight);
        EXPECT_NEAR(out[1].y, r.first.y, tight);
    }
    const host_primitive rect = two_points(host_kind_rect, {0, 0}, {2, 1});
    std::vector<geo_point> corners;
    ShapeOutlinePoints(rect, corners);
    EXPECT_EQ(corners[1].x, 2);
    EXPECT_EQ(corners[2].y, 1);
    EXPECT_EQ(corners[3].x, 0);
}

// Nodes that sweep more than a full turn need more than the 75 points a
// full circle does; each may give up to 380.
TEST(ShapeOutlinePoints, LongCurveNodesGetTheirFullBuffer) {
    std::vector<arc_vertex> nodes{{0, 0, 0, 2, 0, 370}, {0, 0, 0, 2, 0, 1900}, {0, 0, 0, 2, 0, 1900}};
    const host_primitive c = curve(nodes);
    std::vector<geo_point> out;
    ShapeOutlinePoints(c, out);
    // At 5 degrees a step, 370 degrees give 74 steps and 75 points. 1900 degrees would give 381,
    // so those nodes stop at the limit of 380.
    EXPECT_EQ(out.size(), 75u + 380u + 380u);
    shape_measure m;
    EXPECT_EQ(ShapeCenterAndSize(true, c, m), shape_code_curve);
    EXPECT_NEAR(m.width, 2, 1e-2);
}

TEST(SampleEditObjPoints, SnapPointsPerKind) {
    std::vector<geo_point> tri{{0, 0}, {3, 0}, {0, 3}};
    std::vector<arc_vertex> path{{0, 0, 0, 0, 0, 0}, {0, 1, 0, 2, 180, 90}};
    std::vector<host_primitive> entries{round_at(1, 1, 2), two_points(host_kind_rect, {0, 0}, {3, 6})};
    std::vector<geo_point> out;
    SampleEditObjPoints({entries.data(), 1}, 4, out);
    // The centre, then the right, left, top and bottom points at radius 1; a round gives these
    // five for an n of 4 and of 2 alike.
    const std::vector<geo_point> round_expect{{1, 1}, {2, 1}, {0, 1}, {1, 2}, {1, 0}};
    ASSERT_EQ(out.size(), 5u);
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].x, round_expect[i].x);
        EXPECT_EQ(out[i].y, round_expect[i].y);
    }

    out.clear();
    SampleEditObjPoints({entries.data() + 1, 1}, 4, out);
    // An n of 4 splits a side into three parts: the side of length 3 steps by 1 and the side of
    // length 6 by 2, which leaves two inner points a side, 4 + 4 * 2 = 12 in all.
    const std::vector<geo_point> rect_expect{{0, 0}, {3, 6}, {0, 6}, {3, 0},  // corners
                                             {0, 2}, {0, 4}, {1, 0}, {2, 0},  // x = x1 upward, y = y1 rightward
                                             {2, 6}, {1, 6}, {3, 4}, {3, 2}};  // y = y2 leftward, x = x2 downward
    ASSERT_EQ(out.size(), rect_expect.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(out[i].x, rect_expect[i].x, tight);
        EXPECT_NEAR(out[i].y, rect_expect[i].y, tight);
    }

    out.clear();
    SampleEditObjPoints(entries, 2, out);  // n of 2: corners only
    EXPECT_EQ(out.size(), 5u + 4u);

    out.clear();
    SampleEditObjPoints(std::vector<host_primitive>{polygon(tri)}, 3, out);
    ASSERT_EQ(out.size(), 3u + 3u);
    EXPECT_NEAR(out[3].x, 1.5, tight);  // from vertex 1 towards vertex 0
    EXPECT_NEAR(out[4].y, 1.5, tight);
    EXPECT_NEAR(out[5].y, 1.5, tight);  // from vertex 0 towards the last

    out.clear();
    SampleEditObjPoints(std::vector<host_primitive>{two_points(host_kind_track, {0, 0}, {2, 0}, 1)}, 5, out);
    // With size 1 the half width is 0.5, which puts the square end behind the start at x = -0.5
    // and the right side at y = -0.5.
    ASSERT_EQ(out.size(), 3u + 4u + 4u);
    EXPECT_NEAR(out[3].x, -0.5, tight);  // midpoint of the square end behind the start
    EXPECT_NEAR(out[3].y, 0, tight);
    EXPECT_NEAR(out[7].y, -0.5, tight);  // first flat-end corner: right of the start

    out.clear();
    SampleEditObjPoints(std::vector<host_primitive>{curve(path)}, 4, out);
    EXPECT_EQ(out.size(), 1u + 4u);

    out.clear();
    std::vector<host_primitive> ignored{two_points(host_kind_point_list, {0, 0}, {1, 1}),
                                        two_points(host_kind_place_polygon, {0, 0}, {1, 1}),
                                        two_points(host_kind_arc, {0, 0}, {1, 1}), round_at(0, 0, 1)};
    // A negated kind is skipped like the three kinds before it, though the rest of the round is
    // filled in as usual.
    ignored.back().kind = -host_kind_round;
    // Real vertices, so that the entry is passed over for its kind and not for being empty.
    ignored[1].points = tri.data(), ignored[1].count = 3;
    SampleEditObjPoints(ignored, 4, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace dova::tools
