/*
 * Checks the planning of frames and guide lines around a board, the placing of a text block
 * against them, and the way the result reaches boardcore. PlanFrame turns a frame_request into a
 * frame_plan: elements in drawing order, each a polyline or an arc path, and a reference box that
 * TextBlockOffset uses for the text. AddFrameElements then sends the elements one by one through
 * an export table, which the tests fill with recording functions that write to globals. The
 * remaining tests cover the listing of the frame folder, the conversion of typed lengths to
 * inches, and the choice between project and Gerber readers for a frame file.
 */
#include "dialogs/annotation/frame_generator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "common/boardcore_api.h"
#include "dialogs/annotation/text_template_set.h"
#include "services/ini_store.h"

namespace {

using namespace dova::dialogs::annotation;

constexpr double tol = 1e-12;

// An element carries either points or arcs, so the arcs must be empty here. A wrong count returns
// from this helper only, which stops the loop from indexing past the end while the calling test
// goes on.
void expect_points(const frame_element& e, std::vector<geo_point> want, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(e.arcs.empty());
    ASSERT_EQ(e.points.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(e.points[i].x, want[i].x, tol) << i;
        EXPECT_NEAR(e.points[i].y, want[i].y, tol) << i;
    }
}

// One expected record of an arc path: a centre, a diameter (not a radius) and two angles in
// degrees. A row with diameter 0 is a plain point of the path, where a straight part begins or
// ends.
struct arc_row {
    double x, y, diameter, from, to;
};
void expect_arcs(const frame_element& e, std::vector<arc_row> want, const char* what) {
    SCOPED_TRACE(what);
    // The sign of kind marks the first element of a plan, so only its size tells an arc path from
    // a polyline.
    EXPECT_EQ(std::abs(e.kind), frame_kind_arc_path);
    EXPECT_TRUE(e.points.empty());
    ASSERT_EQ(e.arcs.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(e.arcs[i].x, want[i].x, tol) << i;
        EXPECT_NEAR(e.arcs[i].y, want[i].y, tol) << i;
        EXPECT_NEAR(e.arcs[i].diameter, want[i].diameter, tol) << i;
        EXPECT_EQ(e.arcs[i].start_angle, want[i].from) << i;
        EXPECT_EQ(e.arcs[i].end_angle, want[i].to) << i;
        EXPECT_EQ(e.arcs[i].width, 0.0);
    }
}

// A board from (0, 0) to (10, 4): the frame is centred on (5, 2).
frame_request frame_only(FrameStyle style, double length, double width, double corner) {
    frame_request q;
    // A 6 x 2 frame, used in many tests below, therefore runs from (2, 1) to (8, 3).
    q.board = {0.0, 0.0, 10.0, 4.0};
    q.style = style;
    q.length = length;
    q.width = width;
    q.corner = corner;
    return q;
}

TEST(FrameGenerator, LinesInTableOrderOutsideTheBoard) {
    frame_request q;
    q.board = {1.0, 2.0, 9.0, 6.0};
    q.line_distance = 0.5;
    q.angle_line_length = 0.3;
    q.centre_line_length = 0.2;
    q.centre_lines = q.angle_lines = true;
    const frame_plan plan = PlanFrame(q);
    ASSERT_EQ(plan.elements.size(), 12u);
    // The board's edges pushed out by the line distance of 0.5: 1 - 0.5 = 0.5 on the left, 9 + 0.5
    // = 9.5 on the right. mx and my are the board's middle.
    const double xl = 0.5, yb = 1.5, xr = 9.5, yt = 6.5, mx = 5.0, my = 4.0, la = 0.3, lc = 0.2;
    // The rows go clockwise from the middle of the left side. Each corner has two rows, one for
    // each of its strokes, and the centre lines sit at indexes 0, 3, 6 and 9.
    const std::vector<geo_point> want[] = {
        {{xl + lc, my}, {xl, my}}, {{xl, yt - la}, {xl, yt}}, {{xl, yt}, {xl + la, yt}}, {{mx, yt - lc}, {mx, yt}},
        {{xr - la, yt}, {xr, yt}}, {{xr, yt}, {xr, yt - la}}, {{xr - lc, my}, {xr, my}}, {{xr, yb + la}, {xr, yb}},
        {{xr, yb}, {xr - la, yb}}, {{mx, yb + lc}, {mx, yb}}, {{xl + la, yb}, {xl, yb}}, {{xl, yb}, {xl, yb + la}},
    };
    for (std::size_t i = 0; i < 12; ++i) {
        // The temporary string lives until the call returns, so its c_str() stays valid for the
        // trace inside expect_points.
        expect_points(plan.elements[i], want[i], std::to_string(i + 1).c_str());
        EXPECT_EQ(plan.elements[i].kind, i == 0 ? 11 : -11);  // one undo step: only the first empties the layer
    }
    EXPECT_EQ(plan.reference_kind, TextReference::Lines);
    EXPECT_TRUE(plan.below);
    EXPECT_NEAR(plan.reference.x1, xl, tol);
    EXPECT_NEAR(plan.reference.y2, yt, tol);

    q.angle_lines = false;  // only the four centre lines: rows 1, 4, 7, 10
    const frame_plan centres = PlanFrame(q);
    ASSERT_EQ(centres.elements.size(), 4u);
    // The stride of 3 picks the centre lines out of the full table. Leaving rows out must not
    // change the order of the others, and the first one left must carry the positive kind.
    for (std::size_t i = 0; i < 4; ++i) expect_points(centres.elements[i], want[3 * i], "centre");
    EXPECT_EQ(centres.elements[0].kind, 11);
}

TEST(FrameGenerator, EmptyBoardMakesNothing) {
    frame_request q = frame_only(FrameStyle::FullBorder, 5.0, 5.0, 0.0);
    q.centre_lines = true;
    // The right edge, 0, lies left of the left edge, 1. Both a border and centre lines are asked
    // for, and neither may be made.
    q.board = {1.0, 1.0, 0.0, 2.0};
    const frame_plan plan = PlanFrame(q);
    EXPECT_TRUE(plan.empty_board);
    EXPECT_TRUE(plan.elements.empty());
}

TEST(FrameGenerator, FullBorderSquareAndRounded) {
    // The negative length counts by its size: -6 gives the same frame as 6.
    const frame_plan square = PlanFrame(frame_only(FrameStyle::FullBorder, -6.0, 2.0, 0.0));
    ASSERT_EQ(square.elements.size(), 1u);
    EXPECT_EQ(square.elements[0].kind, 11);
    // The square border is one polyline that repeats its first point to close, hence five points
    // for four sides.
    expect_points(square.elements[0], {{2, 1}, {2, 3}, {8, 3}, {8, 1}, {2, 1}}, "square");
    EXPECT_EQ(square.reference_kind, TextReference::Frame);
    EXPECT_FALSE(square.below);

    const frame_plan round = PlanFrame(frame_only(FrameStyle::FullBorder, 6.0, 2.0, 0.5));
    ASSERT_EQ(round.elements.size(), 1u);
    EXPECT_EQ(round.elements[0].kind, 15);
    expect_arcs(round.elements[0],
                {{7.5, 1.5, 1, 270, 360}, {7.5, 2.5, 1, 0, 90}, {2.5, 2.5, 1, 90, 180}, {2.5, 1.5, 1, 180, 270},
                 {7.5, 1, 0, 0, 0}},
                "rounded");
    // The text sits between the rounded corners.
    EXPECT_NEAR(round.reference.x1, 2.5, tol);
    EXPECT_NEAR(round.reference.x2, 7.5, tol);
}

TEST(FrameGenerator, CornerRadiusIsCutToHalfTheShorterSide) {
    // Half the shorter side is the limit: 4 / 2 = 2 in the first row and 3 / 2 = 1.5 in the
    // second. In the third, 0.5 is below the limit and passes unchanged.
    EXPECT_DOUBLE_EQ(FrameCornerRadius(10.0, 4.0, 5.0), 2.0);
    EXPECT_DOUBLE_EQ(FrameCornerRadius(3.0, 4.0, 5.0), 1.5);
    EXPECT_DOUBLE_EQ(FrameCornerRadius(10.0, 4.0, 0.5), 0.5);
    const frame_plan plan = PlanFrame(frame_only(FrameStyle::FullBorder, 10.0, 4.0, 5.0));
    EXPECT_DOUBLE_EQ(plan.elements[0].arcs[0].diameter, 4.0);
}

TEST(FrameGenerator, BrokenBorderSquareCutsEachSide) {
    // Frame 6 x 2 from (2, 1) to (8, 3); nx 2 breaks of 0.6 in each horizontal side.
    frame_request q = frame_only(FrameStyle::BrokenBorder, 6.0, 2.0, 0.0);
    q.breaks_x = 2;
    q.gap = 0.6;
    const frame_plan plan = PlanFrame(q);
    // Two breaks leave three pieces on the top and on the bottom, while the left and right sides
    // have no breaks and stay whole: 3 + 3 + 1 + 1.
    ASSERT_EQ(plan.elements.size(), 8u);
    // The pieces share what the breaks leave. Along the top they run from 2 to 3.6, 4.2 to 5.8 and
    // 6.4 to 8.
    const double s = (6.0 - 1.2) / 3.0;  // 1.6
    expect_points(plan.elements[0], {{2, 1}, {2, 3}}, "left");
    expect_points(plan.elements[1], {{2, 3}, {2 + s, 3}}, "top 0");
    expect_points(plan.elements[2], {{2 + s + 0.6, 3}, {2 + 2 * s + 0.6, 3}}, "top 1");
    expect_points(plan.elements[3], {{2 + 2 * (s + 0.6), 3}, {8, 3}}, "top 2");
    expect_points(plan.elements[4], {{8, 3}, {8, 1}}, "right");
    // The loop runs clockwise, so the bottom is drawn from right to left and its pieces come in
    // falling order.
    expect_points(plan.elements[5], {{8, 1}, {2 + 2 * (s + 0.6), 1}}, "bottom 2");
    expect_points(plan.elements[7], {{2 + s, 1}, {2, 1}}, "bottom 0");

    // Breaks that use up a side leave that side out.
    q.breaks_x = 1;
    q.breaks_y = 2;
    q.gap = 1.0 - 0.5e-5;  // ny * g is within 1e-5 of the width
    const frame_plan no_sides = PlanFrame(q);
    // The single break in x cuts the top and bottom into two pieces each; the upright sides are
    // gone. The level check below confirms that only horizontal pieces are left.
    ASSERT_EQ(no_sides.elements.size(), 4u);
    for (const frame_element& e : no_sides.elements) EXPECT_NEAR(e.points[0].y, e.points[1].y, tol);

    q.breaks_x = q.breaks_y = 0;  // no breaks at all: the full border
    EXPECT_EQ(PlanFrame(q).elements.size(), 1u);
    EXPECT_EQ(PlanFrame(q).elements[0].points.size(), 5u);
}

TEST(FrameGenerator, BrokenBorderRoundedPiecesInOrder) {
    // Frame 6 x 2 from (2, 1) to (8, 3), r 0.5, nx 2 breaks of 0.5, ny 0.
    frame_request q = frame_only(FrameStyle::BrokenBorder, 6.0, 2.0, 0.5);
    q.breaks_x = 2;
    q.gap = 0.5;
    const frame_plan plan = PlanFrame(q);
    // The corners take 2 * 0.5 off each side first. Along x, 6 - 1 leaves 5, two breaks of 0.5
    // leave 4, and three pieces get 4 / 3 each.
    const double sx = (6.0 - 1.0 - 1.0) / 3.0, sy = 1.0;  // sy: the whole straight part
    // Each corner is one path with its arc and the straight parts beside it, so only the middle
    // pieces of the bottom and top are separate: 4 + 2.
    ASSERT_EQ(plan.elements.size(), 6u);
    expect_arcs(plan.elements[0], {{2, 1.5, 0, 0, 0}, {2.5, 1.5, 1, 180, 270}, {2.5 + sx, 1, 0, 0, 0}},
                "bottom-left, ny 0 starts at its arc");
    expect_points(plan.elements[1], {{2.5 + sx + 0.5, 1}, {2.5 + 2 * sx + 0.5, 1}}, "bottom middle");
    // With no breaks in y the right side belongs to this piece, which ends at (8, 2.5), just where
    // the top-right one starts. The top-left piece covers the left side in the same way, so
    // neither side is drawn twice.
    expect_arcs(plan.elements[2], {{7.5 - sx, 1, 0, 0, 0}, {7.5, 1.5, 1, 270, 360}, {8, 1.5 + sy, 0, 0, 0}},
                "bottom-right");
    expect_arcs(plan.elements[3], {{8, 2.5, 0, 0, 0}, {7.5, 2.5, 1, 0, 90}, {7.5 - sx, 3, 0, 0, 0}}, "top-right");
    expect_points(plan.elements[4], {{2.5 + 2 * sx + 0.5, 3}, {2.5 + sx + 0.5, 3}}, "top middle");
    expect_arcs(plan.elements[5], {{2.5 + sx, 3, 0, 0, 0}, {2.5, 2.5, 1, 90, 180}, {2, 2.5 - sy, 0, 0, 0}}, "top-left");
    EXPECT_EQ(plan.elements[0].kind, 15);
    EXPECT_EQ(plan.elements[1].kind, -11);
    EXPECT_EQ(plan.elements[2].kind, -15);

    // nx 0: the horizontal pieces start at their arcs.
    q.breaks_x = 0;
    q.breaks_y = 1;
    const frame_plan tall = PlanFrame(q);
    ASSERT_EQ(tall.elements.size(), 4u);  // one break: no middle segments
    EXPECT_NEAR(tall.elements[1].arcs[0].x, 7.5, tol);
    EXPECT_NEAR(tall.elements[3].arcs[0].x, 2.5, tol);
    // The straight part of the upright side is 1. One break of 0.5 leaves two pieces of 0.25, so
    // the bottom-left path starts at y 1.75.
    EXPECT_NEAR(tall.elements[0].arcs[0].y, 1.5 + (2.0 - 1.0 - 0.5) / 2.0, tol);
}

TEST(FrameGenerator, FourCornersSquareAndRounded) {
    const frame_plan square = PlanFrame(frame_only(FrameStyle::FourCorners, 8.0, 4.0, 0.0));
    ASSERT_EQ(square.elements.size(), 4u);
    // Frame (1, 0) to (9, 4): quarter lengths 2 and 1.
    expect_points(square.elements[0], {{1, 3}, {1, 4}, {3, 4}}, "top-left");
    expect_points(square.elements[1], {{7, 4}, {9, 4}, {9, 3}}, "top-right");
    expect_points(square.elements[2], {{9, 1}, {9, 0}, {7, 0}}, "bottom-right");
    expect_points(square.elements[3], {{3, 0}, {1, 0}, {1, 1}}, "bottom-left");

    const frame_plan round = PlanFrame(frame_only(FrameStyle::FourCorners, 8.0, 4.0, 1.5));
    ASSERT_EQ(round.elements.size(), 4u);
    // r 1.5: the straight parts are 0.5 along x and none along y.
    expect_arcs(round.elements[0], {{7, 0, 0, 0, 0}, {7.5, 1.5, 3, 270, 360}, {9, 1.5, 0, 0, 0}}, "bottom-right");
    expect_arcs(round.elements[1], {{9, 2.5, 0, 0, 0}, {7.5, 2.5, 3, 0, 90}, {7, 4, 0, 0, 0}}, "top-right");
    expect_arcs(round.elements[2], {{3, 4, 0, 0, 0}, {2.5, 2.5, 3, 90, 180}, {1, 2.5, 0, 0, 0}}, "top-left");
    expect_arcs(round.elements[3], {{1, 1.5, 0, 0, 0}, {2.5, 1.5, 3, 180, 270}, {3, 0, 0, 0, 0}}, "bottom-left");
    EXPECT_EQ(round.elements[3].kind, -15);
}

TEST(FrameGenerator, TextBlockGoesAgainstLinesFrameOrBoard) {
    constexpr double k = 0.7874015748031497;  // 20 mm
    // The box does not start at x 0, so an offset that ignores the text's own left edge would show
    // in the BottomLeft rows.
    const geo_rect text{0.1, -0.3, 2.1, 0.0};  // 2 wide, 0.3 high
    struct row {
        const char* name;
        frame_request request;
        TextPosition position;
        double dx, dy;
    };
    // Both lines and a frame are present, and the lines win as the reference. At distance 1 their
    // box runs from (-1, -1) to (11, 5).
    frame_request lines_and_frame = frame_only(FrameStyle::FullBorder, 6.0, 2.0, 0.0);
    lines_and_frame.line_distance = 1.0;
    lines_and_frame.angle_lines = true;
    frame_request zero_frame = frame_only(FrameStyle::FullBorder, 6.0, 0.0, 0.0);
    // Below the reference the text height and the 20 mm gap are subtracted from the bottom edge;
    // inside a frame they are added. For the frame row that is 1 + 0.3 + 0.7874 = 2.0874.
    const row rows[] = {
        {"against the lines, below", lines_and_frame, TextPosition::BottomLeft, -1.0 + k - 0.1, -1.0 - 0.3 - k},
        {"against the frame, inside", frame_only(FrameStyle::FullBorder, 6.0, 2.0, 0.0), TextPosition::Middle,
         2.0 + (6.0 - 2.0) / 2.0, 1.0 + 0.3 + k},
        {"frame of no width: the board", zero_frame, TextPosition::BottomRight, 10.0 - 2.0 - k, 0.0 - 0.3 - k},
        {"no frame: the board", frame_only(FrameStyle::None, 0.0, 0.0, 0.0), TextPosition::BottomLeft, k - 0.1,
         -0.3 - k},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const frame_plan plan = PlanFrame(r.request);
        // The offset is how far the text must be moved, not where it ends up.
        const geo_point offset = TextBlockOffset(plan.reference, plan.below, r.position, text);
        EXPECT_NEAR(offset.x, r.dx, 1e-12);
        EXPECT_NEAR(offset.y, r.dy, 1e-12);
    }
}

TEST(FrameGenerator, ButtonsAndFileNames) {
    EXPECT_EQ(FrameStyleOfButtons(false, false, false, false), FrameStyle::None);
    // When several buttons are down the later one wins: the third beats the first here, and the
    // fourth beats all in the next line.
    EXPECT_EQ(FrameStyleOfButtons(true, false, true, false), FrameStyle::FourCorners);
    EXPECT_EQ(FrameStyleOfButtons(true, true, true, true), FrameStyle::FrameFile);
    EXPECT_EQ(TextPositionOfButtons(false, false), TextPosition::BottomLeft);
    EXPECT_EQ(TextPositionOfButtons(true, false), TextPosition::Middle);
    EXPECT_EQ(TextPositionOfButtons(true, true), TextPosition::BottomRight);

    EXPECT_TRUE(IsProjectFrameFile("x.dova"));
    EXPECT_FALSE(IsProjectFrameFile("x.dova.gbr"));
    EXPECT_FALSE(IsProjectFrameFile("frame.gbr"));
    EXPECT_FALSE(IsProjectFrameFile("a.dova.b.dova"));  // only the first ".dova" counts

    frame_element e;
    e.points = {{1, 2}, {3, 4}};
    const std::vector<geo_point> data = PolylineElementData(e);
    // A leading (0, 0) pair goes in front of the points, so two points become three entries.
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0].x, 0.0);
    EXPECT_EQ(data[0].y, 0.0);
    EXPECT_EQ(data[2].y, 4.0);
}

