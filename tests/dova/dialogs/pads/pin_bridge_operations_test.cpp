// The IC-pin page's operations: pin ends and pin conversion on the edge
// pins of a footprint, bridges across pads and round a hole. The pieces
// come from the built boardcore.so, bound from the program folder as the
// program binds it; a stand-in subtraction checks what is handed to it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bound_boardcore.h"
#include "dialogs/pads/pin_bridge_operations.h"

namespace {

TmpEditEntry rect_at(double cx, double cy, double w, double h) {
    TmpEditEntry e{};
    e.kind = host_kind_rect, e.x1 = cx - w / 2, e.y1 = cy - h / 2, e.x2 = cx + w / 2, e.y2 = cy + h / 2, e.tag = 7;
    return e;
}
TmpEditEntry round_at(double x, double y, double d) {
    TmpEditEntry e{};
    e.kind = host_kind_round, e.x1 = e.x2 = x, e.y1 = e.y2 = y, e.size = d, e.tag = 7;
    return e;
}
TmpEditEntry track(double x1, double y1, double x2, double y2, double w) {
    TmpEditEntry e{};
    e.kind = host_kind_track, e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2, e.size = w, e.tag = 7;
    return e;
}
// A w x h rectangle turned by deg about its centre, as a polygon.
TmpEditEntry turned_rect(std::vector<geo_point>& store, double cx, double cy, double w, double h, double deg) {
    const double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
    store.clear();
    for (const geo_point p : {geo_point{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}})
        store.push_back({cx + p.x * c - p.y * s, cy + p.x * s + p.y * c});
    TmpEditEntry e{};
    e.kind = host_kind_polygon, e.points = store.data(), e.count = 4, e.tag = 7;
    return e;
}

bool same_record(const TmpEditEntry& a, const TmpEditEntry& b) {
    if (a.kind != b.kind || a.x1 != b.x1 || a.y1 != b.y1 || a.x2 != b.x2 || a.y2 != b.y2 || a.size != b.size ||
        a.count != b.count || a.tag != b.tag)
        return false;
    for (int32_t i = 0; i < a.count && a.kind == host_kind_polygon; ++i)
        if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) return false;
    return true;
}

geo_rect bounds(const TmpEditEntry& e) { return GetBounds(e); }

double direction_mod_180(geo_point a, geo_point b) {
    double d = std::atan2(b.y - a.y, b.x - a.x) * 180 / M_PI;
    while (d < 0) d += 180;
    while (d >= 180) d -= 180;
    return d;
}

TmpEditObjSet loaded(const std::vector<TmpEditEntry>& sources) {
    TmpEditObjSet set;
    set.Load(sources.data(), static_cast<int32_t>(sources.size()));
    return set;
}

const BoardcoreExportTable no_core{};

}  // namespace

// A row of four upright pins (one a track), a fifth of the same size
// turned 30 degrees, and a larger round below the row: the five set the
// size; the upright four are edge pins, the turned one is off the axes and
// the round lies deeper inside the group than one pin length.
TEST(PinBridgeOperations, IcPinEndsChangeOnlyEdgePinsAlongTheAxes) {
    std::vector<geo_point> turned_store;
    const std::vector<TmpEditEntry> sources = {
        rect_at(-0.4, 0.3, 0.05, 0.2), rect_at(-0.2, 0.3, 0.05, 0.2), track(0.0, 0.225, 0.0, 0.375, 0.05),
        rect_at(0.2, 0.3, 0.05, 0.2),  turned_rect(turned_store, 0.4, 0.3, 0.05, 0.2, 30.0), round_at(0, 0, 0.5)};
    TmpEditObjSet set = loaded(sources);
    ApplyShapeOperation(set, no_core, {0, shape_op_ic_pin_ends, 0, 0, 0.01, 0.02, 0.03, 0});
    ASSERT_EQ(set.results.size(), sources.size());
    ASSERT_EQ(set.working, working_list::results);
    // Inner end (towards the group's centre, below) 0.01 further in, outer
    // end 0.02 further out, width 0.03.
    for (int k : {0, 1, 3}) {
        SCOPED_TRACE(k);
        const TmpEditEntry& r = set.results[k];
        EXPECT_EQ(r.kind, host_kind_polygon);
        const double cx = (sources[k].x1 + sources[k].x2) / 2;
        const geo_rect b = bounds(r);
        EXPECT_NEAR(b.x1, cx - 0.015, 1e-9);
        EXPECT_NEAR(b.x2, cx + 0.015, 1e-9);
        EXPECT_NEAR(b.y1, 0.19, 1e-9);
        EXPECT_NEAR(b.y2, 0.42, 1e-9);
    }
    const TmpEditEntry& t = set.results[2];
    EXPECT_EQ(t.kind, host_kind_track);
    EXPECT_NEAR(t.size, 0.03, 1e-9);
    EXPECT_NEAR(std::fmin(t.y1, t.y2), 0.205, 1e-9);
    EXPECT_NEAR(std::fmax(t.y1, t.y2), 0.405, 1e-9);
    EXPECT_NEAR(t.x1, 0.0, 1e-9);
    // The turned pin and the round come back exactly as given.
    EXPECT_TRUE(same_record(set.results[4], set.sources[4]));
    EXPECT_TRUE(same_record(set.results[5], sources[5]));
    EXPECT_NE(set.results[4].points, set.sources[4].points);  // the set's own copy
}

