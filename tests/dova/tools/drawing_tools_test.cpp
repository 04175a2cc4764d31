// The drawing tools' click scripts over the recording boardcore: each gives
// exactly the shapes it should add, in kind, points, target layer and
// polarity, and the corner cases of circles, arcs and the 45-degree mode.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "drawing_tool_fixture.h"
#include "tools/arc_tools.h"
#include "tools/line_tools.h"
#include "tools/two_point_tools.h"

namespace dova::test {
namespace {

using tools::tool_id;

constexpr int32_t row10 = 10;  // the selected row 0, as an add target
constexpr double w = 0.0625;   // a panel width exact in binary [inches]
const double c45 = std::sqrt(0.5);

class drawing_tools : public drawing_tool_fixture {};

// A view pixel is 1/128 inch, so click(192, 128) lands on (1.5, 1). Expected shapes read target,
// points, kind, polarity. A circle is its centre and a point one radius to the right: the clicks
// at (0, 1), (1, 0) and (2, 1) give {1, 1} and {2, 1}. The round lines and the rectangle outlines
// lead with a point that holds the width twice, which is why a polyline of three vertices has four
// points.
TEST_F(drawing_tools, EachToolsClickScriptAddsExactlyItsShapes) {
    tools::line_corners wide{};
    // The wide line's row sets a panel width of 0.25, and its corners are built from half of that,
    // 0.125 on either side of the line from (0, 0) to (1, 0).
    ASSERT_TRUE(tools::FlatEndLineCorners({0, 0}, {1, 0}, 0.125, wide));
    const struct row {
        const char* name;
        int32_t command;
        double width;
        std::function<void()> script;
        std::vector<added_shape> want;
    } rows[] = {
        {"circle by centre and point", 60010, 0, [&] { click(128, 128), click(192, 128); },
         {{row10, {{1, 1}, {1.5, 1}}, 1, 1}}},
        {"circle of the panel width, every click", 60011, 0.25, [&] { click(128, 64), click(0, 0); },
         {{row10, {{1, 0.5}, {1.125, 0.5}}, 1, 1}, {row10, {{0, 0}, {0.125, 0}}, 1, 1}}},
        {"circle through three points", 60012, 0, [&] { click(0, 128), click(128, 0), click(256, 128); },
         {{row10, {{1, 1}, {2, 1}}, 1, 1}}},
        {"rectangle", 60013, 0, [&] { click(64, 64), click(192, 128); },
         {{row10, {{0.5, 0.5}, {1.5, 1}}, 2, 1}}},
        {"rectangle outlines until 60013", 60024, 0,
         [&] {
             // An outline is the width point, here {0, 0}, and then a closed path that starts and
             // ends at the corner of the second click: from (1.5, 1) around and back to (1.5, 1).
             click(64, 64), click(192, 128);
             click(0, 0), click(64, 32);
             command(60013);
             click(64, 64), click(192, 128);
         },
         {{row10, {{0, 0}, {1.5, 1}, {1.5, 0.5}, {0.5, 0.5}, {0.5, 1}, {1.5, 1}}, 11, 1},
          {row10, {{0, 0}, {0.5, 0.25}, {0.5, 0}, {0, 0}, {0, 0.25}, {0.5, 0.25}}, 11, 1},
          {row10, {{0.5, 0.5}, {1.5, 1}}, 2, 1}}},
        {"obround", 60014, 0, [&] { click(64, 64), click(192, 128); }, {{row10, {{0.5, 0.5}, {1.5, 1}}, 4, 1}}},
        {"rounded rectangle", 60021, 0.125, [&] { click(64, 64), click(192, 128); },
         {{row10, {{0.5, 0.5}, {1.5, 1}, {0.125, 0.125}}, 7, 1}}},
        {"polygon", 60020, 0, [&] { click(0, 0), click(128, 0), click(128, 128), right_click(128, 128); },
         {{row10, {{0, 0}, {1, 0}, {1, 1}}, 6, 1}}},
        {"round line", 60015, w, [&] { click(0, 0), click(128, 64); },
         {{row10, {{w, w}, {0, 0}, {1, 0.5}}, 11, 1}}},
        {"round polyline, n = vertices + 1", 60016, w,
         [&] { click(0, 0), click(128, 0), click(128, 64), right_click(128, 64); },
         {{row10, {{w, w}, {0, 0}, {1, 0}, {1, 0.5}}, 11, 1}}},
        {"wide line", 60017, 0.25, [&] { click(0, 0), click(128, 0); },
         {{row10, {wide.begin(), wide.end()}, 6, 1}}},
        {"arc through three points", 60018, w,
         [&] {
             // The ends lie at 0 and 90 degrees about (1, 1) and the third click at 45, between
             // them. The shape holds the centre, the start and end angles in degrees, then the
             // width and the diameter, 2 for a radius of 1.
             click_at({256, 128}, {2, 1});
             click_at({128, 256}, {1, 2});
             click_at({218, 218}, {1 + c45, 1 + c45});
         },
         {{row10, {{1, 1}, {0, 90}, {w, 2}}, 8, 1}}},
        {"arc by centre, start and end", 60019, w, [&] { click(128, 128), click(256, 128), click(128, 256); },
         {{row10, {{1, 1}, {0, 90}, {w, 2}}, 8, 1}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        added.clear();
        fake.clear_log();
        host.tool_option_width = r.width;
        command(r.command);
        r.script();
        ASSERT_EQ(added.size(), r.want.size());
        for (std::size_t i = 0; i < added.size(); ++i) EXPECT_TRUE(same_shape(added[i], r.want[i]));
        // The wrapper keeps no shape for a call without points but still passes it on, so the log
        // catches an empty add that the list would miss.
        EXPECT_EQ(fake.count_calls("_EDIT_bmp_gbr_add("), static_cast<int>(r.want.size()));
        EXPECT_EQ(fake.count_calls("_addLayer("), 0) << "a board with layers gets none";
    }
}

TEST_F(drawing_tools, TheClearPolarityAndTheSelectedRowReachEveryShape) {
    manager.add_polarity = false;
    host.selected_row = 3;
    command(60010);
    click(128, 128), click(192, 128);
    command(60020);
    click(0, 0), click(128, 0), click(128, 128), right_click(128, 128);
    ASSERT_EQ(added.size(), 2u);
    for (const added_shape& s : added) {
        EXPECT_EQ(s.polarity, 0);
        // The target is 10 plus the selected row: row 0 gave row10, and row 3 gives 13.
        EXPECT_EQ(s.target, 13);
    }
}

TEST_F(drawing_tools, TheFirstShapeOnAnEmptyBoardMakesThePadLayersAndNoTmplayerStays) {
    fake.work(&work_token).layers.clear();
    command(60010);
    journal.clear();
    click(128, 128), click(192, 128);
    const std::vector<std::string> want = {
        "_getLayerNum(ptr)",           "_addLayer(ptr,\"tmplayer\",0)", "_removeLayer(ptr,2)",
        "_setLayerEdit(ptr,0,1)",      "_EDIT_bmp_gbr_add(ptr,10,ptr,2,1,1)",
    };
    // Keeps the log lines that occur in `want`, in the order they were logged. Other calls may
    // stand between them, but a swapped, lost or repeated one makes the lists differ.
    std::vector<std::string> got;
    for (const std::string& line : fake.log())
        for (const std::string& w : want)
            if (line == w) got.push_back(line);
    EXPECT_EQ(got, want);
    EXPECT_LT(position(journal, "RegisterNewLayers()"), position(journal, "UpdateUndoRedoItems()"));
    for (const fake_layer& l : fake.work(&work_token).layers) EXPECT_NE(l.name, "tmplayer");
    // Layers now exist: the next shape goes straight in.
    fake.clear_log();
    click(0, 0), click(64, 0);
    EXPECT_EQ(fake.count_calls("_addLayer("), 0);
    EXPECT_EQ(added.size(), 2u);
}

TEST_F(drawing_tools, ThreePointCircleFallsBackToTheDiameterAndRefusesOnePoint) {
    command(60012);
    click(0, 0), click(128, 128), click(384, 384);  // collinear
    // The clicks are (0, 0), (1, 1) and (3, 3), through which no circle passes. The expected
    // circle has the stretch from (0, 0) to (3, 3) as its diameter: centre (1.5, 1.5), radius
    // about 2.1213.
    const double r = std::hypot(3.0, 3.0) / 2;
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(same_shape(added[0], {row10, {{1.5, 1.5}, {1.5 + r, 1.5}}, 1, 1}));

    click(64, 64), click(64, 64), click(64, 64);
    EXPECT_EQ(added.size(), 1u) << "three clicks on one point add nothing";
    // The cast is unchecked and rests on 60012 having made this tool current. A point count of 0
    // shows that the refused clicks were dropped, so the next click starts a new circle.
    auto& tool = static_cast<tools::dova_doing_addround3p&>(manager.current());
    EXPECT_EQ(tool.point_count(), 0);
    EXPECT_TRUE(manager.is_current(tool_id::addround3p));
}

// The first two clicks fix the ends at 0 and 90 degrees, and the third picks the way round. At 45
// degrees it gives the arc from 0 to 90; at 225 it gives the rest of the circle, 90 to 360, with
// the end written as 360 rather than 0 so that it stays above the start.
TEST_F(drawing_tools, ThreePointArcJoinsTheFirstTwoClicksThroughTheThird) {
    host.tool_option_width = w;
    const struct row {
        const char* name;
        geo_point third;
        double start, end;
    } rows[] = {
        {"counter-clockwise", {1 + c45, 1 + c45}, 0, 90},
        {"clockwise", {1 - c45, 1 - c45}, 90, 360},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        added.clear();
        command(60018);
        click_at({256, 128}, {2, 1});
        click_at({128, 256}, {1, 2});
        // Pixel (10, 10) is far from both third points, so the expected centre (1, 1) comes out
        // only if the tool uses the board point.
        click_at({10, 10}, r.third);
        ASSERT_EQ(added.size(), 1u);
        EXPECT_TRUE(same_shape(added[0], {row10, {{1, 1}, {r.start, r.end}, {w, 2}}, 8, 1}));
        // The third click's direction lies on the way from start to end.
        double through = tools::LineAngleDeg({1, 1}, r.third);
        if (through < r.start) through += 360;
        EXPECT_LE(through, r.end);
    }
}

TEST_F(drawing_tools, ThreePointArcWithoutACircleAddsTheLineBetweenItsEnds) {
    host.tool_option_width = w;
    command(60018);
    click(0, 0), click(256, 0), click(128, 0);  // collinear
    ASSERT_EQ(added.size(), 1u);
    // The clicks are (0, 0), (2, 0) and (1, 0). The line joins the first two; the third lies
    // between them and does not appear in the shape.
    EXPECT_TRUE(same_shape(added[0], {row10, {{w, w}, {0, 0}, {2, 0}}, 11, 1}));
    // Coincident end clicks: no line, no box.
    click(64, 64), click(64, 64), click(128, 0);
    EXPECT_EQ(added.size(), 1u);
    EXPECT_EQ(static_cast<tools::dova_doing_addarc3p&>(manager.current()).point_count(), 0);
}

TEST_F(drawing_tools, CentreAndAngleArc) {
    host.tool_option_width = w;
    command(60019);
    // A second click on the centre's pixel is no start point.
    click(128, 128);
    click_at({128, 128}, {1.001, 1});
    auto& tool = static_cast<tools::dova_doing_addarccenterangle&>(manager.current());
    // The rejected click had a board point 0.001 off the centre, so equal pixels are enough to
    // refuse it, and the centre stays as the one point held.
    EXPECT_EQ(tool.point_count(), 1);
    // The end in the start's direction: a full turn.
    click(256, 128), click(384, 128);
    ASSERT_EQ(added.size(), 1u);
    // Start and end both lie at 0 degrees, so the end becomes 360 instead of leaving an empty
    // sweep. The diameter of 2 comes from the start click, 1 away from the centre; the end click,
    // 2 away, gives a direction and no radius.
    EXPECT_TRUE(same_shape(added[0], {row10, {{1, 1}, {0, 360}, {w, 2}}, 8, 1}));
    EXPECT_EQ(tool.point_count(), 0);
}

TEST_F(drawing_tools, FortyFiveDegreeModeOfThePolygon) {
    command(60020);
    auto& tool = static_cast<tools::dova_doing_addpolygon&>(manager.current());
    click(0, 0);
    EXPECT_TRUE(key_up(tools::vk_space));
    ASSERT_TRUE(tool.constrained());
    const double d = 20 * tools::deg_to_rad, e = 50 * tools::deg_to_rad, f = 70 * tools::deg_to_rad;
    // Each from the last corner: 20 degrees lands on the horizontal, 50 on
    // the diagonal of the smaller offset, 70 on the vertical.
    click_at({1, 1}, {std::cos(d), std::sin(d)});
    const geo_point a = tool.vertices().back();
    click_at({1, 1}, {a.x + std::cos(e), a.y + std::sin(e)});
    const geo_point b = tool.vertices().back();
    click_at({1, 1}, {b.x + std::cos(f), b.y + std::sin(f)});
    const geo_point c = tool.vertices().back();
    EXPECT_NEAR(a.x, std::cos(d), 1e-12);
    // Compared exactly: the held coordinate must be that of the last corner, free of rounding. The
    // offsets are (0.940, 0.342), cut to (0.940, 0); (0.643, 0.766), cut to (0.643, 0.643); and
    // (0.342, 0.940), cut to (0, 0.940).
    EXPECT_EQ(a.y, 0.0);
    EXPECT_NEAR(b.x - a.x, std::cos(e), 1e-12);
    EXPECT_NEAR(b.y - a.y, std::cos(e), 1e-12);
    EXPECT_EQ(c.x, b.x);
    EXPECT_NEAR(c.y - b.y, std::sin(f), 1e-12);
}

TEST_F(drawing_tools, SpaceTwiceLeavesTheModeOffAndRedrawsEachTime) {
    for (int32_t command_id : {60020, 60015, 60016}) {
        SCOPED_TRACE(command_id);
        command(command_id);
        click(0, 0);
        move(100, 30);
        journal.clear();
        EXPECT_TRUE(key_up(tools::vk_space));
        EXPECT_TRUE(key_up(tools::vk_space));
        EXPECT_FALSE(key_up('A'));
        // One repaint per Space. The journal was emptied after the click and the move, so theirs
        // do not count, and the unhandled 'A' adds none.
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "PaintBoardView()"), 2);
        const tools::dova_doing_now& t = manager.current();
        const bool constrained = command_id == 60015 ? static_cast<const tools::dova_doing_addRoundLine&>(t).constrained()
                                                     : static_cast<const tools::point_list_tool&>(t).constrained();
        EXPECT_FALSE(constrained);
        right_click(0, 0);
    }
}

TEST_F(drawing_tools, RightButtonLeavesOrFinishes) {
    // The polyline after one vertex: back to select, nothing added.
    command(60016);
    click(0, 0);
    right_click(0, 0);
    EXPECT_TRUE(manager.is_current(tool_id::select));
    // The polygon with two corners: the same.
    command(60020);
    click(0, 0), click(64, 0);
    right_click(64, 0);
    EXPECT_TRUE(manager.is_current(tool_id::select));
    EXPECT_TRUE(added.empty());
    // A two-point tool with its first point: no step back, the tool is left.
    command(60010);
    click(0, 0);
    right_click(0, 0);
    EXPECT_TRUE(manager.is_current(tool_id::select));
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(fake.count_calls("_EDIT_bmp_gbr_add("), 0);
}

TEST_F(drawing_tools, LineToolsStayCurrentAndReadTheWidthAtTheLastClick) {
    command(60015);
    host.tool_option_width = 0.5;
    click(0, 0);
    // The width changes from 0.5 to 0.0625 between the clicks, and the shape must carry the second
    // value.
    host.tool_option_width = w;
    click(128, 0);
    click(0, 64), click(64, 64);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_TRUE(same_shape(added[0], {row10, {{w, w}, {0, 0}, {1, 0}}, 11, 1}));
    EXPECT_TRUE(manager.is_current(tool_id::addRoundLine));

    // The rounded rectangle too, without a new activation.
    command(60021);
    const auto shown = [&] { return std::count(journal.begin(), journal.end(), "ShowToolOptionPanel(1)"); };
    const auto before = shown();
    click(0, 0), click(64, 64);
    click(64, 0), click(128, 64);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(added.size(), 4u);
    EXPECT_TRUE(manager.is_current(tool_id::addrect2pRound));
}

TEST_F(drawing_tools, ZoomRectangleSetsTheViewOnlyAndReturnsToSelect) {
    manager.add_polarity = false;
    command(20030);
    // The second click has the smaller coordinates, (0.5, 0.25) against (1.5, 1), yet the box must
    // come out as low x, low y, high x, high y.
    click(192, 128), click(64, 32);
    ASSERT_EQ(zoomed.size(), 1u);
    EXPECT_EQ(zoomed[0], (std::array<double, 4>{0.5, 0.25, 1.5, 1.0}));
    EXPECT_TRUE(manager.is_current(tool_id::select));
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(fake.count_calls("_addLayer("), 0);
}

TEST_F(drawing_tools, AFigureWipedWhileTheToolWasLeftIsNotErasedAgain) {
    host.on_call = [this](const std::string& line) {
        if (line == "PaintBoardView()") overlay.wipe();
    };
    for (int32_t command_id : {60010, 60015, 60018}) {
        SCOPED_TRACE(command_id);
        command(command_id);
        click(10, 10);
        move(100, 10);
        right_click(100, 10);  // the select tool's repaint wipes the figure
        // Tips off: activating again repaints nothing.
        command(command_id);
        // The figures are drawn inverted, so a tool that still remembered its old figure would
        // draw it again when trying to erase it, and it would show up as a figure from (10,10).
        move(50, 50);
        // Every figure of the first point went with the repaint; only the
        // cursor marks follow the mouse.
        for (const std::string& figure : overlay.live())
            EXPECT_EQ(figure.find("(10,10)"), std::string::npos) << "left on the view: " << figure;
        right_click(50, 50);
    }
}

TEST_F(drawing_tools, AWideLineWithoutWidthAddsNothing) {
    host.tool_option_width = 0;
    command(60017);
    click(0, 0), click(128, 0);
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(manager.is_current(tool_id::addRectLine));
    // The two clicks are used up even though nothing was added, so the next click begins a new
    // line.
    EXPECT_FALSE(static_cast<tools::dova_doing_addRectLine&>(manager.current()).has_first());
}

}  // namespace
}  // namespace dova::test
