// Trace patterns: signatures, angle lists, one placement and the searches
// for every placement, on hand-made signatures where a case pins an edge
// and on random boards of traces where the searches must find what was put.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "model/gbr_item_trace.h"
#include "output/polycalc_operations.h"
#include "scoped_setting.h"
#include "selection/trace_patterns.h"

using namespace dova::boardcore;
using dova::test::scoped_setting;

namespace {

trace_signature sig(double x, double y, double w, double h, double angle, int8_t square = 0, int8_t round = 0) {
    trace_signature s;
    s.centre_x = x;
    s.centre_y = y;
    s.width = w;
    s.height = h;
    s.angle = angle;
    // A round signature gets the area of a circle of diameter w, about 0.785 for w = 1, and h
    // plays no part in it. Otherwise the area is w times h, 0.5 for 1 x 0.5.
    s.measure = round ? std::numbers::pi * w * w / 4 : w * h;
    s.regular = 1;
    s.square = static_cast<uint8_t>(square);
    s.round = static_cast<uint8_t>(round);
    return s;
}

// The signatures have no candidates yet. A test either calls group_similar to fill them or writes
// them by hand before it matches anything.
trace_pattern pattern_of(std::vector<trace_signature> list) {
    trace_pattern p;
    p.signatures.assign(list.begin(), list.end());
    return p;
}

std::shared_ptr<gbr_item_trace> trace_item() { return std::make_shared<gbr_item_trace>(polarity_dark, nullptr, 0); }

TEST(TracePatterns, BuildCountsPolylineSegments) {
    struct row {
        const char* name;
        int points;
        size_t signatures;
    };
    for (const row& r : {row{"one point", 1, 0}, row{"two points", 2, 1}, row{"three points", 3, 2}}) {
        SCOPED_TRACE(r.name);
        std::vector<geo_point> pts;
        // The points zigzag between y 0 and 1, so each segment is the square root of 2 long, and n
        // points give n - 1 segments. A single point has no segment and so no signature.
        for (int i = 0; i < r.points; ++i) pts.push_back({i * 1.0, (i % 2) * 1.0});
        auto line = trace_item();
        line->shape.set_polyline(pts.data(), r.points, 0.1, 0, 0.1);
        gbr_item* items[] = {line.get()};
        trace_pattern p;
        p.build(items);
        ASSERT_EQ(p.signatures.size(), r.signatures);
        for (const trace_signature& s : p.signatures) {
            // build() leaves the item index at -1. Where a match has to be traced back to its
            // item, as in run_search, the signatures are made with item_signature and an index
            // instead.
            EXPECT_EQ(s.item_index, -1);
            EXPECT_EQ(s.match_mark, -1);
            EXPECT_EQ(s.regular, 1);
            EXPECT_NEAR(s.width, std::sqrt(2.0) + 0.1, 1e-12) << "segment length plus the pen, the longer side";
            EXPECT_NEAR(s.height, 0.1, 1e-12);
        }
    }
    // A circle and a rectangle between them keep item order; flashes give none.
    auto circle = trace_item();
    circle->shape.set_circle({3, 4}, 0.5);
    auto rect = trace_item();
    rect->shape.set_center_rect({1, 2}, 0.2, 0.6);
    gbr_item* items[] = {circle.get(), rect.get()};
    trace_pattern p;
    p.build(items);
    ASSERT_EQ(p.signatures.size(), 2u);
    EXPECT_EQ(signature_class(p.signatures[0]), 7);
    EXPECT_EQ(signature_class(p.signatures[1]), 2);
    // The rectangle is 0.2 wide and 0.6 high. Width always holds the longer side here, so the
    // upright position shows up as an angle of 90.
    EXPECT_DOUBLE_EQ(p.signatures[1].width, 0.6);
    EXPECT_DOUBLE_EQ(p.signatures[1].angle, 90.0);
}

TEST(TracePatterns, AngleListsAndOrders) {
    std::vector<double> list;
    // 370.2 and -350 are brought into one turn first, to 10.2 and 10, and then count as repeats of
    // 10. 9.4 is 0.6 away and is kept. The list stays in the order of arrival.
    for (double a : {10.0, 10.4, 370.2, -350.0, 9.4, 200.0}) add_unique_angle(list, a);
    EXPECT_EQ(list, (std::vector<double>{10.0, 9.4, 200.0})) << "within half a degree of 10 only once";
    list.clear();
    for (double a : {0.0, 360.0, -720.0}) add_unique_angle(list, a);
    EXPECT_EQ(list, std::vector<double>{0.0}) << "a whole turn: raised to 360, then brought down to 0";

    // Rewritten lists: a square gets four rotations, a rectangle two, each
    // ordered from the base angle.
    struct row {
        const char* name;
        int8_t square;
        double base;
        std::vector<double> expected;
    };
    for (const row& r : {row{"square", 1, 0.0, {30.0, 120.0, 210.0, 300.0}}, row{"rectangle", 0, 0.0, {30.0, 210.0}},
                         row{"rectangle from 180", 0, 180.0, {210.0, 30.0}},
                         row{"square from 100", 1, 100.0, {300.0, 30.0, 120.0, 210.0}}}) {
        SCOPED_TRACE(r.name);
        // The two angles are 10 and 40, so the basic rotation is 30. A rectangle looks the same
        // after 180 degrees and a square after 90, which gives the further entries.
        trace_pattern mine = pattern_of({sig(0, 0, 1, r.square ? 1 : 0.5, 10, r.square)});
        trace_pattern other = pattern_of({sig(5, 5, 1, r.square ? 1 : 0.5, 40, r.square)});
        // Has to come before the search, which works from the candidates found here; a signature
        // without candidates cannot be matched.
        mine.group_similar(other);
        std::vector<trace_signature> matched;
        std::vector<geo_point> placements;
        mine.find_placements(other, matched, placements, r.base, {});
        ASSERT_EQ(mine.signatures[0].candidates.size(), 1u);
        const angle_list& got = mine.signatures[0].candidates[0].angles;
        EXPECT_EQ(std::vector<double>(got.begin(), got.end()), r.expected);
        // Each placement takes three points: the angle in x of the first, the spot where the
        // pattern's origin lands, and the centre of the box around the matched centres. That is
        // why sizes are compared with multiples of 3 throughout.
        ASSERT_EQ(placements.size(), 3u) << "a single signature is placed by its first angle";
        EXPECT_DOUBLE_EQ(placements[0].x, r.expected.front());
        EXPECT_EQ(matched.size(), 1u);
        EXPECT_EQ(other.signatures[0].match_mark, 0);
    }

    // Class, then fewest candidates; ties keep their order.
    std::vector<trace_signature> list2{sig(0, 0, 1, 1, 0, 1, 1), sig(1, 0, 1, 0.5, 0), sig(2, 0, 1, 1, 0, 1),
                                       sig(3, 0, 1, 0.5, 0)};
    list2[1].candidates.resize(2);
    list2[3].candidates.resize(1);
    list2[0].regular = 1;
    trace_signature polygon = sig(4, 0, 1, 0.5, 0);
    polygon.regular = 0;
    list2.push_back(polygon);
    sort_signatures_by_class(list2);
    std::vector<double> xs;
    for (const auto& s : list2) xs.push_back(s.centre_x);
    // The polygon comes first although it was added last, then the two rectangles, the one with a
    // single candidate (x = 3) ahead of the one with two (x = 1), then the square and finally the
    // circle.
    EXPECT_EQ(xs, (std::vector<double>{4, 3, 1, 2, 0}));
}

// Tolerance edges with exact binary values: the tolerance 0.25 and centres
// a quarter apart.
TEST(TracePatterns, PositionToleranceEdges) {
    scoped_setting<double> tol(position_tolerance, 0.25);
    // Anchor search: the second signature lies exactly a tolerance off.
    {
        trace_pattern mine = pattern_of({sig(0, 0, 1, 0.5, 0), sig(4, 0, 0.8, 0.3, 0)});
        trace_pattern other = pattern_of({sig(10, 10, 1, 0.5, 0), sig(14.25, 10, 0.8, 0.3, 0)});
        mine.group_similar(other);
        // With the origin at (10, 10) the second signature is expected at x = 14 and lies at
        // 14.25. The distance is exactly the tolerance and still passes, so this bound is
        // inclusive, unlike the one in the two-anchor search below.
        EXPECT_TRUE(mine.matches_at(other, 0.0, {10, 10}));
        std::vector<trace_signature> matched;
        std::vector<geo_point> placements;
        mine.find_placements(other, matched, placements, 0.0, {});
        ASSERT_EQ(placements.size(), 3u);
        EXPECT_EQ(placements[1].x, 10.0);
        // The matched centres are at x = 10 and 14.25, and their middle is 12.125.
        EXPECT_EQ(placements[2].x, 12.125) << "the box of the matched centres";
        EXPECT_FALSE(mine.matches_at(other, 0.0, {9.75, 10})) << "the first on its edge, the second two tolerances off";
    }
    // Two-anchor search: three circles, the third a tolerance off fails,
    // just inside passes.
    for (const double off : {0.25, 0.125}) {
        SCOPED_TRACE(off);
        // Circles have no direction of their own, so the angle has to come from a pair of them.
        // The pair 0 and 8 apart on x lies along y in the other pattern, which gives 90 degrees.
        // Taken the other way round, the middle circle would be expected at (20, 26), where there
        // is none, so one placement at most can result.
        trace_pattern mine = pattern_of({sig(0, 0, 1, 1, 0, 1, 1), sig(2, 0, 1, 1, 0, 1, 1), sig(8, 0, 1, 1, 0, 1, 1)});
        trace_pattern other =
            pattern_of({sig(20, 20, 1, 1, 0, 1, 1), sig(20, 22 + off, 1, 1, 0, 1, 1), sig(20, 28, 1, 1, 0, 1, 1)});
        mine.group_similar(other);
        std::vector<trace_signature> matched;
        std::vector<geo_point> placements;
        mine.find_placements(other, matched, placements, 0.0, {});
        // The search reorders the signatures of the pattern it is called on, so positions in
        // mine.signatures noted before the call no longer hold after it.
        EXPECT_EQ(mine.signatures[1].centre_x, 8.0) << "the farthest signature becomes the partner";
        ASSERT_EQ(placements.size(), off < 0.25 ? 3u : 0u);
        if (!placements.empty()) {
            EXPECT_NEAR(placements[0].x, 90.0, 1e-9);
            EXPECT_NEAR(placements[1].x, 20.0, 1e-9);
            EXPECT_NEAR(placements[1].y, 20.0, 1e-9);
        }
    }
}

TEST(TracePatterns, MatchesAtReducesAngleDifferences) {
    struct row {
        double list_angle;
        bool passes;
    };
    // The two ends have separate limits: above zero 1.9 passes and 2.0 does not, while below a
    // whole turn 359.5 passes and 358.5 does not.
    for (const row& r : {row{358.5, false}, row{359.5, true}, row{1.9, true}, row{2.0, false}, row{180.0, false}}) {
        SCOPED_TRACE(r.list_angle);
        trace_pattern mine = pattern_of({sig(0, 0, 1, 0.5, 0)});
        trace_pattern other = pattern_of({sig(0, 0, 1, 0.5, 0)});
        // The candidate is written by hand as position 0 in the other pattern with a single angle.
        // Shape and position agree exactly, so only the angle can decide the result.
        mine.signatures[0].candidates = {{0, {r.list_angle}}};
        EXPECT_EQ(mine.matches_at(other, 0.0, {0, 0}), r.passes);
    }
    trace_pattern none = pattern_of({sig(0, 0, 1, 0.5, 0)});
    EXPECT_FALSE(none.matches_at(none, 0.0, {0, 0})) << "no candidates";
    // An empty pattern has nothing that could fail, so it matches anywhere.
    EXPECT_TRUE(trace_pattern{}.matches_at(none, 0.0, {0, 0}));
}

TEST(TracePatterns, EarlierAnchorCandidateKeepsTheSignature) {
    // Two anchor candidates whose trials both want the one second signature
    // of other within tolerance: the first trial keeps it.
    trace_pattern mine = pattern_of({sig(0, 0, 1, 0.5, 0), sig(2, 0, 0.6, 0.2, 0)});
    trace_pattern other = pattern_of({sig(10, 0, 1, 0.5, 0), sig(10, 0.0001, 1, 0.5, 0), sig(12, 0, 0.6, 0.2, 0)});
    mine.group_similar(other);
    std::vector<trace_signature> matched;
    std::vector<geo_point> placements;
    mine.find_placements(other, matched, placements, 0.0, {});
    ASSERT_EQ(placements.size(), 3u);
    EXPECT_EQ(other.signatures[0].match_mark, 0);
    // The second anchor candidate found its partner already taken and stays free. The marks of 0
    // on the other two are the position of the winning anchor candidate.
    EXPECT_EQ(other.signatures[1].match_mark, -1);
    EXPECT_EQ(other.signatures[2].match_mark, 0);

    // Of two candidates equally near the expected point the earlier wins.
    trace_pattern two = pattern_of({sig(0, 0, 1, 0.5, 0), sig(2, 0, 0.6, 0.2, 0)});
    trace_pattern in = pattern_of({sig(0, 0, 1, 0.5, 0), sig(2, 0.0001, 0.6, 0.2, 0), sig(2, -0.0001, 0.6, 0.2, 0)});
    two.group_similar(in);
    matched.clear();
    placements.clear();
    two.find_placements(in, matched, placements, 0.0, {});
    ASSERT_EQ(matched.size(), 2u);
    // Both candidates are 0.0001 from the expected point (2, 0), one above and one below, so the
    // positive y identifies the earlier one.
    EXPECT_EQ(matched[1].centre_y, 0.0001);
}

TEST(TracePatterns, MarksOnTheSearchedPatternAfterASearch) {
    // Marks other than -1 on entry: a signature already placed (5) is not
    // taken again; a free one (-3) tried and let go comes back as -1, one
    // never tried keeps its mark; a placement marks its signatures with its
    // anchor candidate's position.
    trace_pattern mine = pattern_of({sig(0, 0, 1, 0.5, 0), sig(2, 0, 0.6, 0.2, 0)});
    trace_pattern other = pattern_of({sig(10, 0, 1, 0.5, 0), sig(20, 0, 1, 0.5, 0), sig(22, 0, 0.6, 0.2, 0),
                                      sig(30, 0, 1, 0.5, 0), sig(32, 0, 0.6, 0.2, 0), sig(40, 0, 0.6, 0.2, 0)});
    const int32_t before[] = {-3, 5, -1, -3, -3, -3};
    for (size_t i = 0; i < 6; ++i) other.signatures[i].match_mark = before[i];
    mine.group_similar(other);
    std::vector<trace_signature> matched;
    std::vector<geo_point> placements;
    mine.find_placements(other, matched, placements, 0.0, {});
    ASSERT_EQ(placements.size(), 3u);
    EXPECT_DOUBLE_EQ(placements[1].x, 30.0);
    std::vector<int32_t> marks;
    for (const trace_signature& s : other.signatures) marks.push_back(s.match_mark);
    // The signature at 10 was tried, found no partner at 12 and came back as -1. The one at 20 was
    // already placed, so its neighbour at 22 was not claimed either. The anchor's candidates are
    // entries 0, 1 and 3, so the match at 30 is the candidate in position 2, and it marks both its
    // signatures with 2, not with 3. The one at 40 was never tried.
    EXPECT_EQ(marks, (std::vector<int32_t>{-1, 5, -1, 2, 2, -3}));
    ASSERT_EQ(matched.size(), 2u);
    EXPECT_EQ(matched[0].match_mark, 2);
    EXPECT_DOUBLE_EQ(matched[1].centre_x, 32.0);
}

// --- Random boards: a template put at random angles among decoys.

constexpr int board_cells = 10;  // per side, 2 in each
// Large enough to keep copies apart: trace centres stay within about 0.43 of the template's
// origin, traces reach less than 0.1 further, and the origin lies at most 0.2 off the cell's
// centre on each axis. A copy therefore stays inside its own cell at any angle.
constexpr double cell_in = 2.0;

// x and y are the trace's centre about the template's origin, and turn is its own rotation in
// degrees. What a and b mean depends on kind: half the sides of a rectangle, half the length and
// the pen of a track; a circle uses a alone.
struct template_trace {
    int kind;  // 0 rectangle, 1 circle, 2 track, 3 polygon
    double x, y, a, b, turn;
};

// The trace of t turned by angle about the origin, then moved.
std::shared_ptr<gbr_item_trace> placed_trace(const template_trace& t, double angle, geo_point offset) {
    auto item = trace_item();
    // The order of the steps matters: turn acts about the trace's own centre, angle about the
    // template's origin, and the offset comes last. A trace centred at (0.3, 0), turned by 90 and
    // moved by (5, 5), ends up at (5, 5.3).
    auto at = [&](double u, double v) {
        const double x = t.x + u * std::cos(t.turn * std::numbers::pi / 180) - v * std::sin(t.turn * std::numbers::pi / 180);
        const double y = t.y + u * std::sin(t.turn * std::numbers::pi / 180) + v * std::cos(t.turn * std::numbers::pi / 180);
        const double c = std::cos(angle * std::numbers::pi / 180), s = std::sin(angle * std::numbers::pi / 180);
        return geo_point{x * c - y * s + offset.x, x * s + y * c + offset.y};
    };
    switch (t.kind) {
    case 0: {
        const geo_point p[] = {at(-t.a, -t.b), at(t.a, -t.b), at(t.a, t.b), at(-t.a, t.b)};
        item->shape.set_polygon(p, 4);
        break;
    }
    case 1:
        item->shape.set_circle(at(0, 0), t.a);
        break;
    case 2:
        item->shape.set_track(t.b, t.b, at(-t.a, 0), at(t.a, 0), 0);
        break;
    default: {
        // The uneven factors leave this outline without any rotational symmetry, so unlike the
        // rectangle it fits in one orientation only.
        const geo_point p[] = {at(-t.a, -t.b), at(t.a, -t.b), at(t.a * 1.2, 0), at(t.a * 0.3, t.b), at(-t.a, t.b * 0.6)};
        item->shape.set_polygon(p, 5);
        break;
    }
    }
    // The shape was filled in directly, so the bounds are brought up to date before the item is
    // handed out.
    item->update_bounds();
    return item;
}

struct random_board {
    std::vector<template_trace> traces;
    std::vector<std::shared_ptr<gbr_item_trace>> own, board;
    std::vector<double> angles;
    std::vector<geo_point> offsets;
    // Runs parallel to board, so whatever reorders one has to reorder the other. Its values index
    // angles and offsets.
    std::vector<int32_t> copy_of;  // per board item, the copy it belongs to or -1
};

random_board make_board(uint32_t seed, int copies, int decoys, int side = board_cells) {
    // All randomness comes from this one generator, so adding, removing or reordering a draw
    // changes every board that follows. The distributions and the shuffle are left to the standard
    // library, so a seed may give another board with another library.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    random_board rb;
    // Gives 3 to 12 traces. As the kinds go round in turn, each template has at least a rectangle,
    // a circle and a track, and a polygon from four traces on.
    const int n = 3 + static_cast<int>(gen() % 10);
    for (int i = 0; i < n; ++i) {
        template_trace t;
        t.kind = i % 4;
        t.x = unit(gen) * 0.6 - 0.3;
        t.y = unit(gen) * 0.6 - 0.3;
        t.a = 0.02 + unit(gen) * 0.05;
        t.b = 0.008 + unit(gen) * 0.01;
        t.turn = unit(gen) * 180;
        rb.traces.push_back(t);
        rb.own.push_back(placed_trace(t, 0.0, {0, 0}));
    }
    // There must be at least copies + decoys cells, because the loops below index this list
    // without a check. The large board uses it up exactly: 80 x 80 = 6400 cells for 400 copies and
    // 6000 decoys.
    std::vector<int> cells(static_cast<size_t>(side * side));
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int>(i);
    std::shuffle(cells.begin(), cells.end(), gen);
    for (int c = 0; c < copies; ++c) {
        // The shuffled list hands out each cell once: the first entries go to the copies and the
        // next ones to the decoys. With side 10, cell 23 is column 3, row 2, and its offset starts
        // at (7, 5).
        const int cell = cells[static_cast<size_t>(c)];
        const geo_point offset{(cell % side) * cell_in + 1 + unit(gen) * 0.2,
                               (cell / side) * cell_in + 1 + unit(gen) * 0.2};
        const double angle = unit(gen) * 360;
        rb.angles.push_back(angle);
        rb.offsets.push_back(offset);
        for (const template_trace& t : rb.traces) {
            rb.board.push_back(placed_trace(t, angle, offset));
            rb.copy_of.push_back(c);
        }
    }
    // Decoys: single traces of the template's shapes, alone in cells of
    // their own, so that no arrangement forms.
    for (int d = 0; d < decoys; ++d) {
        const int cell = cells[static_cast<size_t>(copies + d)];
        template_trace t = rb.traces[gen() % rb.traces.size()];
        t.x = t.y = 0;
        rb.board.push_back(placed_trace(t, unit(gen) * 360, {(cell % side) * cell_in + 1, (cell / side) * cell_in + 1}));
        rb.copy_of.push_back(-1);
    }
    // Board items in a shuffled order, so that copies do not follow lists.
    std::vector<size_t> order(rb.board.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), gen);
    // The reordering reads from these duplicates, since writing rb.board in place would overwrite
    // entries that are still to be read.
    auto board = rb.board;
    auto copy_of = rb.copy_of;
    for (size_t i = 0; i < order.size(); ++i) {
        rb.board[i] = board[order[i]];
        rb.copy_of[i] = copy_of[order[i]];
    }
    return rb;
}

