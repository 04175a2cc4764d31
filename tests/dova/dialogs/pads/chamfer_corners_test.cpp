// The chamfer page's corner walk: corners cut or rounded, numbered over
// all sources in order, and the outlines an apply writes back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dialogs/pads/chamfer_corners.h"
#include "dynlib/dynlib.h"
#include "tools/stroke_text_writer.h"

namespace {

TmpEditEntry rect(double x1, double y1, double x2, double y2, int32_t tag) {
    TmpEditEntry e{};
    e.kind = host_kind_rect, e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2, e.tag = tag;
    return e;
}

// Every corner counts as checked. The line and font members stay unset, so such a walk builds
// outlines and draws nothing unless a test adds them.
corner_walk all_checked(bool straight) {
    corner_walk w;
    w.checked = [](int32_t) { return true; };
    w.straight = straight;
    return w;
}

// The exact area of a closed outline of plain nodes and convex arcs.
double outline_area(const std::vector<arc_vertex>& nodes) {
    // Corner points of the polygon: a plain node gives one, an arc its start and its end, so the
    // polygon follows the chords. What lies between chord and arc is summed apart in segments.
    std::vector<geo_point> ends;
    double segments = 0;
    for (const arc_vertex& n : nodes) {
        if (n.diameter == 0) {
            ends.push_back({n.x, n.y});
            continue;
        }
        const double r = n.diameter / 2, s = n.start_angle * M_PI / 180, e = n.end_angle * M_PI / 180;
        ends.push_back({n.x + r * std::cos(s), n.y + r * std::sin(s)});
        ends.push_back({n.x + r * std::cos(e), n.y + r * std::sin(e)});
        // Area between chord and arc, r² / 2 * (angle - sin(angle)) in radians. A quarter arc of
        // radius 0.2 adds 0.02 * (1.5708 - 1) = 0.0114.
        segments += r * r / 2 * (std::fabs(e - s) - std::sin(std::fabs(e - s)));
    }
    double twice = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const geo_point a = ends[i], b = ends[(i + 1) % ends.size()];
        // Shoelace sum with the last point joined to the first; it is twice the area, with a sign
        // for the direction that fabs removes.
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2 + segments;
}

struct one_set {
    TmpEditObjSet set;
    one_set(std::vector<TmpEditEntry> sources, double size) {
        set.Load(sources.data(), static_cast<int32_t>(sources.size()));
        // With the preview off BuildChamferedEntries returns no entries, so each test needs it on
        // from the start.
        set.cornerPreview = true;
        set.cornerSize = size;
    }
};

TEST(ChamferCorners, StraightCutsOfTheUnitSquareInCornerOrder) {
    struct row {
        const char* name;
        double size;
        std::vector<geo_point> nodes;
        // Each cut removes a triangle of size² / 2: 1 - 4 * 0.02 = 0.92 for 0.2. A size of 0.8 is
        // held to 0.5, which leaves 1 - 4 * 0.125 = 0.5. Neighbouring cuts then share a midpoint,
        // and both nodes stay in the list, so the count is 8 either way.
        double area;
    };
    const row rows[] = {
        {"size 0.2",
         0.2,
         {{0, 0.2}, {0.2, 0}, {0.8, 0}, {1, 0.2}, {1, 0.8}, {0.8, 1}, {0.2, 1}, {0, 0.8}},
         0.92},
        {"size 0.8 is limited to half an edge: the cuts meet at the midpoints",
         0.8,
         {{0, 0.5}, {0.5, 0}, {0.5, 0}, {1, 0.5}, {1, 0.5}, {0.5, 1}, {0.5, 1}, {0, 0.5}},
         0.5},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        one_set s({rect(0, 0, 1, 1, 7)}, r.size);
        const chamfered_entries got = BuildChamferedEntries(s.set, all_checked(true));
        ASSERT_EQ(got.entries.size(), 1u);
        const TmpEditEntry& e = got.entries[0];
        EXPECT_EQ(e.kind, host_kind_curve);
        EXPECT_EQ(e.tag, 7);
        ASSERT_EQ(e.count, 8);
        for (int i = 0; i < 8; ++i) {
            EXPECT_NEAR(e.arcs[i].x, r.nodes[i].x, 1e-12) << i;
            EXPECT_NEAR(e.arcs[i].y, r.nodes[i].y, 1e-12) << i;
            EXPECT_EQ(e.arcs[i].diameter, 0);
        }
        EXPECT_NEAR(outline_area({e.arcs, e.arcs + e.count}), r.area, 1e-12);
        // Numbers go by corner and not by node: eight nodes, four corners.
        EXPECT_EQ(s.set.cornerCount, 4);
    }
}

TEST(ChamferCorners, RoundedCornersAreQuarterArcsInside) {
    one_set s({rect(0, 0, 1, 1, 7)}, 0.2);
    const chamfered_entries got = BuildChamferedEntries(s.set, all_checked(false));
    ASSERT_EQ(got.entries.size(), 1u);
    const TmpEditEntry& e = got.entries[0];
    ASSERT_EQ(e.count, 4);
    // A rounded corner is a single arc node whose centre lies 0.2 in from both edges, in the same
    // corner order as the straight cuts.
    const geo_point centres[] = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(e.arcs[i].diameter, 0.4, 1e-12);
        EXPECT_NEAR(e.arcs[i].x, centres[i].x, 1e-12);
        EXPECT_NEAR(e.arcs[i].y, centres[i].y, 1e-12);
        EXPECT_NEAR(e.arcs[i].end_angle - e.arcs[i].start_angle, 90, 1e-9) << "counter-clockwise, the short way";
    }
    // Each corner loses the square of side 0.2 less a quarter disc; over four corners that is 0.04
    // * (4 - pi), about 0.0343.
    EXPECT_NEAR(outline_area({e.arcs, e.arcs + e.count}), 1 - 0.04 * (4 - M_PI), 1e-12);
}