// What boardcore received: mode, kind, polarity and the values sent.
struct received_add {
    void* work;
    int32_t mode, count, kind, polarity;
    std::vector<double> values;
};
// The export table holds plain function addresses, so the recorder cannot capture anything and
// writes to these globals instead. A test must clear them before it counts.
std::vector<received_add> received;
std::vector<std::string> hook_log;

void record_add(void* work, int32_t mode, const geo_point* data, int32_t count, int32_t kind, int32_t polarity) {
    received_add r{work, mode, count, kind, polarity, {}};
    // The pointer is typed as points for both shapes, but an arc path sends records of six
    // doubles. count is in records, so five arc records mean 30 values.
    const std::size_t per = std::abs(kind) == frame_kind_arc_path ? 6 : 2;
    const double* v = reinterpret_cast<const double*>(data);
    // The values are copied out, so the checks do not depend on the sender's buffer after the
    // call.
    r.values.assign(v, v + per * static_cast<std::size_t>(count));
    received.push_back(std::move(r));
    hook_log.push_back("add");
}

TEST(FrameGenerator, ElementsGoToTheCornerLinesLayerDarkWithTheHooksAround) {
    frame_request q = frame_only(FrameStyle::FullBorder, 6.0, 2.0, 0.5);
    q.centre_lines = true;
    q.centre_line_length = 0.25;
    const frame_plan plan = PlanFrame(q);
    // Four centre lines and one border; the lines come first, so the border is the element with
    // index 4.
    ASSERT_EQ(plan.elements.size(), 5u);
    BoardcoreExportTable core{};
    EXPECT_EQ(AddFrameElements(core, nullptr, plan.elements, {}), 0) << "no export: nothing";
    core._EDIT_bmp_gbr_add = &record_add;
    received.clear();
    hook_log.clear();
    int work = 0;
    const frame_add_hooks hooks{[] { hook_log.push_back("before"); }, [] { hook_log.push_back("after"); }};
    EXPECT_EQ(AddFrameElements(core, &work, plan.elements, hooks), 5);
    ASSERT_EQ(received.size(), 5u);
    // Each of the five elements logs before, add and after. The hooks run around every element,
    // not once around the whole plan.
    EXPECT_EQ(hook_log.size(), 15u);
    EXPECT_EQ(hook_log[0], "before");
    EXPECT_EQ(hook_log[1], "add");
    EXPECT_EQ(hook_log[2], "after");
    // The first centre line: stroke width and height 0, then its two points.
    EXPECT_EQ(received[0].work, &work);
    EXPECT_EQ(received[0].mode, -3);
    EXPECT_EQ(received[0].kind, 11);
    EXPECT_EQ(received[0].polarity, 1);
    EXPECT_EQ(received[0].count, 3);
    // count is 3 for a line of two points because the leading pair of zeros is counted too.
    EXPECT_EQ(received[0].values, (std::vector<double>{0, 0, 0.25, 2, 0, 2}));
    // The rounded border: five arc records of six values each.
    EXPECT_EQ(received[4].kind, -15);
    EXPECT_EQ(received[4].count, 5);
    // A record holds width, x, y, diameter, start angle and end angle, in that order. Arc paths
    // have no leading pair, so index 0 is already the first width, and index 29 is the end angle
    // of the closing point.
    EXPECT_EQ(received[4].values[0], 0.0);
    EXPECT_EQ(received[4].values[1], 7.5);
    EXPECT_EQ(received[4].values[3], 1.0);
    EXPECT_EQ(received[4].values[4], 270.0);
    EXPECT_EQ(received[4].values[29], 0.0);
}

}  // namespace

