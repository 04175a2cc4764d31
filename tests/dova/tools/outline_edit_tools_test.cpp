// The outline vertex edit tools over the recording boardcore: the exact
// requests each click script sends, what a refused request leaves, the
// rubber bands between the clicks (after zooms and in the mirrored view too)
// and, under random use, an inverting screen that holds only the cursor and
// the current figure.
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <sstream>

#include "outline_edit_fixture.h"
#include "tools/outline_edit_tools.h"

namespace dova::test {
namespace {

using tools::tool_id;

// The numbers reach the manager through command(). The random test also adds them to its seed, so
// changing one changes the event sequence that its tool is driven through.
constexpr int32_t cmd_move_vertex = 60001, cmd_move_segment = 60002, cmd_add_vertex = 60003,
                  cmd_delete_vertex = 60004, cmd_segment_to_arc = 60005;
constexpr double none = 1e50;  // boardcore's "no neighbour"

// Pairs left out of the list keep the value of a default record. same_requests compares all ten
// pairs, so a wanted record also says which pairs a tool must leave untouched. If a pair number is
// given twice, the later value stands.
online_edit_record record_of(std::vector<std::pair<int, geo_point>> pairs) {
    online_edit_record r;
    for (const auto& [n, p] : pairs) r.pair(n) = p;
    return r;
}

// The stream prints six significant digits while same_requests compares to 1e-12, so two requests
// that differ very slightly can read alike in a failure message.
std::string text_of(const online_request& q) {
    std::ostringstream out;
    out << "code " << q.code << ":";
    for (int n = 1; n <= 10; ++n) out << " " << n << "(" << q.record.pair(n).x << ", " << q.record.pair(n).y << ")";
    return out.str();
}

::testing::AssertionResult same_requests(const std::vector<online_request>& got, const std::vector<online_request>& want) {
    // The sizes are compared first because the loop indexes want with got's positions. Both loops
    // also test same, so the comparison stops at the first difference.
    bool same = got.size() == want.size();
    for (std::size_t i = 0; same && i < got.size(); ++i) {
        same = got[i].code == want[i].code;
        for (int n = 1; same && n <= 10; ++n)
            same = std::abs(got[i].record.pair(n).x - want[i].record.pair(n).x) < 1e-12 &&
                   std::abs(got[i].record.pair(n).y - want[i].record.pair(n).y) < 1e-12;
    }
    // On a mismatch both lists are printed whole, so a missing, extra or reordered request can be
    // seen as well as a wrong value.
    if (same) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    for (const online_request& q : got) failure << "\n sent " << text_of(q);
    for (const online_request& q : want) failure << "\n want " << text_of(q);
    return failure;
}

// The cast is to a reference, so it throws std::bad_cast when the current tool is not an outline
// edit tool, for example after a right click has brought back the select tool.
tools::outline_edit_tool& outline_tool(tools::tool_manager& m) {
    return dynamic_cast<tools::outline_edit_tool&>(m.current());
}

class outline_edit_tools : public outline_edit_fixture {};

// Board points of the scripts, in inches: a square's corner A, its
// neighbours P and N, and a segment S-E.
constexpr geo_point A{1.0, 1.0}, P{1.0, 2.0}, N{2.0, 1.0}, S{1.0, 1.0}, E{2.0, 1.0};

// Each row is played against the one fixture, and what the tool sent is compared with what its
// sent function works out from the clicked board points. The snap points come from the scripted
// answer, not from the click: pixel (190, 128) is board (1.484375, 1), yet the segment rows expect
// the midpoint (1.5, 1).
TEST_F(outline_edit_tools, EachClickScriptSendsItsExactRecords) {
    struct row {
        const char* name;
        int32_t command;
        // With zero offsets, 1/128 puts corner A at pixel (128, 128) and makes the tolerance
        // 30/128 = 0.234375 inches. At 1/32 the same 30 pixels are 0.9375 inches, so that row
        // shows the tolerance following the zoom.
        double scale;  // [inches per pixel]
        std::vector<device_point> clicks;
        std::vector<online_answer> answers;
        // The requests, given the board points of the clicks and the tolerance.
        std::function<std::vector<online_request>(const std::vector<geo_point>&, double)> sent;
        // Whether the tool still holds its first pick after the last click. It is true for the
        // refused move alone: the tool stays armed there and nothing is repainted.
        bool armed_after;
        int paints;  // view repaints over the whole script
        std::optional<geo_point> snap;  // the last snap point after the first click
    };
    // The pick request all the tools share: the clicked point in pair 1 and the tolerance, the
    // same for both axes, in pair 2.
    const auto pick = [](int32_t code, geo_point c, double t) { return online_request{code, record_of({{1, c}, {2, {t, t}}})}; };
    // A pick at the first click, then the second click's point in pairs 1 and 5.
    const auto place_after_pick = [&](int32_t pick_code, int32_t place_code) {
        // The inner lambda copies what it uses, because it is called long after place_after_pick
        // has returned and references to the two code parameters would dangle by then.
        return [=](const std::vector<geo_point>& c, double t) {
            return std::vector{pick(pick_code, c[0], t),
                               online_request{place_code, record_of({{1, c[1]}, {2, {t, t}}, {5, c[1]}})}};
        };
    };
    // The delete row needs a single click and expects one repaint even though its request is
    // answered 0, whereas a 0 at the second click of a move means refused and no repaint.
    const row rows[] = {
        {"delete vertex", cmd_delete_vertex, 1.0 / 128, {{100, 100}}, {{0, {}}},
         [&](auto& c, double t) { return std::vector{pick(11, c[0], t)}; }, false, 1, std::nullopt},
        {"move vertex", cmd_move_vertex, 1.0 / 128, {{100, 100}, {150, 120}}, {{1, {{4, P}, {5, A}, {6, N}}}, {1, {}}},
         place_after_pick(31, 32),
         false, 1, A},
        {"move vertex at another zoom", cmd_move_vertex, 1.0 / 32, {{100, 100}, {150, 120}},
         {{1, {{4, P}, {5, A}, {6, N}}}, {1, {}}},
         place_after_pick(31, 32),
         false, 1, A},
        {"move vertex refused at the second click", cmd_move_vertex, 1.0 / 128, {{100, 100}, {150, 120}},
         {{1, {{4, P}, {5, A}, {6, N}}}, {0, {}}},
         place_after_pick(31, 32),
         true, 0, A},
        {"add vertex", cmd_add_vertex, 1.0 / 128, {{190, 128}, {192, 100}}, {{1, {{4, S}, {6, E}}}, {1, {}}},
         place_after_pick(21, 22),
         false, 1, geo_point{1.5, 1.0}},
        {"move segment", cmd_move_segment, 1.0 / 128, {{190, 128}, {200, 300}},
         {{7, {{4, P}, {5, S}, {6, E}, {7, {2.0, 2.0}}}}, {1, {}}},
         [&](auto& c, double t) {
             // The segment's midpoint (1.5, 1) goes onto the second click.
             const geo_point p = c[1];
             // S-E is one inch long, so its ends lie 0.5 either side of the click. Pixel (200,
             // 300) is (1.5625, 2.34375), which gives ends at x 1.0625 and 2.0625. Pair 2 carries
             // the second end here, not a tolerance.
             return std::vector{pick(41, c[0], t),
                                online_request{42, record_of({{1, {p.x - 0.5, p.y}}, {2, {p.x + 0.5, p.y}}})}};
         },
         false, 1, geo_point{1.5, 1.0}},
        {"segment to arc, cursor above", cmd_segment_to_arc, 1.0 / 128, {{190, 128}, {192, 192}},
         {{1, {{5, S}, {6, E}}}, {1, {}}},
         [&](auto& c, double t) {
             // Pixel (192, 192) is board (1.5, 1.5), so "above" means the larger board y. The
             // circle through S, E and that point has centre (1.5, 1) and radius 0.5: pair 1 is
             // the centre, pair 2 the angles from 0 to 180 degrees, which pass the cursor at 90,
             // and the 1.0 in pair 3 equals the diameter.
             return std::vector{pick(51, c[0], t),
                                online_request{52, record_of({{1, {1.5, 1.0}}, {2, {0.0, 180.0}}, {3, {0.0, 1.0}}})}};
         },
         false, 1, geo_point{1.5, 1.0}},
        {"segment to arc, cursor below", cmd_segment_to_arc, 1.0 / 128, {{190, 128}, {192, 64}},
         {{1, {{5, S}, {6, E}}}, {1, {}}},
         [&](auto& c, double t) {
             // The cursor is at board (1.5, 0.5), on the same circle as in the row before, so just
             // the angles change: 180 to 360 passes the cursor at 270.
             return std::vector{pick(51, c[0], t),
                                online_request{52, record_of({{1, {1.5, 1.0}}, {2, {180.0, 360.0}}, {3, {0.0, 1.0}}})}};
         },
         false, 1, geo_point{1.5, 1.0}},
        {"segment to arc through a collinear point", cmd_segment_to_arc, 1.0 / 128, {{190, 128}, {384, 128}},
         {{1, {{5, S}, {6, E}}}, {1, {}}},
         [&](auto& c, double t) {
             // Pixel (384, 128) is board (3, 1), on the line through S and E, so no circle passes
             // through all three points. The request is still sent, with the midpoint in pair 1
             // and the other pairs at their defaults.
             return std::vector{pick(51, c[0], t), online_request{52, record_of({{1, {1.5, 1.0}}})}};
         },
         false, 1, geo_point{1.5, 1.0}},
        {"segment to arc through its start", cmd_segment_to_arc, 1.0 / 128, {{190, 128}, {128, 128}},
         {{1, {{5, S}, {6, E}}}, {1, {}}},
         [&](auto& c, double t) {
             // The cursor falls on S itself, which leaves two distinct points and no single
             // circle, so the request is the same as for the collinear point.
             return std::vector{pick(51, c[0], t), online_request{52, record_of({{1, {1.5, 1.0}}})}};
         },
         false, 1, geo_point{1.5, 1.0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The fixture outlives the row, so requests and unused answers of the row before must go
        // first, or they would be counted against this one.
        requests.clear();
        answers.assign(r.answers.begin(), r.answers.end());
        // The view is set before the command so that the tool's first draw pass and each board_at
        // below work at this row's scale.
        view() = {400, 300, r.scale, 0.0, 0.0};
        command(r.command);
        // Cleared so that a snap point left by an earlier row cannot satisfy the check after the
        // first click.
        manager.last_snap_point = {};
        std::vector<geo_point> boards;
        // Emptied after the command and its repaint, so the paint count and the order checks cover
        // the clicks alone.
        journal.clear();
        for (std::size_t i = 0; i < r.clicks.size(); ++i) {
            boards.push_back(board_at(r.clicks[i].x, r.clicks[i].y));
            click(r.clicks[i].x, r.clicks[i].y);
            if (i == 0 && r.snap) {
                EXPECT_NEAR(manager.last_snap_point.x, r.snap->x, 1e-12);
                EXPECT_NEAR(manager.last_snap_point.y, r.snap->y, 1e-12);
            }
        }
        // Half the 60-pixel snap square: 30 pixels of board length.
        EXPECT_TRUE(same_requests(requests, r.sent(boards, 30 * r.scale)));
        EXPECT_EQ(outline_tool(manager).has_first(), r.armed_after);
        EXPECT_EQ(count_of(journal, "PaintBoardView()"), r.paints);
        // After an accepted second click the undo items are refreshed first, then the board
        // picture, then the layer list. The delete row is left out of this check.
        if (r.paints == 1 && r.command != cmd_delete_vertex) {
            EXPECT_LT(position(journal, "UpdateUndoRedoItems()"), position(journal, "PaintBoardView()"));
            EXPECT_LT(position(journal, "PaintBoardView()"), position(journal, "SyncLayerList()"));
        }
        // Leaves the tool, so that the row which ends armed does not hand its pick to the next
        // row.
        right_click(0, 0);
    }
}

// Each answer also fills pairs 4 to 7 with usable points, so a tool that looked at the points
// instead of the result would arm itself. The -1 rows hold the segment tools to treating a
// negative result as nothing found.
TEST_F(outline_edit_tools, APickThatFindsNothingLeavesTheToolIdleAndDrawsNothing) {
    const struct row {
        int32_t command;
        int32_t answer;
    } rows[] = {{cmd_move_vertex, 0},   {cmd_add_vertex, 0},     {cmd_move_segment, 0},
                {cmd_move_segment, -1}, {cmd_segment_to_arc, 0}, {cmd_segment_to_arc, -1}};
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.command) + " answering " + std::to_string(r.answer));
        command(r.command);
        answers = {{r.answer, {{4, P}, {5, S}, {6, E}, {7, N}}}};
        move(120, 80);
        // The journal is emptied between the move and the release, so the empty journal expected
        // below speaks for the pick alone.
        journal.clear();
        manager.current().OnLButtonUp({120, 80}, board_at(120, 80), false, false);
        EXPECT_FALSE(outline_tool(manager).has_first());
        EXPECT_EQ(journal, call_journal{});
        // The next move shows the cursor only.
        move(130, 90);
        EXPECT_EQ(overlay.live(), std::vector<std::string>{"cross(130,90)"});
        right_click(130, 90);
        EXPECT_TRUE(manager.is_current(tool_id::select));
    }
}

// In these answers 2 is added for a link to the previous neighbour and 4 for the next, and the
// mode is the answer shifted right by one: 3 gives 1, 5 gives 2, 7 gives 3.
TEST_F(outline_edit_tools, TheSegmentPickSaysWhichNeighboursTheMovedSegmentLinksTo) {
    // S-E moved by the cursor: its midpoint (1.5, 1) lands on pixel (200, 150).
    const geo_point before{0.5, 1.0}, after{2.5, 1.0};
    // Half of the one-inch segment is 64 pixels at 1/128, so the ends stand at 200 - 64 = 136 and
    // 200 + 64 = 264. The neighbours keep their own places, at 0.5 * 128 = 64 and 2.5 * 128 = 320.
    const device_point moved_start{136, 150}, moved_end{264, 150};
    const device_point prev{64, 128}, next{320, 128};
    const struct row {
        int32_t answer;
        int32_t mode;
        std::vector<std::string> links;
    } rows[] = {
        {1, 0, {}},
        {3, 1, {"line" + point_text(moved_start) + point_text(prev)}},
        {5, 2, {"line" + point_text(moved_end) + point_text(next)}},
        {7, 3, {"line" + point_text(moved_start) + point_text(prev), "line" + point_text(moved_end) + point_text(next)}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.answer);
        command(cmd_move_segment);
        manager.Redraw();
        answers = {{r.answer, {{4, before}, {5, S}, {6, E}, {7, after}}}};
        click(190, 128);
        auto& tool = dynamic_cast<tools::dova_doing_ol_moveline&>(manager.current());
        EXPECT_EQ(tool.neighbour_mode(), r.mode);
        move(200, 150);
        std::vector<std::string> want = r.links;
        want.push_back("cross(200,150)");
        want.push_back("line" + point_text(moved_start) + point_text(moved_end));
        // The wanted list is sorted for the comparison with live(), so the order of the push_backs
        // above has no meaning. The order of the two points within a line does matter, since the
        // text is compared.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(overlay.live(), want);
        right_click(200, 150);
    }
}

// Answer 7 claims both links, but the coordinates of 1e50 must overrule it. Turned into pixels
// they would not fit an int32_t.
TEST_F(outline_edit_tools, ANeighbourReportedFarOutIsNoLink) {
    command(cmd_move_segment);
    answers = {{7, {{4, {none, none}}, {5, S}, {6, E}, {7, {none, none}}}}};
    click(190, 128);
    manager.Redraw();
    move(200, 150);
    EXPECT_EQ(overlay.live(), (std::vector<std::string>{"cross(200,150)", "line(136,150)(264,150)"}));
}

// The figure each tool shows between its clicks, from the board points it
// was given, in whatever view is current.
struct armed_row {
    const char* name;
    int32_t command;
    online_answer answer;
    // The fixture is a parameter because pixel_of reads the view at the time of the call. The
    // figure is worked out after the zoom, from board points that the zoom leaves unchanged.
    std::function<std::vector<std::string>(outline_edit_fixture&, device_point cursor, geo_point cursor_board)> figure;
};

std::vector<armed_row> armed_rows() {
    return {
        {"move vertex", cmd_move_vertex, {1, {{4, P}, {5, A}, {6, N}}},
         [](outline_edit_fixture& f, device_point c, geo_point) {
             return std::vector{"line" + point_text(f.pixel_of(P)) + point_text(c),
                                "line" + point_text(f.pixel_of(N)) + point_text(c)};
         }},
        {"add vertex", cmd_add_vertex, {1, {{4, S}, {6, E}}},
         [](outline_edit_fixture& f, device_point c, geo_point) {
             return std::vector{"line" + point_text(f.pixel_of(S)) + point_text(c),
                                "line" + point_text(f.pixel_of(E)) + point_text(c)};
         }},
        {"move segment", cmd_move_segment, {7, {{4, P}, {5, S}, {6, E}, {7, {2.0, 2.0}}}},
         [](outline_edit_fixture& f, device_point, geo_point b) {
             // The segment keeps its length and direction with its midpoint at the cursor, so its
             // ends are 0.5 inches either side of the cursor's board point. Each link runs from a
             // moved end to a neighbour that stays put.
             const device_point a = f.pixel_of({b.x - 0.5, b.y}), e = f.pixel_of({b.x + 0.5, b.y});
             return std::vector{"line" + point_text(a) + point_text(e), "line" + point_text(a) + point_text(f.pixel_of(P)),
                                "line" + point_text(e) + point_text(f.pixel_of({2.0, 2.0}))};
         }},
    };
}

TEST_F(outline_edit_tools, AZoomBetweenTheClicksKeepsTheRubberBandsOnThePickedPoints) {
    for (bool mirrored : {false, true}) {
        for (const armed_row& r : armed_rows()) {
            SCOPED_TRACE(std::string(r.name) + (mirrored ? " mirrored" : ""));
            view() = {400, 300, 1.0 / 128, 0.0, 0.0};
            // The pick is made in the unmirrored view. The flag may still be set from the row
            // before, so it is reset ahead of the command.
            host.bottom_side = false;
            command(r.command);
            answers = {r.answer};
            click(190, 128);
            ASSERT_TRUE(outline_tool(manager).has_first());
            // The wheel: a zoom at the cursor, then the view drawn anew.
            manager.ZoomInAt({100, 100});
            manager.Redraw();
            // The side changes while the tool is armed. OnViewChanged tells the tool, and the
            // redraw then gives it a draw pass in the new view before the cursor moves.
            host.bottom_side = mirrored;
            manager.current().OnViewChanged();
            manager.Redraw();
            const device_point raw{210, 140};
            const geo_point b = board_at(raw.x, raw.y);
            // The fake view's conversions know nothing of mirroring, so the board point comes from
            // raw while the tool gets the pixel as seen: 400 - 210 = 190.
            const device_point shown = mirrored ? device_point{400 - raw.x, raw.y} : raw;
            manager.OnMouseMove(shown, b, false, false);
            std::vector<std::string> want = r.figure(*this, raw, b);
            if (mirrored) {
                // Every point of the figure mirrored across the view.
                for (std::string& line : want) {
                    int ax, ay, bx, by;
                    // A figure that is not a line would leave the four numbers unset, so the test
                    // stops here before using them.
                    ASSERT_EQ(std::sscanf(line.c_str(), "line(%d,%d)(%d,%d)", &ax, &ay, &bx, &by), 4);
                    line = "line" + point_text({400 - ax, ay}) + point_text({400 - bx, by});
                }
            }
            // Added after the mirroring loop because shown is already the mirrored pixel; passing
            // it through the loop would flip it back.
            want.push_back("cross" + point_text(shown));
            std::sort(want.begin(), want.end());
            EXPECT_EQ(overlay.live(), want);
            right_click(shown.x, shown.y);
        }
    }
    host.bottom_side = false;
}

// The arc of "arc(cx,cy),r,start,sweep" in the view's angles (y down).
struct drawn_arc {
    int cx = 0, cy = 0, r = 0;
    double start = 0, sweep = 0;
};

// Lines and crosses fail at the literal "arc(" and are passed over. The first text that yields all
// five numbers is returned, and nullopt means no arc is on the screen.
std::optional<drawn_arc> arc_on(const std::vector<std::string>& live) {
    for (const std::string& s : live) {
        drawn_arc a;
        if (std::sscanf(s.c_str(), "arc(%d,%d),%d,%lf,%lf", &a.cx, &a.cy, &a.r, &a.start, &a.sweep) == 5) return a;
    }
    return std::nullopt;
}

// Half the chord is 64 pixels. A cursor on the chord's middle line and nearer than that (38 or 42
// pixels) gives less than half a circle, one farther away (108 or 122) gives more, which is what
// large says.
TEST_F(outline_edit_tools, TheArcPreviewRunsThroughTheCursorOnEitherSide) {
    // S (128,128) and E (256,128) on the screen; the cursor above, below, and
    // beyond the end, where the arc is the larger part of its circle.
    const struct row {
        const char* name;
        device_point cursor;
        bool large;
    } rows[] = {{"above", {192, 90}, false}, {"below", {192, 170}, false},
                {"far above", {192, 20}, true}, {"far below", {192, 250}, true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        command(cmd_segment_to_arc);
        answers = {{1, {{5, S}, {6, E}}}};
        click(190, 128);
        move(r.cursor.x, r.cursor.y);
        const std::optional<drawn_arc> a = arc_on(overlay.live());
        ASSERT_TRUE(a.has_value());
        EXPECT_GT(a->sweep, 0.0);
        EXPECT_EQ(a->sweep > 180.0, r.large);
        // The middle of the arc lies on the cursor's side of the chord, on its circle.
        const double mid = (a->start + a->sweep / 2) * tools::deg_to_rad;
        // The sine is added, not subtracted, because y grows downwards on the screen and the
        // angles are measured the same way.
        const double my = a->cy + a->r * std::sin(mid);
        const double mx = a->cx + a->r * std::cos(mid);
        // The cursor sits midway between 128 and 256, so the middle of the arc has its x, 192.
        // Centre and radius are read as whole pixels, hence the margin of 2.
        EXPECT_NEAR(mx, 192.0, 2.0);
        EXPECT_EQ(my < 128.0, r.cursor.y < 128);
        right_click(r.cursor.x, r.cursor.y);
    }
}

TEST_F(outline_edit_tools, TheRightButtonReturnsToTheSelectToolFromEitherState) {
    for (int32_t command_id : {cmd_move_vertex, cmd_move_segment, cmd_add_vertex, cmd_delete_vertex, cmd_segment_to_arc}) {
        for (bool armed : {false, true}) {
            SCOPED_TRACE(std::to_string(command_id) + (armed ? " armed" : " idle"));
            command(command_id);
            // Taken before the right click, since afterwards the current tool is the select tool
            // and the cast would throw. The same object is then asked whether it dropped its pick.
            tools::outline_edit_tool& tool = outline_tool(manager);
            // The delete tool works with a single click and has no armed state, so its armed turn
            // runs like the idle one.
            if (armed && command_id != cmd_delete_vertex) {
                answers = {{7, {{4, P}, {5, S}, {6, E}, {7, N}}}};
                click(190, 128);
                ASSERT_TRUE(tool.has_first());
            }
            right_click(190, 128);
            EXPECT_FALSE(tool.has_first());
            EXPECT_TRUE(manager.is_current(tool_id::select));
        }
    }
}

TEST_F(outline_edit_tools, TipsFollowTheClicksWhenTipsAreOn) {
    // Set before the command, because the first tip is expected as soon as the tool becomes
    // current.
    settings.g_show_dotip = 1;
    command(cmd_move_segment);
    EXPECT_EQ(host.info_text, u"Move `Line:  get line...");
    // The second answer must be nonzero: an accepted move ends the edit and brings back the first
    // tip, while a refused one would leave the tool armed.
    answers = {{1, {{5, S}, {6, E}}}, {1, {}}};
    click(190, 128);
    EXPECT_EQ(host.info_text, u"Move `Line: move to...");
    click(200, 150);
    EXPECT_EQ(host.info_text, u"Move `Line:  get line...");
}

// Random moves, clicks with scripted answers, zooms and right clicks: after
// every event the inverting screen holds exactly what the tool's next erase
// pass takes away. A stray figure would stay inverted on the view.
class outline_edit_property : public outline_edit_fixture {
protected:
    std::vector<std::string> erase_pass() { return ErasePassFigures(manager, host, overlay); }
};

TEST_F(outline_edit_property, TheScreenHoldsOnlyTheCursorAndTheCurrentFigure) {
    for (int32_t command_id : {cmd_delete_vertex, cmd_move_vertex, cmd_add_vertex, cmd_move_segment, cmd_segment_to_arc}) {
        // Each tool gets its own fixed seed, so a failure comes back at the same step. The
        // distributions are not specified bit for bit, so another standard library may play other
        // events.
        std::mt19937 random(11 + static_cast<unsigned>(command_id));
        std::uniform_int_distribution<int32_t> x_of(0, 399), y_of(0, 299), what(0, 99), pick(0, 3);
        // Three inches are 384 pixels at the starting scale, so reported points can also fall
        // below the 300-pixel view.
        std::uniform_real_distribution<double> inches(0.0, 3.0);
        // One point in four is the far-out value, so neighbours that must not be linked turn up
        // among ordinary ones.
        const auto point = [&] { return pick(random) == 0 ? geo_point{none, none} : geo_point{inches(random), inches(random)}; };
        const auto start = [&] {
            command(command_id);
            manager.Redraw();
        };
        view() = {400, 300, 1.0 / 128, 0.0, 0.0};
        start();
        int zoom = 0;
        // A click can be drawn before the first move, so the cursor needs a place from the start.
        device_point cursor{200, 150};
        for (int step = 0; step < 200; ++step) {
            std::string event;
            // Out of 100 values, 50 are moves, 30 clicks, 10 zooms and 10 right clicks.
            const int32_t w = what(random);
            if (w < 50) {
                cursor = {x_of(random), y_of(random)};
                move(cursor.x, cursor.y);
                event = "move" + point_text(cursor);
            } else if (w < 80) {
                const int32_t answer = std::array<int32_t, 5>{0, 1, 3, 5, 7}[static_cast<std::size_t>(pick(random) + 1) % 5];
                // Pairs 5 and 6 stay finite because they hold the segment's own ends; pairs 4 and
                // 7 may be far out. Assigning a fresh script drops any answer left from an earlier
                // click.
                answers = {{answer, {{4, point()}, {5, {inches(random), inches(random)}}, {6, {inches(random), inches(random)}}, {7, point()}}}};
                manager.current().OnLButtonUp(cursor, board_at(cursor.x, cursor.y), false, false);
                event = "click" + point_text(cursor) + " answered " + std::to_string(answer);
            } else if (w < 90) {
                // At most three steps either way keeps every pixel in range.
                const bool in = zoom < 3 && (zoom <= -3 || pick(random) < 2);
                in ? manager.ZoomInAt(cursor) : manager.ZoomOutAt(cursor);
                // zoom is the number of steps in minus steps out. At 3 the next zoom must go out,
                // at -3 it must go in, and in between both are equally likely.
                zoom += in ? 1 : -1;
                manager.Redraw();
                event = in ? "zoom in" : "zoom out";
            } else {
                right_click(cursor.x, cursor.y);
                event = "right click";
            }
            // Read before the erase pass runs, because that pass is given the same overlay.
            const std::vector<std::string> screen = overlay.live();
            const std::vector<std::string> current = erase_pass();
            std::ostringstream shown;
            for (const std::string& s : screen) shown << s << " ";
            // Stops at the first mismatch, since a stray figure would carry over into the steps
            // that follow. The tool, step and event in the message, with the fixed seed, are
            // enough to replay it.
            ASSERT_EQ(screen, current) << command_id << " step " << step << " after " << event << "\n screen: " << shown.str();
            // A right click ends in the select tool, so the tool under test is started again. This
            // comes after the comparison, so the screen left by the right click is checked too.
            if (manager.is_current(tool_id::select)) start();
        }
        right_click(cursor.x, cursor.y);
    }
}

}  // namespace
}  // namespace dova::test
