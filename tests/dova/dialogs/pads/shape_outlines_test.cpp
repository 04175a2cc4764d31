#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dialogs/pads/shape_outlines.h"
#include "tools/arc_points.h"
#include "tools/polygon_geometry.h"

namespace {

constexpr double pi = 3.141592653589793;

// Kinds 1 to 16 at rows 0 to 15.
StandardShapeTable table_of_kinds() {
    StandardShapeTable t;
    for (int32_t k = 1; k <= 16; ++k) {
        StandardShape s;
        s.kind = k;
        t.entries.push_back(s);
    }
    t.by_position = t.entries;
    return t;
}

double area_of(const TmpEditEntry& e) {
    if (e.kind == host_kind_polygon) return dova::tools::calc_polygon_area({e.points, static_cast<std::size_t>(e.count)});
    if (e.kind == host_kind_curve) {
        std::vector<geo_point> pts(static_cast<std::size_t>(e.count) * dova::tools::arc_node_max_points);
        const std::size_t n = dova::tools::ArcPathToPoints({e.arcs, static_cast<std::size_t>(e.count)}, pts);
        pts.resize(n);
        return dova::tools::calc_polygon_area(pts);
    }
    if (e.kind == host_kind_round) return pi * e.size * e.size / 4;
    if (e.kind == host_kind_track) return pi * e.size * e.size / 4 + std::hypot(e.x2 - e.x1, e.y2 - e.y1) * e.size;
    return 0.0;
}

struct recorded_boxes {
    std::vector<std::string> captions;
    shape_error_box fn() {
        return [this](std::string_view c) { captions.emplace_back(c); };
    }
};

// Every kind on a 2 x 1 shape at the origin: the entry kind and count made
// and the area against its closed form (curves flattened on the 5-degree
// grid, hence their looser tolerance).
TEST(StandardShapeOutlines, EveryKindAgainstItsClosedForm) {
    const StandardShapeTable table = table_of_kinds();
    const standard_shape_context ctx{table, {{0.1, true}, {0.1, true}}, {}};
    const double slot_area = 2 - (0.45 * 0.3 + pi * 0.15 * 0.15 / 2);
    const struct {
        const char* name;
        int32_t kind;
        double p, q;
        int32_t entry_kind;
        int32_t count;
        double area;
        double tolerance;
    } rows[] = {
        {"round of the smaller side", 1, 0, 0, host_kind_round, 0, pi / 4, 1e-12},
        {"rectangle", 2, 0, 0, host_kind_polygon, 4, 2, 1e-12},
        {"oblong", 3, 0, 0, host_kind_track, 0, 1 + pi / 4, 1e-12},
        {"chamfered", 4, 0.2, 0, host_kind_polygon, 8, 2 - 4 * 0.02, 1e-12},
        {"chamfer capped at the half side", 4, 2, 0, host_kind_polygon, 8, 1.5, 1e-12},
        {"rounded: wh - (4 - pi) r^2", 5, 0.2, 0, host_kind_curve, 4, 2 - (4 - pi) * 0.04, 5e-4},
        {"tapered end", 6, 0.5, 0.4, host_kind_polygon, 6, 1.5 + 0.35, 1e-12},
        {"right corners rounded", 7, 0.3, 0, host_kind_curve, 4, 2 - 2 * 0.09 * (1 - pi / 4), 5e-4},
        {"pointed end", 8, 0.5, 0, host_kind_polygon, 5, 1.75, 1e-12},
        {"V-cut end", 9, 0.5, 0, host_kind_polygon, 5, 1.75, 1e-12},
        {"square notch", 10, 0.4, 0.3, host_kind_polygon, 8, 2 - 0.12, 1e-12},
        {"round-ended slot", 11, 0.6, 0.3, host_kind_curve, 9, slot_area, 5e-4},
        {"V-notch", 12, 0.4, 0.4, host_kind_polygon, 7, 2 - 0.08, 1e-12},
        {"slot with cut corners", 13, 0.6, 0.3, host_kind_curve, 11, slot_area - 0.01, 5e-4},
        {"square slot with cut corners", 14, 0.6, 0.3, host_kind_polygon, 10, 2 - 0.18 - 0.01, 1e-12},
        {"tab", 15, 0.5, 0.3, host_kind_polygon, 8, 1.65, 1e-12},
        {"tab as long as the shape: one bar", 15, 3, 0.3, host_kind_polygon, 8, 0.6, 1e-12},
        {"tab under 1 % of the height: none", 15, 0.5, 0.005, host_kind_polygon, 8, 1.5, 1e-12},
        {"dumbbell", 16, 0.8, 0, host_kind_curve, 6, 1 + pi / 4, 2e-3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TmpEditObjSet owner;
        TmpEditEntry e{};
        EXPECT_EQ(MakeStandardShapeOutline(ctx, owner, e, r.kind - 1, {0, 0}, 2, 1, 0, r.p, r.q), r.kind);
        EXPECT_EQ(+e.kind, r.entry_kind);
        if (r.count > 0) {
            EXPECT_EQ(+e.count, r.count);
        }
        EXPECT_NEAR(area_of(e), r.area, r.tolerance);
        const geo_rect box = GetBounds(e);
        EXPECT_LE(box.x2 - box.x1, 2 + 1e-9);
        EXPECT_LE(box.y2 - box.y1, 1 + 1e-9);
    }
}

TEST(StandardShapeOutlines, PlacementAndEdgeCases) {
    const StandardShapeTable table = table_of_kinds();
    recorded_boxes boxes;
    const standard_shape_context ctx{table, {}, boxes.fn()};
    TmpEditObjSet owner;
    TmpEditEntry e{};

    EXPECT_EQ(MakeStandardShapeOutline(ctx, owner, e, 0, {5, 5}, 2, 1, 0, 0, 0), 1);
    EXPECT_DOUBLE_EQ(+e.x1, 5);
    EXPECT_DOUBLE_EQ(+e.size, 1);

    EXPECT_EQ(MakeStandardShapeOutline(ctx, owner, e, 2, {0, 0}, 1, 3, 0, 0, 0), 3);
    EXPECT_DOUBLE_EQ(+e.y1, -1);
    EXPECT_DOUBLE_EQ(+e.y2, 1);
    EXPECT_DOUBLE_EQ(+e.size, 1);

    // A turn too small to move points still turns the arcs.
    EXPECT_EQ(MakeStandardShapeOutline(ctx, owner, e, 4, {0, 0}, 2, 1, 0.000005, 0.2, 0), 5);
    EXPECT_DOUBLE_EQ(e.arcs[0].x, 0.8);
    EXPECT_DOUBLE_EQ(e.arcs[0].start_angle, 0.000005);

    // A quarter turn: the pointed end points up.
    EXPECT_EQ(MakeStandardShapeOutline(ctx, owner, e, 7, {1, 1}, 2, 1, 90, 0.5, 0), 8);
    EXPECT_NEAR(e.points[3].x, 1, 1e-12);
    EXPECT_NEAR(e.points[3].y, 2, 1e-12);

    // The slot deeper than the shape keeps 0.98 of the width; a slot
    // shallower than its half width ends in a shallow arc through (W - p, 0).
    EXPECT_EQ(MakeStandardShapeOutline(ctx, owner, e, 10, {0, 0}, 2, 1, 0, 5, 0.3), 11);
    EXPECT_NEAR(e.arcs[4].x, 1 - 1.96 + 0.15, 1e-12);
    EXPECT_EQ(MakeStandardShapeOutline(ctx, owner, e, 10, {0, 0}, 2, 1, 0, 0.05, 0.3), 11);
    EXPECT_DOUBLE_EQ(e.arcs[4].x, 1.0);  // xb = W
    const double r = e.arcs[5].diameter / 2;
    EXPECT_NEAR(std::hypot(0.95 - e.arcs[5].x, e.arcs[5].y), r, 1e-12);
    EXPECT_NEAR(std::hypot(1 - e.arcs[5].x, 0.15 - e.arcs[5].y), r, 1e-12);

    // No shape: too narrow, kind 0 outside the list, or a value not finite.
    EXPECT_EQ(MakeStandardShapeOutline(ctx, owner, e, 1, {0, 0}, 0.00005, 1, 0, 0, 0), 0);
    EXPECT_EQ(MakeStandardShapeOutline(ctx, owner, e, 1, {0, 0}, 2, 1, 0, INFINITY, 0), 0);
    EXPECT_TRUE(boxes.captions.empty());
    EXPECT_EQ(MakeStandardShapeOutline(ctx, owner, e, -1, {0, 0}, 2, 1, 0, 0, 0), 0);
    EXPECT_EQ(MakeStandardShapeOutline(ctx, owner, e, 16, {0, 0}, 2, 1, 0, 0, 0), 0);
    EXPECT_EQ(boxes.captions, (std::vector<std::string>{shape_index_error, shape_index_error}));
    EXPECT_EQ(+e.kind, 0);
}

TEST(StandardShapeOutlines, MarkersShrinkWithSmallShapes) {
    marker_array full, small, height;
    BuildWidthMarker(1.0, 1.0, full);
    BuildWidthMarker(0.14, 1.0, small);
    BuildHeightMarker(1.0, 2.0, height);
    // The minus sign: 20 units long.
    EXPECT_NEAR(full[1].x - full[0].x, 0.02, 1e-15);
    EXPECT_NEAR(small[1].x - small[0].x, 0.02 * 2 / 3, 1e-15);
    EXPECT_NEAR(full[0].y, -0.5 - 0.02, 1e-15);
    // The plus sign at the top of the height marker, right of the shape.
    EXPECT_NEAR(height[25].x, 0.5 + 0.02, 1e-15);
    EXPECT_NEAR(height[24].y, 1.0 - 0.005, 1e-15);
}

TmpEditEntry rect(double x1, double y1, double x2, double y2, int32_t tag) {
    TmpEditEntry e{};
    e.kind = host_kind_rect, e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2, e.tag = tag;
    return e;
}

TEST(StandardShapeFitting, EveryObjectGetsItsShape) {
    const StandardShapeTable table = table_of_kinds();
    const standard_shape_context ctx{table, {}, {}};
    TmpEditObjSet set;
    const TmpEditEntry pads[] = {rect(0, 0, 2, 1, 11), rect(4, 0, 6, 1, 12)};
    set.Load(pads, 2);

    // A quarter turn on a 2 x 1 pad: made 1 x 2 at 90, so the footprint
    // stays and the point of kind 8 looks up.
    ApplyStandardShapeToEditObjects(ctx, set, true, 7, 0.25, false, 0, false, 1);
    ASSERT_TRUE(set.hasDerived);
    ASSERT_EQ(set.Working().size(), 2u);
    EXPECT_EQ(+set.Working()[1].tag, 12);
    const geo_rect box = GetBounds(set.Working()[0]);
    EXPECT_NEAR(box.x2 - box.x1, 2, 1e-12);
    EXPECT_NEAR(box.y2 - box.y1, 1, 1e-12);
    EXPECT_NEAR(set.Working()[0].points[3].y, 1.0, 1e-12);  // the point at the top edge
    EXPECT_NEAR(set.Working()[0].points[2].y, 1.0 - 0.25, 1e-12);  // p is a ratio of the width (1)
    EXPECT_TRUE(set.showMarkers);
    EXPECT_NEAR(set.markers[0].x, 1 + 1.02, 1e-12);  // the width marker turned beside the pad

    // No shape made: the working entries stay.
    ApplyStandardShapeToEditObjects(ctx, set, true, 7, 0.25, false, 0, false, 0);
    ASSERT_EQ(set.working, working_list::derived);
    set.working = working_list::sources;
    ApplyStandardShapeToEditObjects(ctx, set, true, 99, 0, false, 0, false, 0);
    EXPECT_FALSE(set.hasDerived);
    EXPECT_EQ(set.working, working_list::sources);

    ShowStandardShapeAt(ctx, set, 1, {3, 3}, 1, 1, 0, 0, 0);
    EXPECT_EQ(set.working, working_list::single);
    EXPECT_EQ(+set.Working()[0].count, 4);
}

TEST(StandardShapeFitting, TwoPadsFaceEachOtherWithTheirOwnTags) {
    const StandardShapeTable table = table_of_kinds();
    const standard_shape_context ctx{table, {}, {}};
    TmpEditObjSet set;
    const TmpEditEntry pads[] = {rect(0, 0, 2, 1, 21), rect(4, 0, 6, 1, 22)};
    set.Load(pads, 2);
    ApplyStandardShapeToTwoPads(ctx, set, true, 7, 0.5, true, 0, false);
    ASSERT_EQ(set.Working().size(), 2u);
    EXPECT_EQ(+set.Working()[0].tag, 21);
    EXPECT_EQ(+set.Working()[1].tag, 22);
    // Both points look at the gap between the pads.
    EXPECT_NEAR(set.Working()[0].points[3].x, 2, 1e-12);
    EXPECT_NEAR(set.Working()[1].points[3].x, 4, 1e-12);

    TmpEditObjSet apart;
    const TmpEditEntry overlapping[] = {rect(0, 0, 2, 1, 1), rect(0.5, 0, 2.5, 1, 2)};
    apart.Load(overlapping, 2);
    ApplyStandardShapeToTwoPads(ctx, apart, true, 7, 0.5, true, 0, false);
    EXPECT_FALSE(apart.hasDerived);
}

}  // namespace