namespace {

TEST(FrameFolder, ListsOnlyRegularFilesSorted) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(::testing::TempDir()) / "frame_listing";
    // Leftovers of an interrupted run must go first, because creating the links or the pipe again
    // over existing ones would fail.
    fs::remove_all(folder);
    fs::create_directories(folder / "sub.gbr");
    // b is created before a, so the sorted result does not simply follow the order of creation.
    std::ofstream(folder / "b.gbr") << "G04*";
    std::ofstream(folder / "a.dova") << "";
    fs::create_symlink(folder / "sub.gbr", folder / "link_to_folder");
    fs::create_symlink(folder / "missing", folder / "dangling.gbr");
    // A pipe has the right ending but is no regular file, and opening one for reading can block
    // until something writes to it.
    ASSERT_EQ(::mkfifo((folder / "pipe.gbr").c_str(), 0600), 0);
    // The folder, the link to it, the dangling link and the pipe are all left out. The empty
    // a.dova stays, since only the kind of entry matters and not its size.
    EXPECT_EQ(ListFrameFiles(folder), (std::vector<std::string>{"a.dova", "b.gbr"}));
    // A folder that does not exist gives an empty list instead of an exception.
    EXPECT_TRUE(ListFrameFiles(folder / "none").empty());
    fs::remove_all(folder);