TEST(PinBridgeOperations, PinOperationsNeedTwoPinsOfOneSize) {
    const std::vector<TmpEditEntry> sources = {rect_at(0, 0, 0.05, 0.2), rect_at(0.2, 0, 0.05, 0.21),
                                               rect_at(0.4, 0, 0.05, 0.22)};
    for (const int32_t op : {shape_op_ic_pin_ends, shape_op_convert_pins}) {
        SCOPED_TRACE(op);
        TmpEditObjSet set = loaded(sources);
        ApplyShapeOperation(set, no_core, {0, op, 0, 0, 0.01, 0.02, 0.03, 0});
        EXPECT_TRUE(set.results.empty());
        EXPECT_EQ(set.working, working_list::none);
    }
}

// A row of three 0.3 x 0.6 pins and a 0.3 x 0.301 one: the long pins become
// the target, the nearly square one stays as it is.
TEST(PinBridgeOperations, ConvertEdgePinsByTarget) {
    const std::vector<TmpEditEntry> sources = {rect_at(0, 0, 0.3, 0.6), rect_at(1, 0, 0.3, 0.6),
                                               rect_at(2, 0, 0.3, 0.6), rect_at(3, 0, 0.3, 0.301)};
    struct row {
        const char* name;
        int32_t target;
        int32_t kind;
    };
    for (const row& r : {row{"rectangle", pin_to_rectangle, host_kind_polygon}, row{"oval", pin_to_oval, host_kind_track},
                         row{"circle", pin_to_circle, host_kind_round}}) {
        SCOPED_TRACE(r.name);
        TmpEditObjSet set = loaded(sources);
        shape_op_context context;
        context.pin_convert_mode = r.target;
        ApplyShapeOperation(set, no_core, {0, shape_op_convert_pins}, context);
        ASSERT_EQ(set.results.size(), 4u);
        for (int k = 0; k < 3; ++k) {
            const TmpEditEntry& e = set.results[k];
            EXPECT_EQ(e.kind, r.kind);
            const geo_rect b = bounds(e);
            EXPECT_NEAR((b.x1 + b.x2) / 2, k, 1e-9);
            EXPECT_NEAR((b.y1 + b.y2) / 2, 0, 1e-9);
            if (r.target == pin_to_circle) {
                EXPECT_NEAR(e.size, 0.3, 1e-9);
                EXPECT_DOUBLE_EQ(e.x1, e.x2);
            } else if (r.target == pin_to_oval) {
                EXPECT_NEAR(e.size, 0.3, 1e-9);
                EXPECT_NEAR(std::hypot(e.x2 - e.x1, e.y2 - e.y1), 0.3, 1e-9);
            } else {
                EXPECT_EQ(e.count, 4);
                EXPECT_NEAR(b.x2 - b.x1, 0.3, 1e-9);
                EXPECT_NEAR(b.y2 - b.y1, 0.6, 1e-9);
            }
        }
        EXPECT_TRUE(same_record(set.results[3], sources[3]));
    }
}