struct search_result {
    std::vector<geo_point> placements;
    std::vector<int32_t> matched;  // the matched signatures' items
};

search_result run_search(const random_board& rb, bool strict) {
    std::vector<gbr_item*> own, board;
    trace_pattern mine, other;
    for (size_t i = 0; i < rb.own.size(); ++i) {
        own.push_back(rb.own[i].get());
        mine.signatures.push_back(item_signature(own.back(), static_cast<int32_t>(i)));
    }
    for (size_t i = 0; i < rb.board.size(); ++i) {
        board.push_back(rb.board[i].get());
        other.signatures.push_back(item_signature(board.back(), static_cast<int32_t>(i)));
    }
    // The order of the two calls matters: the sort compares candidate counts, which this call
    // fills in. Sorting mine afterwards does no harm, because candidates refer to positions in
    // other, and that list keeps its order.
    mine.group_similar(other);
    sort_signatures_by_class(mine.signatures);
    search_result r;
    std::vector<trace_signature> matched;
    if (strict)
        mine.find_placements_strict(other, matched, r.placements, own, board, {});
    else
        mine.find_placements(other, matched, r.placements, 0.0, {});
    for (const trace_signature& m : matched) r.matched.push_back(m.item_index);
    return r;
}

double angle_gap(double a, double b) {
    // Takes the shorter way round: 359.8 and 0.1 differ by 359.7, which becomes 0.3.
    double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// Every copy of rb found exactly once, where it was put.
void expect_every_copy_found(const random_board& rb, const search_result& r, int copies) {
    const double tol = position_tolerance.load();
    ASSERT_EQ(r.placements.size(), static_cast<size_t>(copies) * 3);
    // The matched signatures lie in one block per placement, each as long as the template, so
    // block p starts at p times the number of traces.
    ASSERT_EQ(r.matched.size(), static_cast<size_t>(copies) * rb.traces.size());
    std::vector<int> seen(static_cast<size_t>(copies), 0);
    for (size_t p = 0; p < static_cast<size_t>(copies); ++p) {
        // The block's first signature decides which copy this placement stands for. The others
        // must then belong to the same copy, and the angle and offset are compared with those
        // stored for it. Placements may come in any order.
        const int c = rb.copy_of[static_cast<size_t>(r.matched[p * rb.traces.size()])];
        ASSERT_GE(c, 0) << "a decoy anchors a placement";
        ++seen[static_cast<size_t>(c)];
        for (size_t k = 0; k < rb.traces.size(); ++k)
            EXPECT_EQ(rb.copy_of[static_cast<size_t>(r.matched[p * rb.traces.size() + k])], c);
        EXPECT_LE(angle_gap(r.placements[p * 3].x, rb.angles[static_cast<size_t>(c)]), 0.5);
        EXPECT_LE(std::fabs(r.placements[p * 3 + 1].x - rb.offsets[static_cast<size_t>(c)].x), tol);
        EXPECT_LE(std::fabs(r.placements[p * 3 + 1].y - rb.offsets[static_cast<size_t>(c)].y), tol);
    }
    // The count of placements alone would miss one copy found twice and another not at all.
    EXPECT_EQ(seen, std::vector<int>(static_cast<size_t>(copies), 1));
}

TEST(TracePatterns, RandomTemplatesAreFoundWhereTheyWerePut) {
    ASSERT_EQ(bind_polycalc_operations(), 0) << "the area test needs polycalc";
    const double tol = position_tolerance.load();
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        const int copies = 3 + static_cast<int>(seed % 5);
        random_board rb = make_board(seed, copies, 20);
        for (const bool strict : {false, true}) {
            SCOPED_TRACE(strict ? "strict" : "plain");
            expect_every_copy_found(rb, run_search(rb, strict), copies);
        }

        // One trace of one copy moved by twice the tolerance: that copy alone
        // is lost.
        const int lost = static_cast<int>(seed % static_cast<uint32_t>(copies));
        for (size_t i = 0; i < rb.board.size(); ++i)
            if (rb.copy_of[i] == lost) {
                // The item is moved in place, which the searches below see because they build new
                // signatures from the items. Stopping after the first trace leaves the rest of the
                // copy where it was, so a single trace out of place has to be enough to reject it.
                rb.board[i]->move({2 * tol, 0});
                break;
            }
        for (const bool strict : {false, true}) {
            SCOPED_TRACE(strict ? "strict, one moved" : "plain, one moved");
            const search_result r = run_search(rb, strict);
            ASSERT_EQ(r.placements.size(), static_cast<size_t>(copies - 1) * 3);
            for (const int32_t item : r.matched) EXPECT_NE(rb.copy_of[static_cast<size_t>(item)], lost);
        }
    }
}

// A board large enough that a search's arrays and the pattern's lists take
// their memory from large-page blocks: the same answers as on a small board.
TEST(TracePatterns, RandomTemplatesAreFoundOnALargeBoard) {
    ASSERT_EQ(bind_polycalc_operations(), 0) << "the area test needs polycalc";
    for (uint32_t seed = 21; seed <= 22; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        const int copies = 400;
        // Makes 7200 to 10800 traces, depending on the size of the template, and leaves no cell
        // empty.
        const random_board rb = make_board(seed, copies, 6000, 80);
        for (const bool strict : {false, true}) {
            SCOPED_TRACE(strict ? "strict" : "plain");
            expect_every_copy_found(rb, run_search(rb, strict), copies);
        }
    }
}

}  // namespace