    EXPECT_EQ(FrameFolder().filename(), "frame");
}

}  // namespace

namespace {

TEST(FrameLines, TemplateTextsInTheDisplayUnitBecomeInchesAndAreKept) {
    TextTemplateSet set;
    // A trailing unit and a leading space are both accepted, while text without a number counts as
    // 0. The second argument is the number of display units in an inch, so 25.4 becomes 1.
    set.angle_line_length = u"25.4mm";
    set.centre_line_length = u" 12.7";
    set.line_distance = u"abc";
    const frame_line_lengths l = LineLengthsOfTemplates(set, 25.4);
    EXPECT_DOUBLE_EQ(l.angle, 1.0);
    EXPECT_DOUBLE_EQ(l.centre, 0.5);
    EXPECT_EQ(l.distance, 0.0);
    // A scale of 0 gives a length of 0 rather than a division by zero.
    EXPECT_EQ(LineLengthsOfTemplates(set, 0.0).angle, 0.0);

    // Frame sides: the field joined with the adjustment, in the display unit.
    EXPECT_DOUBLE_EQ(FrameSideInches(u"300", u"+100", 25.4) * 25.4, 400.0);
    EXPECT_DOUBLE_EQ(FrameSideInches(u"300", u"", 25.4) * 25.4, 300.0);
    // "-300*2" is -600, and the side is returned as its size, 600.
    EXPECT_DOUBLE_EQ(FrameSideInches(u"-300", u"*2", 1.0), 600.0);

    CIni env;
    // An old value under "a" shows that storing resets this key to 0 and does not just leave it
    // alone.
    env.WriteDouble("CDialog_form_addsideline", "a", 7.0);
    StoreLineLengths(env, {1.0, 0.5, 0.25});
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(env.GetDouble("CDialog_form_addsideline", "a", -1), 0.0);
    EXPECT_EQ(env.GetDouble("CDialog_form_addsideline", "b", -1), 1.0);
    EXPECT_EQ(env.GetDouble("CDialog_form_addsideline", "c", -1), 0.25);
    EXPECT_EQ(env.GetDouble("CDialog_form_addsideline", "d", -1), 0.5);
}

}  // namespace

