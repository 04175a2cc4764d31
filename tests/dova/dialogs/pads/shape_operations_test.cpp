// The selection shape operations of the pad page: growing, resizing by
// area, length or value, and setting the size. Rounds, rectangles and
// tracks need no boardcore; polygons and curves are offset by the built
// boardcore.so, bound from the program folder as the program binds it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bound_boardcore.h"
#include "dialogs/pads/shape_operations.h"

namespace {

// No boardcore at all: kinds 1 to 3 must not need it.
const BoardcoreExportTable no_core{};

// A round keeps its centre in x1, y1 and its diameter in size. The tag 7 is the same in all these
// builders, so expect_one can check that it reaches the result.
TmpEditEntry round_at(double x, double y, double d) {
    TmpEditEntry e{};
    e.kind = host_kind_round, e.x1 = x, e.y1 = y, e.size = d, e.tag = 7;
    return e;
}
TmpEditEntry rect(double x1, double y1, double x2, double y2) {
    TmpEditEntry e{};
    e.kind = host_kind_rect, e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2, e.tag = 7;
    return e;
}
TmpEditEntry track(double x1, double y1, double x2, double y2, double w) {
    // x1, y1 and x2, y2 are the ends of the centre line here, not corners. The round ends add half
    // the width at each end, so a track from 0 to 1 with width 0.2 is 1.2 long overall.
    TmpEditEntry e = rect(x1, y1, x2, y2);
    e.kind = host_kind_track, e.size = w;
    return e;
}
TmpEditEntry polygon(std::vector<geo_point>& points) {
    TmpEditEntry e{};
    // The entry only borrows the vector's buffer, hence the non-const reference: the vector must
    // outlive the entry and must not grow while the entry is in use.
    e.kind = host_kind_polygon, e.points = points.data(), e.count = static_cast<int32_t>(points.size()), e.tag = 7;
    return e;
}

std::vector<geo_point> regular_polygon(int n, double radius, geo_point c = {}) {
    std::vector<geo_point> v;
    for (int i = 0; i < n; ++i) {
        // The vertices run counter-clockwise from angle 0 on a circle of the given radius, so for
        // an even n the bounding box is centred on c.
        const double a = 2 * M_PI * i / n;
        v.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
    }
    return v;
}

// Shoelace area, written apart from the program's own.
double shoelace(const std::vector<geo_point>& v) {
    double s = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // The modulo closes the outline by pairing the last vertex with the first. The sum is
        // signed by the direction of travel, which the fabs below removes.
        const geo_point a = v[i], b = v[(i + 1) % v.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return std::fabs(s) / 2;
}

struct box {
    double w, h, cx, cy;
};
box box_of(const TmpEditEntry& e) {
    // GetBounds is taken to give x1 <= x2 and y1 <= y2 even for a rectangle stored with swapped
    // corners; the width and height here would turn negative otherwise.
    const geo_rect b = GetBounds(e);
    return {b.x2 - b.x1, b.y2 - b.y1, (b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2};
}

// One source in a set, the request applied.
struct one {
    std::vector<geo_point> points;
    TmpEditObjSet set;
    explicit one(const TmpEditEntry& e) { set.Load(&e, 1); }
    // A span owns nothing, so read the result while this object lives and before the same set is
    // given its next request.
    std::span<const TmpEditEntry> apply(const BoardcoreExportTable& core, const shape_request& r) {
        ApplyShapeOperation(set, core, r);
        return set.Working();
    }
};

// The fields are the orientation flag, the operation, two mode codes and up to four amounts.
// Growing uses only the first amount.
shape_request grow(double d) { return {0, shape_op_grow, 0, 0, d}; }
// The flag a is 0 to work along the page axes and 1 to work in the object's own frame. Amounts
// that are left out are 0, so their sides do not move.
shape_request resize(int32_t a, int32_t n, int32_t m, double n1, double n2 = 0, double n3 = 0, double n4 = 0) {
    return {a, shape_op_resize, n, m, n1, n2, n3, n4};
}

// ASSERT_EQ can be used only in a function that returns void. It comes first because the reads of
// w[0] need an entry to be there.
void expect_one(std::span<const TmpEditEntry> w, int32_t kind) {
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].kind, kind);
    EXPECT_EQ(w[0].tag, 7) << "the source's tag goes with its result";
}

TEST(ShapeOperations, GrowChangesWidthAndHeightAboutTheSameCentre) {
    struct row {
        const char* name;
        TmpEditEntry source;
        double d;
        bool dropped;
        double w, h;
    };
    // The amount is added once to the full width and height, not once per side: 2 x 1 grown by 0.2
    // is 2.2 x 1.2. The track's box is 1.2 x 0.2, so 0.1 makes it 1.3 x 0.3. A round of 1.0 shrunk
    // by 0.99995 would keep a diameter of 0.00005, too small to stay.
    const row rows[] = {
        {"round 1.0 by -0.5", round_at(1, 1, 1.0), -0.5, false, 0.5, 0.5},
        {"round 1.0 by -0.99995 vanishes", round_at(1, 1, 1.0), -0.99995, true, 0, 0},
        {"rectangle 2 x 1 by 0.2", rect(0, 0, 2, 1), 0.2, false, 2.2, 1.2},
        {"rectangle stored the other way round", rect(2, 1, 0, 0), 0.2, false, 2.2, 1.2},
        {"rectangle with one corner pair swapped", rect(2, 0, 0, 1), 0.2, false, 2.2, 1.2},
        {"rectangle shrunk by 0.5", rect(2, 1, 0, 0), -0.5, false, 1.5, 0.5},
        {"track grows in width and length", track(0, 0, 1, 0, 0.2), 0.1, false, 1.3, 0.3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        one s(r.source);
        // The empty export table is passed on purpose: a call through any of its entries would be
        // a call through a null pointer, so these kinds must be worked out without it.
        const auto w = s.apply(no_core, grow(r.d));
        if (r.dropped) {
            EXPECT_TRUE(w.empty());
            // A result with no entries is also marked as none, so the set does not fall back to
            // showing its sources.
            EXPECT_EQ(s.set.working, working_list::none);
            continue;
        }
        expect_one(w, r.source.kind);
        // The expected centre comes from the source's own box, which also covers the rectangles
        // whose corners are stored swapped.
        const box b = box_of(w[0]), before = box_of(r.source);
        EXPECT_NEAR(b.w, r.w, 1e-12);
        EXPECT_NEAR(b.h, r.h, 1e-12);
        EXPECT_NEAR(b.cx, before.cx, 1e-12);
        EXPECT_NEAR(b.cy, before.cy, 1e-12);
    }
}

TEST(ShapeOperations, EveryRequestStartsFromTheSourcesAndUnknownCodesGiveNothing) {
    one s(rect(0, 0, 2, 1));
    s.apply(no_core, grow(0.2));
    // Had the second request started from the first result, the width would be 2.4.
    const auto w = s.apply(no_core, grow(0.2));
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NEAR(box_of(w[0]).w, 2.2, 1e-12) << "grown twice by 0.2 is still 0.2 over the source";
    for (int32_t op : {0, 4, 7, 999}) {
        SCOPED_TRACE(op);
        // The set still holds the grown rectangle when the first unknown code arrives, so this
        // also shows that an unknown code clears an earlier result.
        EXPECT_TRUE(s.apply(no_core, {0, op, 1, 1, 0.2, 0.2, 0.2, 0.2}).empty());
        EXPECT_EQ(s.set.working, working_list::none);
    }
    TmpEditEntry list{};
    list.kind = host_kind_point_list;
    one other(list);
    EXPECT_TRUE(other.apply(no_core, grow(0.2)).empty()) << "kinds other than 1 to 5 are dropped";
    EXPECT_TRUE(other.apply(no_core, resize(0, resize_value, resize_all_directions, 0.1)).empty());
}

TEST(ShapeOperations, SetSizeFollowsTheObjectsOwnLongSide) {
    // A 1 x 2 rectangle (taller than wide) asked for 3 x 1 turns its frame
    // first: it ends 1 wide and 3 high.
    one tall(rect(0, 0, 1, 2));
    // The larger value, 3, goes to the longer side, which is the height here, and 1 goes to the
    // width. The centre (0.5, 1) stays, and the result is a polygon even though its sides are
    // still parallel to the axes.
    auto w = tall.apply(no_core, {1, shape_op_set_size, 0, 0, 3, 1});
    expect_one(w, host_kind_polygon);
    box b = box_of(w[0]);
    EXPECT_NEAR(b.w, 1.0, 1e-9);
    EXPECT_NEAR(b.h, 3.0, 1e-9);
    EXPECT_NEAR(b.cx, 0.5, 1e-9);
    EXPECT_NEAR(b.cy, 1.0, 1e-9);

    one pad(round_at(0, 0, 1));
    // The second value, 0.2, has no effect on a round.
    w = pad.apply(no_core, {1, shape_op_set_size, 0, 0, 0.6, 0.2});
    expect_one(w, host_kind_round);
    EXPECT_DOUBLE_EQ(w[0].size, 0.6) << "a round takes the width as its diameter";

    // A track along y, 0.2 wide and 1.2 long overall, set to 2 x 0.4.
    one line(track(0, 0, 0, 1, 0.2));
    w = line.apply(no_core, {1, shape_op_set_size, 0, 0, 2.0, 0.4});
    expect_one(w, host_kind_track);
    EXPECT_NEAR(w[0].size, 0.4, 1e-9);
    // The length asked for is the overall one. The two round ends take 0.4 of the 2.0, which
    // leaves 1.6 between the ends of the centre line.
    EXPECT_NEAR(std::hypot(w[0].x2 - w[0].x1, w[0].y2 - w[0].y1), 1.6, 1e-9);
    EXPECT_NEAR(std::fabs(w[0].x2 - w[0].x1), 0.0, 1e-9) << "it stays along y";
}

TEST(ShapeOperations, SideAmountsByModeAndDirection) {
    // A 2 x 1 rectangle centred at the origin; the four side positions
    // after the move (+x, -x, +y, -y edges).
    struct row {
        const char* name;
        int32_t n, m;
        double n1, n2, n3, n4;
        double right, left, top, bottom;
    };
    // Percentages are taken of the full side and applied to each edge: 10 % of the width 2 moves
    // the right edge by 0.2, from 1 to 1.2, and 10 % of the height 1 moves the top from 0.5 to
    // 0.6. With a separate amount for each side the order is +x, -x, +y, -y, so 20 % moves the
    // left edge by 0.4 to -1.4. For width and height, the first amount serves both x edges and the
    // second both y edges. Values are used as plain lengths.
    const row rows[] = {
        {"length % all directions", 2, 1, 10, 0, 0, 0, 1.2, -1.2, 0.6, -0.6},
        {"length % width and height", 2, 2, 10, 20, 0, 0, 1.2, -1.2, 0.7, -0.7},
        {"length % each side", 2, 3, 10, 20, 30, 40, 1.2, -1.4, 0.8, -0.9},
        {"value all directions", 3, 1, 0.1, 0, 0, 0, 1.1, -1.1, 0.6, -0.6},
        {"value width and height", 3, 2, 0.1, 0.2, 0, 0, 1.1, -1.1, 0.7, -0.7},
        {"value each side", 3, 3, 0.1, 0.2, 0.3, 0.4, 1.1, -1.2, 0.8, -0.9},
        {"any other pair: each side", 7, 9, 0.1, 0.2, 0.3, 0.4, 1.1, -1.2, 0.8, -0.9},
        {"shrinking values", 3, 3, -0.5, 0, 0, -0.25, 0.5, -1.0, 0.5, -0.25},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        one s(rect(-1, -0.5, 1, 0.5));
        const auto w = s.apply(no_core, resize(0, r.n, r.m, r.n1, r.n2, r.n3, r.n4));
        // Edges may move by different amounts, so the rectangle comes back as a polygon, also when
        // all amounts are equal.
        expect_one(w, host_kind_polygon);
        const geo_rect b = GetBounds(w[0]);
        EXPECT_NEAR(b.x2, r.right, 1e-12);
        EXPECT_NEAR(b.x1, r.left, 1e-12);
        EXPECT_NEAR(b.y2, r.top, 1e-12);
        EXPECT_NEAR(b.y1, r.bottom, 1e-12);
    }
}

TEST(ShapeOperations, OneSideMovesAndAVertexOnTheAxisTakesHalf) {
    // The "^" arrow: n 3, m 3, num3 0.1 only. A diamond has vertices on
    // both axes of its frame: the top moves 0.1, the side vertices 0.05,
    // the bottom stays.
    std::vector<geo_point> diamond{{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    one s(polygon(diamond));
    const auto w = s.apply(no_core, resize(0, resize_value, resize_each_side, 0, 0, 0.1, 0));
    expect_one(w, host_kind_polygon);
    // The vertex count is asserted before the loop reads four points. The order of the vertices
    // must be kept too, as they are compared one by one.
    ASSERT_EQ(w[0].count, 4);
    const geo_point expected[] = {{1, 0.05}, {0, 1.1}, {-1, 0.05}, {0, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(w[0].points[i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(w[0].points[i].y, expected[i].y, 1e-12) << i;
    }

    // Oriented, a rectangle turned by 30 degrees is stretched along its own
    // long side: its long side grows by 0.2, its short side stays.
    std::vector<geo_point> turned{{-1, -0.25}, {1, -0.25}, {1, 0.25}, {-1, 0.25}};
    const double c = std::cos(M_PI / 6), sn = std::sin(M_PI / 6);
    // The whole point is assigned at once so that both new coordinates are computed from the old x
    // and y.
    for (geo_point& p : turned) p = {p.x * c - p.y * sn, p.x * sn + p.y * c};
    one t(polygon(turned));
    const auto r = t.apply(no_core, resize(1, resize_value, resize_each_side, 0.2, 0, 0, 0));
    expect_one(r, host_kind_polygon);
    const geo_point* v = r[0].points;
    // Edge lengths are measured because the box of a turned rectangle mixes both sides. The edge
    // from v[0] to v[1] is the long one: only one end moves, by 0.2, so 2 becomes 2.2.
    EXPECT_NEAR(std::hypot(v[1].x - v[0].x, v[1].y - v[0].y), 2.2, 1e-9);
    EXPECT_NEAR(std::hypot(v[2].x - v[1].x, v[2].y - v[1].y), 0.5, 1e-9);
}

TEST(ShapeOperations, AreaModeOnRoundsRectanglesAndTracks) {
    struct row {
        const char* name;
        TmpEditEntry source;
        double percent;
        bool nothing;
        double w, h;  // box of the result
    };
    // The percentage is the change, so the target is percent + 100, and lengths scale by the
    // square root of the ratio: +21 % gives sqrt(1.21) = 1.1, -75 % gives sqrt(0.25) = 0.5 and
    // +300 % gives sqrt(4) = 2. A change of 0.5 % and a target of 0.5 % both fall under one
    // percent and give nothing, as does a target that is not finite. The track of length 0 is a
    // plain disc.
    const row rows[] = {
        {"round +21 %", round_at(0, 0, 1), 21, false, 1.1, 1.1},
        {"round +0.5 % is below one percent", round_at(0, 0, 1), 0.5, true, 0, 0},
        {"round -99.5 % leaves under one percent", round_at(0, 0, 1), -99.5, true, 0, 0},
        {"round -75 %", round_at(0, 0, 1), -75, false, 0.5, 0.5},
        {"square +44 %", rect(0, 0, 1, 1), 44, false, 1.2, 1.2},
        {"square stored the other way round +44 %", rect(1, 1, 0, 0), 44, false, 1.2, 1.2},
        {"track of length 0 and width 1 at 400 %", track(0, 0, 0, 0, 1), 300, false, 2, 2},
        {"target not a number", round_at(0, 0, 1), std::numeric_limits<double>::quiet_NaN(), true, 0, 0},
        {"target infinite", rect(0, 0, 1, 1), std::numeric_limits<double>::infinity(), true, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        one s(r.source);
        const auto w = s.apply(no_core, resize(1, resize_area_percent, resize_all_directions, r.percent));
        if (r.nothing) {
            EXPECT_TRUE(w.empty());
            continue;
        }
        expect_one(w, r.source.kind);
        const box b = box_of(w[0]);
        EXPECT_NEAR(b.w, r.w, 1e-9);
        EXPECT_NEAR(b.h, r.h, 1e-9);
        // Checks the area itself beside the box, as the ratio of result to source.
        EXPECT_NEAR(Area(w[0]) / Area(r.source), (r.percent + 100) / 100, 1e-9);
    }
}

TEST(ShapeOperations, AreaOfEachKindAndOfTheWorkingEntries) {
    std::vector<geo_point> square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    // Two half circles of diameter 2 that together close a full circle, so the exact area is pi.
    // Chords of 5 degrees make a 72-sided polygon of area 36 sin 5° = 3.1376, about 0.004 short,
    // hence the tolerance of 0.01.
    const arc_vertex disc[] = {{0, 0, 0, 2, 0, 180}, {0, 0, 0, 2, 180, 360}};
    TmpEditEntry curve{};
    // The entry's pointer is not const, so the cast is needed. The array itself is const, so
    // nothing may write through it.
    curve.kind = host_kind_curve, curve.arcs = const_cast<arc_vertex*>(disc), curve.count = 2;
    struct row {
        const char* name;
        TmpEditEntry e;
        double area, tolerance;
    };
    // The track runs from (0, 0) to (3, 4), so its centre line is 5 long: 5 x 1 for the straight
    // part plus pi / 4 for the two round ends of width 1.
    const row rows[] = {
        {"round", round_at(5, 5, 2), M_PI, 1e-12},
        {"rectangle either way round", rect(3, 1, 0, 0), 3, 1e-12},
        {"track", track(0, 0, 3, 4, 1), M_PI / 4 + 5, 1e-12},
        {"polygon", polygon(square), 4, 1e-12},
        {"curve on the 5-degree grid", curve, M_PI, 0.01},
        {"arc kind has none", [] { TmpEditEntry a{}; a.kind = host_kind_arc; a.x2 = 1; return a; }(), 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(Area(r.e), r.area, r.tolerance);
    }
    TmpEditEntry two[] = {round_at(0, 0, 2), rect(0, 0, 1, 3)};
    TmpEditObjSet set;
    set.Load(two, 2);
    // The working area is the plain sum over the entries: pi for the round of diameter 2 and 3 for
    // the 1 x 3 rectangle.
    EXPECT_NEAR(WorkingArea(set), M_PI + 3, 1e-12);
    // An unknown operation leaves no working entries, so the sum is exactly 0 and needs no
    // tolerance.
    ApplyShapeOperation(set, no_core, {0, 999});
    EXPECT_EQ(WorkingArea(set), 0.0);
}

// --- Two pads ---

shape_request two_pads(int32_t n, int32_t m, double gap, double outer = 0, double side = 0) {
    // For two pads the first three amounts are the gap wanted, the change of the outer sides and
    // the change of the lateral sides. The orientation flag stays 0, yet the work follows the line
    // joining the pads.
    return {0, shape_op_two_pads, n, m, gap, outer, side};
}

struct bounds {
    double x1, y1, x2, y2;
};

void expect_bounds(const TmpEditEntry& e, const bounds& want) {
    const geo_rect b = GetBounds(e);
    EXPECT_NEAR(b.x1, want.x1, 1e-9);
    EXPECT_NEAR(b.y1, want.y1, 1e-9);
    EXPECT_NEAR(b.x2, want.x2, 1e-9);
    EXPECT_NEAR(b.y2, want.y2, 1e-9);
}

// Two 1 x 2 chip pads, 1 wide along the line joining them, 3 apart centre
// to centre: the gap between them is 2.
TEST(ShapeOperations, TwoPadGapThenOuterAndSideEdges) {
    struct row {
        const char* name;
        shape_request request;
        bounds a, b;
    };
    // Each pad takes half the difference between the old and the new gap: (2 - 1) / 2 = 0.5.
    // Moving shifts the whole pad, from -0.5..0.5 to 0..1, while stretching moves only the facing
    // edge and leaves -0.5..1. A gap of 3 gives -0.5, so the pads go apart. The outer amount then
    // pushes the far edge to -0.6. The lateral amount takes the height from -1..1 to -1.05..1.05,
    // but in the three-sides mode it is ignored and the outer 0.1 gives -1.1..1.1.
    const row rows[] = {
        {"move: each pad 0.5 towards the other", two_pads(two_pad_move, two_pad_one_side, 1), {0, -1, 1, 1},
         {2, -1, 3, 1}},
        {"stretch: only the facing sides, 0.5 each", two_pads(two_pad_stretch, two_pad_one_side, 1),
         {-0.5, -1, 1, 1}, {2, -1, 3.5, 1}},
        {"a wider gap moves them apart", two_pads(two_pad_move, two_pad_one_side, 3), {-1, -1, 0, 1},
         {3, -1, 4, 1}},
        {"one side: outer 0.1, laterals 0.05", two_pads(two_pad_stretch, two_pad_one_side, 1, 0.1, 0.05),
         {-0.6, -1.05, 1, 1.05}, {2, -1.05, 3.6, 1.05}},
        {"three sides: the laterals take the outer amount",
         two_pads(two_pad_stretch, two_pad_three_sides, 1, 0.1, 0.05), {-0.6, -1.1, 1, 1.1}, {2, -1.1, 3.6, 1.1}},
        {"move, then the outer sides", two_pads(two_pad_move, two_pad_one_side, 1, 0.1), {-0.1, -1, 1, 1},
         {2, -1, 3.1, 1}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        TmpEditEntry pads[] = {rect(-0.5, -1, 0.5, 1), rect(2.5, -1, 3.5, 1)};
        TmpEditObjSet set;
        set.Load(pads, 2);
        ApplyShapeOperation(set, no_core, r.request);
        const auto w = set.Working();
        ASSERT_EQ(w.size(), 2u);
        // The results keep the order of the sources, so w[0] is still the left pad.
        expect_bounds(w[0], r.a);
        expect_bounds(w[1], r.b);
        EXPECT_EQ(w[0].tag, 7);
        EXPECT_NEAR(w[0].angle, 0.0, 1e-12) << "the turn there and back cancels";
    }
}

TEST(ShapeOperations, TwoPadsTurnedMoveAlongTheirOwnAxis) {
    // The same pair turned by 30 degrees: the polygons move along the line
    // joining them and keep their shape; the sources stay.
    const double t = 30 * M_PI / 180;
    auto turned = [t](double x, double y) {
        return geo_point{x * std::cos(t) - y * std::sin(t), x * std::sin(t) + y * std::cos(t)};
    };
    std::vector<geo_point> a{turned(-0.5, -1), turned(0.5, -1), turned(0.5, 1), turned(-0.5, 1)};
    std::vector<geo_point> b{turned(2.5, -1), turned(3.5, -1), turned(3.5, 1), turned(2.5, 1)};
    TmpEditEntry pads[] = {polygon(a), polygon(b)};
    TmpEditObjSet set;
    set.Load(pads, 2);
    ApplyShapeOperation(set, no_core, two_pads(two_pad_move, two_pad_one_side, 1));
    const auto w = set.Working();
    ASSERT_EQ(w.size(), 2u);
    for (int i = 0; i < 4; ++i) {
        const double y = i < 2 ? -1 : 1;
        // The vertices start at the lower left and run counter-clockwise, so indices 1 and 2 lie
        // on the right edge. Each pad moves 0.5 along the turned axis: the left one from -0.5..0.5
        // to 0..1, the right one from 2.5..3.5 to 2..3. Turning the expected corners by the same
        // angle makes them comparable.
        const bool right = i == 1 || i == 2;
        const geo_point wa = turned(right ? 1.0 : 0.0, y), wb = turned(right ? 3.0 : 2.0, y);
        EXPECT_NEAR(w[0].points[i].x, wa.x, 1e-9);
        EXPECT_NEAR(w[0].points[i].y, wa.y, 1e-9);
        EXPECT_NEAR(w[1].points[i].x, wb.x, 1e-9);
        EXPECT_NEAR(w[1].points[i].y, wb.y, 1e-9);
    }
    // The moved polygon must have its own points. If it shared them with the source, the next
    // request would start from an already moved shape.
    EXPECT_NE(w[0].points, set.sources[0].points);
    EXPECT_NEAR(set.sources[0].points[0].x, a[0].x, 1e-15);
}

TEST(ShapeOperations, TwoPadRoundsAndRequestsThatGiveNothing) {
    TmpEditEntry rounds[] = {round_at(0, 0, 1), round_at(3, 0, 1)};
    TmpEditObjSet set;
    set.Load(rounds, 2);
    // The gap is 3 - 0.5 - 0.5 = 2 and 1 is asked for, so the half difference is 0.5 and the
    // diameter goes from 1 to 1.5. A round cannot move one side alone, so its centre stays where
    // it is.
    ApplyShapeOperation(set, no_core, two_pads(two_pad_stretch, two_pad_one_side, 1));
    auto w = set.Working();
    ASSERT_EQ(w.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(w[i].size, 1.5, 1e-12) << "the diameter changes by the half difference";
        EXPECT_DOUBLE_EQ(w[i].x1, rounds[i].x1);
        EXPECT_DOUBLE_EQ(w[i].y1, rounds[i].y1);
    }

    // The operation needs exactly two sources, so three pads give nothing, and neither does the
    // single pad loaded from the same array further down.
    TmpEditEntry three[] = {rect(-0.5, -1, 0.5, 1), rect(2.5, -1, 3.5, 1), rect(5.5, -1, 6.5, 1)};
    set.Load(three, 3);
    ApplyShapeOperation(set, no_core, two_pads(two_pad_move, two_pad_one_side, 1));
    EXPECT_TRUE(set.Working().empty());
    EXPECT_EQ(set.working, working_list::none);
    set.Load(three, 1);
    ApplyShapeOperation(set, no_core, two_pads(two_pad_move, two_pad_one_side, 1));
    EXPECT_TRUE(set.Working().empty());
    // With both centres at the origin there is no line joining them and so no direction to work
    // along.
    TmpEditEntry stacked[] = {rect(-0.5, -1, 0.5, 1), rect(-0.5, -1, 0.5, 1)};
    set.Load(stacked, 2);
    ApplyShapeOperation(set, no_core, two_pads(two_pad_move, two_pad_one_side, 1));
    EXPECT_TRUE(set.Working().empty()) << "pads on one centre face no side";
}

TEST(ShapeOperations, RotateAboutOriginAndMoveAlong) {
    // The first node is an arc centred at (1, 0) that runs from 10 to 100 degrees; the second has
    // diameter 0 and is a plain point at (0, 1). The entry points at this vector, so the turn is
    // made in place and can be read back from nodes.
    std::vector<arc_vertex> nodes{{0, 1, 0, 0.5, 10, 100}, {0, 0, 1, 0, 0, 0}};
    TmpEditEntry curve{};
    curve.kind = host_kind_curve, curve.arcs = nodes.data(), curve.count = 2;
    RotateAboutOrigin(curve, 90);
    EXPECT_NEAR(nodes[0].x, 0, 1e-12);
    EXPECT_NEAR(nodes[0].y, 1, 1e-12);
    // An arc needs its angles turned as well as its centre: 10 + 90 = 100 and 100 + 90 = 190.
    EXPECT_EQ(nodes[0].start_angle, 100);
    EXPECT_EQ(nodes[0].end_angle, 190);
    EXPECT_NEAR(nodes[1].x, -1, 1e-12);
    EXPECT_EQ(curve.angle, 90);

    TmpEditEntry other{};
    other.kind = 9, other.x1 = 1;
    RotateAboutOrigin(other, 45);
    EXPECT_EQ(other.x1, 1);
    EXPECT_EQ(other.angle, 0) << "unknown kinds are left whole";

    TmpEditObjSet owner;
    std::vector<TmpEditEntry> out;
    // Moves by 2 in the direction of 90 degrees, so y goes from 0 to 2 while x, the track's own
    // direction and its angle stay as they were. The result is appended to out and the track
    // passed in is a temporary.
    MoveEditObjAlong(owner, track(0, 0, 1, 0, 0.2), 2, 90, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].x1, 0, 1e-12);
    EXPECT_NEAR(out[0].y1, 2, 1e-12);
    EXPECT_NEAR(out[0].x2, 1, 1e-12);
    EXPECT_NEAR(out[0].y2, 2, 1e-12);
    EXPECT_NEAR(out[0].angle, 0, 1e-12);
}

// --- Through the built boardcore ---

TEST(ShapeOperationsRealBoardcore, PolygonsAndCurvesGrowThroughTheOffset) {
    const BoardcoreExportTable& core = real_core();
    // Checked first because everything below calls through this pointer to offset the outlines.
    ASSERT_NE(core._get_pol_zom, nullptr);
    std::vector<geo_point> square{{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    one s(polygon(square));
    auto w = s.apply(core, grow(0.2));
    expect_one(w, host_kind_polygon);
    box b = box_of(w[0]);
    EXPECT_NEAR(b.w, 2.2, 1e-5);
    EXPECT_NEAR(b.h, 1.2, 1e-5);
    EXPECT_NEAR(b.cx, 1.0, 1e-5);
    // The result's arrays are the set's own: boardcore's next answer
    // overwrites its buffer, not the working entry.
    const geo_point first = w[0].points[0];
    std::vector<geo_point> other = regular_polygon(8, 3);
    one unrelated(polygon(other));
    unrelated.apply(core, grow(0.5));
    EXPECT_EQ(s.set.Working()[0].points[0].x, first.x);
    EXPECT_EQ(s.set.Working()[0].points[0].y, first.y);
    EXPECT_NE(static_cast<const void*>(w[0].points), static_cast<const void*>(square.data()));

    // The amount comes off the full height, 1 - 1.0 = 0, so no outline is left.
    EXPECT_TRUE(s.apply(core, grow(-1.0)).empty()) << "shrunk past its short side";

    const arc_vertex disc[] = {{0, 0, 0, 1, 0, 180}, {0, 0, 0, 1, 180, 360}};
    TmpEditEntry curve{};
    curve.kind = host_kind_curve, curve.arcs = const_cast<arc_vertex*>(disc), curve.count = 2, curve.tag = 7;
    one c(curve);
    w = c.apply(core, grow(0.2));
    ASSERT_EQ(w.size(), 1u);
    // Either kind is accepted, since only the size is fixed here: a disc of diameter 1 grown by
    // 0.2 must be 1.2 across. The tolerance of 2e-3 leaves room for arcs turned into chords.
    EXPECT_TRUE(w[0].kind == host_kind_curve || w[0].kind == host_kind_polygon);
    b = box_of(w[0]);
    EXPECT_NEAR(b.w, 1.2, 2e-3);
    EXPECT_NEAR(b.h, 1.2, 2e-3);
}

TEST(ShapeOperationsRealBoardcore, AreaSearchOnPolygonsHitsTheTarget) {
    const BoardcoreExportTable& core = real_core();
    struct row {
        const char* name;
        int sides;
        double percent;
        bool nothing;
    };
    // The table holds the change, while the names give the target: 50 means 150 % and -40 means 60
    // %. The last row asks for 100 + 310 = 410 % and is over the limit for the search.
    const row rows[] = {
        {"64-gon at 150 %", 64, 50, false},
        {"64-gon at 60 %", 64, -40, false},
        {"64-gon at 300 %", 64, 200, false},
        {"hexagon at 120 %", 6, 20, false},
        {"64-gon over 400 % is dropped", 64, 310, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Centred at (3, 2) and not at the origin, so that scaling about the wrong point would
        // show in the centre checks below.
        std::vector<geo_point> v = regular_polygon(r.sides, 0.5, {3, 2});
        one s(polygon(v));
        const auto w = s.apply(core, resize(1, resize_area_percent, resize_all_directions, r.percent));
        if (r.nothing) {
            EXPECT_TRUE(w.empty());
            continue;
        }
        expect_one(w, host_kind_polygon);
        const std::vector<geo_point> got(w[0].points, w[0].points + w[0].count);
        // The ratio is in percent, the unit of the search's own tolerance. The match is only as
        // close as that, because the offset is searched for and not computed in closed form. The
        // area is measured with shoelace, so an error in the program's own area function cannot
        // hide.
        EXPECT_NEAR(shoelace(got) / shoelace(v) * 100, r.percent + 100, area_search_tolerance);
        const box b = box_of(w[0]);
        EXPECT_NEAR(b.cx, 3, 1e-4);
        EXPECT_NEAR(b.cy, 2, 1e-4);
    }
}

TEST(ShapeOperationsRealBoardcore, RoundCornersGivesQuarterArcsOfTheCornerSize) {
    const BoardcoreExportTable& core = real_core();
    TmpEditEntry sources[] = {rect(0, 0, 1, 1), round_at(5, 5, 1), track(0, 3, 2, 3, 0.5)};
    TmpEditObjSet set;
    set.Load(sources, 3);
    // The corner size lives in the set and not in the request, so it must be set before the
    // operation is applied. It is the radius of the corner, which is why the arcs below have a
    // diameter of 0.4.
    set.cornerSize = 0.2;
    ApplyShapeOperation(set, core, {0, shape_op_round_corners});
    const auto w = set.Working();
    ASSERT_EQ(w.size(), 3u);
    // The kind is asserted before the loop, because arcs is meaningful only for a curve.
    ASSERT_EQ(w[0].kind, host_kind_curve);
    EXPECT_EQ(w[0].tag, 7);
    // The exact area of the outline: the polygon through the arcs' ends
    // and plain nodes, plus the circular segment of every (convex) arc.
    int arcs = 0;
    std::vector<geo_point> ends;
    double segments = 0;
    for (int32_t i = 0; i < w[0].count; ++i) {
        const arc_vertex& n = w[0].arcs[i];
        // A node with no diameter is a plain corner of the outline and adds itself; an arc adds
        // its two end points in the order they are travelled.
        if (n.diameter < 1e-9) {
            ends.push_back({n.x, n.y});
            continue;
        }
        ++arcs;
        EXPECT_NEAR(n.diameter, 0.4, 1e-6);
        const double span = std::fabs(n.end_angle - n.start_angle);
        EXPECT_NEAR(span, 90, 1e-4);
        // The centres sit at 0.2 or 0.8 on each axis, which is 0.3 from the middle of the unit
        // square either way, so one check covers all four corners.
        EXPECT_NEAR(std::fabs(n.x - 0.5), 0.3, 1e-6) << "centres 0.2 inside both edges";
        EXPECT_NEAR(std::fabs(n.y - 0.5), 0.3, 1e-6);
        const double r = n.diameter / 2, s0 = n.start_angle * M_PI / 180, s1 = n.end_angle * M_PI / 180;
        ends.push_back({n.x + r * std::cos(s0), n.y + r * std::sin(s0)});
        ends.push_back({n.x + r * std::cos(s1), n.y + r * std::sin(s1)});
        // The area between an arc and its chord is r² / 2 times (angle - sin angle). For r = 0.2
        // and 90 degrees that is 0.02 x 0.5708 = 0.0114.
        segments += r * r / 2 * (span * M_PI / 180 - std::sin(span * M_PI / 180));
    }
    EXPECT_EQ(arcs, 4);
    // Each rounded corner loses a 0.2 square less a quarter disc, together (4 - pi) x 0.04 =
    // 0.0343, so 0.9657 is left. The other way round, the chords leave 1 - 4 x 0.02 = 0.92 and the
    // four segments give back 0.0457.
    EXPECT_NEAR(shoelace(ends) + segments, 1 - (4 - M_PI) * 0.04, 1e-4);
    // The working area flattens the arcs into chords, a little less.
    EXPECT_NEAR(Area(w[0]), 1 - (4 - M_PI) * 0.04, 5e-4);
    EXPECT_EQ(w[1].kind, host_kind_round) << "rounds and tracks come back as they are";
    EXPECT_DOUBLE_EQ(w[1].size, 1);
    EXPECT_EQ(w[2].kind, host_kind_track);
}

}  // namespace