TEST(ChamferCorners, NumbersRunOverAllSourcesAndEachEntryKeepsItsSource) {
    TmpEditEntry round{};
    round.kind = host_kind_round, round.x1 = 5, round.size = 1, round.tag = 2;
    TmpEditEntry track{};
    track.kind = host_kind_track, track.x2 = 2, track.size = 0.5, track.tag = 3;
    one_set s({rect(0, 0, 1, 1, 1), round, track, rect(2, 0, 3, 1, 4), rect(4, 0, 5, 1, 5)}, 0.2);
    corner_walk walk = all_checked(true);
    // Rows count from 0 over all sources: the first rectangle has 0 to 3, the round and the track
    // none, the second rectangle 4 to 7 and the third 8 to 11. Row 4 is therefore the first corner
    // of the second rectangle.
    walk.checked = [](int32_t row) { return row == 4; };  // the row labelled 5
    const chamfered_entries got = BuildChamferedEntries(s.set, walk);
    EXPECT_EQ(s.set.cornerCount, 12) << "the round and the track have no numbers";
    ASSERT_EQ(got.entries.size(), 5u);
    // One entry per source, in source order, whether or not anything was cut; the tag ties the two
    // together.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(got.entries[i].tag, s.set.sources[i].tag) << i;

    EXPECT_EQ(got.entries[0].count, 4) << "nothing checked on the first rectangle";
    EXPECT_EQ(got.entries[1].kind, host_kind_round) << "a round comes back as it was";
    EXPECT_DOUBLE_EQ(got.entries[1].size, 1);
    const TmpEditEntry& t = got.entries[2];
    // The track from (0, 0) to (2, 0) becomes its outline: two half circles of the track's width,
    // one around each end, joined by the straight sides.
    ASSERT_EQ(t.count, 2);
    EXPECT_NEAR(t.arcs[0].start_angle, 90, 1e-12);
    EXPECT_NEAR(t.arcs[0].end_angle, 270, 1e-12);
    EXPECT_NEAR(t.arcs[1].x, 2, 1e-12);
    EXPECT_NEAR(t.arcs[1].end_angle, 450, 1e-12);
    EXPECT_EQ(t.arcs[1].diameter, 0.5);
    const TmpEditEntry& second = got.entries[3];
    // Two nodes for the cut corner, (2, 0.2) and (2.2, 0), and one for each of the other three.
    ASSERT_EQ(second.count, 5) << "its first corner cut, the other three kept";
    EXPECT_NEAR(second.arcs[0].x, 2, 1e-12);
    EXPECT_NEAR(second.arcs[0].y, 0.2, 1e-12);
    EXPECT_NEAR(second.arcs[1].x, 2.2, 1e-12);
    EXPECT_NEAR(second.arcs[1].y, 0, 1e-12);
    EXPECT_EQ(got.entries[4].count, 4);

    s.set.cornerPreview = false;
    EXPECT_TRUE(BuildChamferedEntries(s.set, walk).entries.empty()) << "only while the page shows";
}