namespace {

// Holds what the last reader call received. result is an input instead: a test sets it to 0 to
// make record_gerber fail.
struct frame_read_log {
    std::string call, path;
    int32_t type = 0, row = 0, result = 1;
    void* options = nullptr;
} frame_reads;

int32_t record_gerber(void*, const void* path, boardcore_progress_fn, int32_t type, void* options, int32_t row) {
    frame_reads.call = "gerber";
    // The Gerber reader gets a zero-terminated UTF-16 path, while the project reader below gets a
    // narrow one.
    const std::u16string wide = static_cast<const char16_t*>(path);
    frame_reads.path.assign(wide.begin(), wide.end());  // ASCII in these tests
    frame_reads.type = type;
    frame_reads.options = options;
    frame_reads.row = row;
    return frame_reads.result;
}
int32_t record_project(void*, const char* path) {
    frame_reads.call = "project";
    frame_reads.path = path;
    // This reader reports success every time, so in the project cases only the item count can lead
    // to a message.
    return 1;
}

TEST(FrameFile, ProjectOrGerberAndAMessageWhenNothingLanded) {
    BoardcoreExportTable core{};
    core._readGerbData_tolay = &record_gerber;
    core._add_file_to_lays = &record_project;
    int options = 0;
    int32_t items = 3;
    // Captured by reference, so setting items to 0 later changes what ReadFrameFile sees through
    // the same callback.
    const auto count = [&] { return items; };
    const std::filesystem::path folder = "/u/frame";

    EXPECT_EQ(ReadFrameFile(core, nullptr, folder, "x.dova", &options, 2, nullptr, count), "");
    EXPECT_EQ(frame_reads.call, "project");
    EXPECT_EQ(frame_reads.path, "/u/frame/x.dova");

    // The ending decides: ".dova" in the middle of a name still goes to the Gerber reader, and the
    // options and row arrive unchanged.
    EXPECT_EQ(ReadFrameFile(core, nullptr, folder, "x.dova.gbr", &options, 2, nullptr, count), "");
    EXPECT_EQ(frame_reads.call, "gerber");
    EXPECT_EQ(frame_reads.path, "/u/frame/x.dova.gbr");
    EXPECT_EQ(frame_reads.type, 1);
    EXPECT_EQ(frame_reads.options, &options);
    EXPECT_EQ(frame_reads.row, 2);

    // items is still 3 here, so the message comes from the reader's result alone.
    frame_reads.result = 0;  // the reader failed
    EXPECT_EQ(ReadFrameFile(core, nullptr, folder, "bad.gbr", &options, 2, nullptr, count),
              "Cannot read frame file /u/frame/bad.gbr");
    frame_reads.result = 1;
    items = 0;  // a project without items
    EXPECT_EQ(ReadFrameFile(core, nullptr, folder, "empty.dova", &options, 2, nullptr, count),
              "Cannot read frame file /u/frame/empty.dova");
    // An empty table has neither reader, and that too must end in a message rather than a call
    // through a null pointer.
    EXPECT_NE(ReadFrameFile(BoardcoreExportTable{}, nullptr, folder, "x.gbr", &options, 0, nullptr, count), "");
}

}  // namespace