TEST(PinBridgeOperations, GapsAcrossFollowTheAxisMode) {
    struct row {
        const char* name;
        TmpEditEntry obj;
        bridge_cut cut;
        double x_gap_dir, y_gap_dir;  // [degrees mod 180] of each gap's long side
    };
    const row rows[] = {
        {"long axis", rect_at(0, 0, 1.0, 0.5), {bridge_axis_long, 0, 1, 1, 0.1, 0.1}, 90, 0},
        {"given angle", rect_at(0, 0, 1.0, 0.5), {bridge_axis_angle, 30, 1, 1, 0.1, 0.1}, 120, 30},
        // D + 45 and D - 135 on a square: the two diagonals.
        {"diagonals", rect_at(0, 0, 1.0, 1.0), {bridge_axis_diagonal, 0, 1, 1, 0.1, 0.1}, 135, 45},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        TmpEditObjSet owner;
        const std::vector<TmpEditEntry> list = BridgeCutList(owner, r.cut, r.obj);
        ASSERT_EQ(list.size(), 3u);
        EXPECT_TRUE(same_record(list[0], r.obj));
        const TmpEditEntry& x = list[1];
        const TmpEditEntry& y = list[2];
        ASSERT_EQ(x.count, 4);
        EXPECT_EQ(x.kind, host_kind_polygon);
        EXPECT_EQ(x.tag, 7);
        EXPECT_NEAR(direction_mod_180(x.points[0], x.points[1]), r.x_gap_dir, 1e-9);
        EXPECT_NEAR(direction_mod_180(y.points[1], y.points[2]), r.y_gap_dir, 1e-9);
        // Both gaps pass through the middle, 0.1 wide.
        EXPECT_NEAR(std::hypot(x.points[1].x - x.points[2].x, x.points[1].y - x.points[2].y), 0.1, 1e-9);
        EXPECT_NEAR((x.points[0].x + x.points[2].x) / 2, 0, 1e-9);
        EXPECT_NEAR((y.points[0].y + y.points[2].y) / 2, 0, 1e-9);
    }
}

TEST(PinBridgeOperations, OneGapAcrossTheMiddleThroughTheBuiltBoardcore) {
    const std::vector<TmpEditEntry> sources = {rect_at(0, 0, 1.0, 0.5)};
    TmpEditObjSet owner;
    const std::vector<TmpEditEntry> list = BridgeCutList(owner, {bridge_axis_long, 0, 1, 0, 0.1, 0}, sources[0]);
    ASSERT_EQ(list.size(), 2u);
    const geo_rect gap = bounds(list[1]);
    EXPECT_NEAR(gap.x1, -0.05, 1e-12);
    EXPECT_NEAR(gap.x2, 0.05, 1e-12);
    EXPECT_NEAR(gap.y1, -0.25 - 10.001, 1e-12);
    EXPECT_NEAR(gap.y2, 0.25 + 10.001, 1e-12);

    TmpEditObjSet set = loaded(sources);
    shape_op_context context;
    ApplyShapeOperation(set, real_core(), {0, shape_op_bridges, 1, 0, 0.1, 0, 0, 1.0}, context);
    ASSERT_EQ(set.results.size(), 2u);
    for (const TmpEditEntry& piece : set.results) {
        EXPECT_NEAR(Area(piece), 0.225, 1e-9);
        EXPECT_EQ(piece.tag, -1);
    }
    EXPECT_TRUE(context.piece_size.ready);
    EXPECT_NEAR(context.piece_size.long_side, 0.5, 1e-9);
    EXPECT_NEAR(context.piece_size.short_side, 0.45, 1e-9);
    // The pieces are the set's: boardcore's next reset leaves them whole.
    real_core()._get_pol_brage(nullptr, 0, nullptr);
    EXPECT_NEAR(Area(set.results[0]) + Area(set.results[1]), 0.45, 1e-9);

    // Grown by the pre-offset first: 1.1 x 0.6 less the gap.
    context.bridge_pre_offset = 0.1;
    ApplyShapeOperation(set, real_core(), {0, shape_op_bridges, 1, 0, 0.1, 0, 0, 1.0}, context);
    ASSERT_EQ(set.results.size(), 2u);
    EXPECT_NEAR(Area(set.results[0]) + Area(set.results[1]), 0.6, 1e-9);
}

// The last source gives no outline of three points: the earlier pads'
// pieces stay.
TEST(PinBridgeOperations, ALastPadWithoutAnOutlineKeepsTheEarlierPieces) {
    std::vector<geo_point> two = {{5, 5}, {6, 5}};
    TmpEditEntry line{};
    line.kind = host_kind_polygon, line.points = two.data(), line.count = 2;
    TmpEditObjSet set = loaded({rect_at(0, 0, 1.0, 0.5), rect_at(3, 0, 1.0, 0.5), line});
    ApplyShapeOperation(set, real_core(), {0, shape_op_bridges, 1, 0, 0.1, 0, 0, 1.0});
    EXPECT_EQ(set.results.size(), 4u);
}