TEST(ChamferCorners, CurvesKeepTheirArcsAndTreatTheirPlainCorners) {
    // A D shape: two plain corners, then a half circle back to the first.
    const std::vector<arc_vertex> nodes{{0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, {0, 1, 0.5, 1, -90, 90},
                                        {0, 0, 1, 0, 0, 0}, {0, 0, 1, 0, 0, 0}};
    TmpEditEntry d{};
    // The entry only points at the nodes, so they have to live as long as it is used; the cast is
    // needed because arcs is not a pointer to const.
    d.kind = -host_kind_curve, d.arcs = const_cast<arc_vertex*>(nodes.data()), d.count = 5, d.tag = 9;
    one_set s({d}, 0.1);
    const chamfered_entries got = BuildChamferedEntries(s.set, all_checked(true));
    ASSERT_EQ(got.entries.size(), 1u);
    const TmpEditEntry& e = got.entries[0];
    EXPECT_EQ(e.kind, -host_kind_curve) << "the polarity stays with the outline";
    // (0,0) cut; (1,0) lies on the arc's start, so its cut shrinks to
    // nothing: kept, no number; the arc kept; (0,1) cut; its repeat is no
    // new corner.
    EXPECT_EQ(s.set.cornerCount, 2);
    // Two nodes for the cut at (0, 0), the kept (1, 0), the arc, and two for the cut at (0, 1);
    // the repeated last node adds none.
    ASSERT_EQ(e.count, 6);
    EXPECT_NEAR(e.arcs[0].x, 0, 1e-12);
    EXPECT_NEAR(e.arcs[0].y, 0.1, 1e-12);
    EXPECT_EQ(e.arcs[2].x, 1);
    EXPECT_EQ(e.arcs[2].diameter, 0);
    EXPECT_EQ(e.arcs[3].diameter, 1) << "the arc node unchanged";
    EXPECT_NEAR(e.arcs[5].x, 0, 1e-12);
    EXPECT_NEAR(e.arcs[5].y, 0.9, 1e-12);

    // Drawing finds the same two corners.
    int32_t counter = 0;
    int lines = 0;
    corner_walk drawing = all_checked(true);
    drawing.line = [&lines](geo_point, geo_point) { ++lines; };
    // Called directly with its own counter from 0 and a line callback, the way a drawing pass
    // runs, to show that drawing and building number the corners alike.
    ChamferEditObjCorners(d, counter, 0.1, drawing);
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(lines, 2) << "one cut line per corner, no numbers without a font";
}

TEST(ChamferCorners, FilletsAndCutsThatCannotBeMadeGetNoNumber) {
    int32_t counter = 0;
    // Starts as true, so the false below proves that the call itself sets it.
    bool treated = true;
    const corner_walk rounded = all_checked(false);
    // The corner point comes first, then the point before it and the point after it.
    EXPECT_EQ(ChamferCorner({1, 0}, {0, 0}, {2, 1e-7}, 0.2, counter, rounded, treated), 0) << "nearly straight";
    EXPECT_FALSE(treated);
    EXPECT_EQ(ChamferCorner({0, 0}, {0, 1e-4}, {1e-4, 0}, 0.2, counter, rounded, treated), 0) << "under 1e-4";
    const corner_walk straight = all_checked(true);
    EXPECT_EQ(CutCornerStraight({0, 0}, {0, 1e-5}, {1, 0}, 0.2, counter, straight, treated), 1);
    // The straight cut returns 1 where the rounded calls return 0, but it takes no number either:
    // counter is still 0 after all three calls.
    EXPECT_EQ(counter, 0);

    fillet_geometry f;
    // A 60-degree corner: the tangent length is r / tan(30).
    ASSERT_TRUE(FilletCornerGeometry({0, 0}, {std::cos(M_PI / 3) * 2, std::sin(M_PI / 3) * 2}, {2, 0}, 0.1, f));
    EXPECT_NEAR(f.diameter, 0.2, 1e-12);
    // tan(30 degrees) is 0.5774, so both tangent points lie 0.1 / 0.5774 = 0.1732 from the corner,
    // each along its own edge.
    EXPECT_NEAR(f.on_next.x, 0.1 / std::tan(M_PI / 6), 1e-12);
    EXPECT_NEAR(f.on_next.y, 0, 1e-12);
    EXPECT_NEAR(std::hypot(f.on_previous.x, f.on_previous.y), 0.1 / std::tan(M_PI / 6), 1e-12);
    EXPECT_GT(f.on_previous.y, 0) << "the first tangent point lies towards the previous point";
    // The next edge runs along the x axis, so the centre is one radius above it.
    EXPECT_NEAR(f.centre.y, 0.1, 1e-12);
}

TEST(ChamferCorners, NumbersAreDrawnInTheStrokeFontAtTheirHeight) {
    dova::tools::StrokeTextWriter font(dova::platform::program_folder() / "strokefont.so");
    // Without strokes no line would be drawn and the heights below would mean nothing, so the test
    // stops here.
    ASSERT_FALSE(font.strokes().empty());
    struct drawn {
        // Reversed limits, so that the first stroke sets both.
        double y1 = 1e9, y2 = -1e9;
        int lines = 0;
    };
    // The same digit at three sizes: the height follows min(max(s/2,
    // 0.0005), 0.015).
    const double sizes[] = {1e-4, 0.01, 1.0};
    std::vector<double> heights;
    for (double s : sizes) {
        drawn d;
        corner_walk walk;
        walk.font = &font;
        walk.line = [&d](geo_point a, geo_point b) {
            d.y1 = std::min({d.y1, a.y, b.y});
            d.y2 = std::max({d.y2, a.y, b.y});
            ++d.lines;
        };
        // Back to 0 for each size, so that the same digit is drawn; heights of different digits
        // could not be compared.
        int32_t counter = 0;
        CornerNumberLabel({10, 10}, s, counter, walk);
        EXPECT_EQ(counter, 1);
        ASSERT_GT(d.lines, 0);
        heights.push_back(d.y2 - d.y1);
        // The strokes may span up to 17/15 of the nominal height.
        EXPECT_LE(d.y2 - d.y1, 17.0 / 15 * std::min(std::max(s / 2, 0.0005), 0.015) + 1e-12);
    }
    EXPECT_NEAR(heights[1] / heights[0], 10, 1e-9);
    EXPECT_NEAR(heights[2] / heights[0], 30, 1e-9);

    dova::tools::StrokeTextWriter none(dova::platform::program_folder() / "no-such-font.so");
    corner_walk fontless;
    fontless.font = &none;
    int lines = 0;
    fontless.line = [&lines](geo_point, geo_point) { ++lines; };
    // The number advances even when nothing can be drawn, so the numbering of the corners does not
    // depend on whether the font was found.
    int32_t counter = 6;
    CornerNumberLabel({0, 0}, 0.1, counter, fontless);
    EXPECT_EQ(counter, 7) << "counted without the font";
    EXPECT_EQ(lines, 0);
}

}  // namespace