TEST(PinBridgeOperations, HoleBridgeSpokesAndHole) {
    const TmpEditEntry pad = rect_at(0, 0, 2.0, 0.5);
    struct row {
        const char* name;
        hole_bridge_cut cut;
        std::vector<geo_point> spoke_dirs;  // unit directions from the centre
    };
    const row rows[] = {
        {"no count: one spoke down", {false, 0, 0, 0.4, 0.2, 0.05}, {{0, -1}}},
        {"four automatic", {true, 0, 4, 0.4, 0.2, 0.05}, {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}},
        {"two at 90", {false, 90, 2, 0.4, 0.2, 0.05}, {{1, 0}, {-1, 0}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<TmpEditEntry> list = HoleBridgeCutList(r.cut, pad);
        ASSERT_EQ(list.size(), 2 + r.spoke_dirs.size());
        const TmpEditEntry& hole = list[1];
        EXPECT_EQ(hole.kind, host_kind_track);
        EXPECT_NEAR(hole.size, 0.2, 1e-12);
        EXPECT_NEAR(std::fabs(hole.x2 - hole.x1), 0.2, 1e-12);
        for (std::size_t i = 0; i < r.spoke_dirs.size(); ++i) {
            const TmpEditEntry& s = list[2 + i];
            EXPECT_EQ(s.kind, host_kind_track);
            EXPECT_NEAR(s.size, 0.05, 1e-12);
            EXPECT_NEAR(s.x1, 0, 1e-12);
            EXPECT_NEAR(s.y1, 0, 1e-12);
            // S + 1 long.
            EXPECT_NEAR(s.x2, 1.5 * r.spoke_dirs[i].x, 1e-9);
            EXPECT_NEAR(s.y2, 1.5 * r.spoke_dirs[i].y, 1e-9);
        }
    }
    // The hole starts square; an unknown kind gets no bridges.
    EXPECT_NEAR(HoleBridgeCutList({true, 0, 1, 0.3, 0.3, 0.05}, pad)[1].size, 0.3, 1e-12);
    TmpEditEntry arc{};
    arc.kind = 17;
    EXPECT_TRUE(HoleBridgeCutList({}, arc).empty());
}

TEST(PinBridgeOperations, HoleBridgesThroughTheBuiltBoardcore) {
    TmpEditObjSet set = loaded({rect_at(0, 0, 4.0, 0.5)});
    shape_op_context context;
    ApplyShapeOperation(set, real_core(), {0, shape_op_hole_bridges, 4, 4, 0.4, 0.2, 0.05, 1.0}, context);
    // The spokes across cut the pad into a left and a right piece; those
    // along the long axis, S + 1 = 1.5 long, end inside it.
    ASSERT_EQ(set.results.size(), 2u);
    // Pad less the hole (0.2 x 0.2 and two half rounds), the rest of the
    // spoke across (0.05 x 0.3), and the spokes along with their round
    // ends less what lies in the hole.
    const double hole = 0.04 + M_PI * 0.01;
    const double in_hole = 0.01 + 2 * (0.025 * std::sqrt(0.01 - 0.025 * 0.025) + 0.01 * std::asin(0.25));
    const double along = 3.0 * 0.05 + M_PI * 0.025 * 0.025 - in_hole;
    EXPECT_NEAR(Area(set.results[0]) + Area(set.results[1]), 2.0 - hole - 0.015 - along, 2e-3);
    EXPECT_TRUE(context.piece_size.ready);
}

TEST(PinBridgeOperations, LargestPieceAmongTheFirstTen) {
    std::vector<TmpEditEntry> pieces;
    for (int i = 0; i < 10; ++i) pieces.push_back(rect_at(i, 0, 0.1, 0.2 + 0.01 * (i == 4)));
    pieces.push_back(rect_at(20, 0, 5, 5));  // the eleventh is not looked at
    const bridge_piece_size s = LargestBridgePiece(pieces);
    EXPECT_TRUE(s.ready);
    EXPECT_NEAR(s.long_side, 0.21, 1e-12);
    EXPECT_NEAR(s.short_side, 0.1, 1e-12);
    const bridge_piece_size none = LargestBridgePiece({});
    EXPECT_TRUE(none.ready);
    EXPECT_EQ(none.long_side * none.short_side, 0.0);
}
