// Point-to-point measuring and line selection: the measurement text, the
// 45-degree constraint, the segment left on the view, and the line pick.
#include <gtest/gtest.h>

#include "selection_fixture.h"
#include "tools/measure_tools.h"

namespace dova::test {
namespace {

using tools::tool_id;

// Each UTF-16 unit is cut to one char, so this gives readable text only for ASCII.
std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// At 128 pixels per inch the move covers (1, 1) inch, and the length is the square root of 2 times
// 25.4, or 35.9210. The decimals follow the unit factor: four at 25.4, three at 1000. The hint
// about the right button is added only while g_show_dotip is on.
TEST_F(selection_fixture, measuring_one_inch_each_way_in_mm) {
    settings.g_show_dotip = 1;
    manager.activate_tool_for(60029);
    release(0, 0);
    move(128, 128);  // (1, 1) inch
    EXPECT_EQ(narrow(host.info_text), "Distance:35.9210   angle:45.000  dx:25.4000  dy:25.4000  right press end");
    settings.g_show_dotip = 0;
    settings.DisplayUnitFactor = 1000;
    move(128, 0);
    EXPECT_EQ(narrow(host.info_text), "Distance:1000.000   angle:0.000  dx:1000.000  dy:0.000   ");
}

// dx and dy point the way the angle does, in every quadrant.
TEST(measurement_text, offsets_carry_the_sign_of_the_angle_in_all_four_quadrants) {
    struct quadrant {
        geo_point to;
        const char* text;
    };
    const quadrant cases[] = {
        {{3, 4}, "D:5.00000   A:53.130  dx:3.00000  dy:4.00000  "},
        {{-3, 4}, "D:5.00000   A:126.870  dx:-3.00000  dy:4.00000  "},
        {{-3, -4}, "D:5.00000   A:233.130  dx:-3.00000  dy:-4.00000  "},
        {{3, -4}, "D:5.00000   A:306.870  dx:3.00000  dy:-4.00000  "},
    };
    for (const quadrant& q : cases) {
        SCOPED_TRACE(q.text);
        // A start away from the origin shows that dx, dy and the angle come from the difference of
        // the points. Angles run on past 180 instead of turning negative, so (-3, -4) gives
        // 233.130.
        const geo_point from{10, 20};
        EXPECT_EQ(narrow(tools::MeasurementText(from, {from.x + q.to.x, from.y + q.to.y}, 1.0, u"D", u"A", u"")),
                  q.text);
    }
}

TEST_F(selection_fixture, the_constraint_turns_a_cursor_at_20_50_and_70_degrees_onto_the_axes_or_the_diagonal) {
    struct row {
        int degrees;
        device_point cursor;  // 50 pixels from (100, 100) at that angle
        device_point ends_at;
    };
    // Offsets from (100,100): 47,17 keeps x and drops y; 32,38 goes onto the diagonal at 32,32;
    // 17,47 keeps y and drops x.
    const row rows[] = {{20, {147, 117}, {147, 100}}, {50, {132, 138}, {132, 132}}, {70, {117, 147}, {100, 147}}};
    manager.activate_tool_for(60029);
    for (const row& r : rows) {
        SCOPED_TRACE(r.degrees);
        release(100, 100);
        // Space is a toggle, so pressing it in a pass that already starts constrained would switch
        // the constraint off.
        if (!static_cast<tools::dova_doing_measurepp&>(manager.current()).constrained()) {
            EXPECT_TRUE(key(' '));
        }
        move(r.cursor.x, r.cursor.y);
        const std::vector<std::string> live = overlay.live();
        EXPECT_NE(std::find(live.begin(), live.end(), "line(100,100)" + point_text(r.ends_at)), live.end());
        release(r.cursor.x, r.cursor.y);
        // The segment ends where the constrained line did, not at the click.
        ASSERT_EQ(manager.measure_segments.size(), 2u);
        EXPECT_EQ(manager.measure_segments[1].x, at(r.ends_at.x, r.ends_at.y).x);
        EXPECT_EQ(manager.measure_segments[1].y, at(r.ends_at.x, r.ends_at.y).y);
        // Only the segment is constrained; the last snap point keeps the place that was really
        // clicked.
        EXPECT_EQ(manager.last_snap_point.x, at(r.cursor.x, r.cursor.y).x);
    }
}

TEST_F(selection_fixture, a_second_click_keeps_the_segment_and_the_right_button_empties_it) {
    manager.activate_tool_for(60029);
    auto& tool = static_cast<tools::dova_doing_measurepp&>(manager.current());
    release(10, 10);
    move(50, 10);
    release(50, 10);
    // The second click closes the measurement, so the next click starts a new one instead of
    // extending this segment.
    EXPECT_FALSE(tool.has_first());
    EXPECT_EQ(manager.measure_segments.size(), 2u);
    release(60, 60);  // a new measurement; the last one stays shown
    EXPECT_TRUE(tool.has_first());
    EXPECT_EQ(manager.measure_segments.size(), 2u);
    right_click(60, 60);
    EXPECT_TRUE(manager.measure_segments.empty());
    EXPECT_TRUE(manager.is_current(tool_id::select));
}

TEST_F(selection_fixture, space_toggles_the_constraint_and_shows_it_at_once_other_keys_pass) {
    manager.activate_tool_for(60029);
    release(100, 100);
    move(147, 117);
    journal.clear();
    EXPECT_TRUE(key(' '));
    // No mouse move follows the key: the text is worked out again from the last cursor position.
    // The offset 47,17 snaps to angle 0, and 47 / 128 inch times 25.4 is 9.3266.
    EXPECT_LT(position(journal, "SetInfoText(Distance:9.3266   angle:0.000  dx:9.3266  dy:0.0000   )"), journal.size());
    EXPECT_FALSE(key('A'));
    EXPECT_FALSE(key(27));
}

// Both defaults of the angle label share one key: whichever is asked for
// first is stored and shown from then on.
TEST_F(selection_fixture, the_angle_label_stored_first_is_the_one_shown) {
    // Describing an object stores "angle:" with its colon under the shared key, so the default
    // "angle" passed below is not used. The measuring text adds a colon of its own, hence the
    // double one at the end.
    manager.DescribeSelectedObject(measured(1, 0, 0, 0.1, 0.1));
    EXPECT_EQ(texts.GetString(u"tipSelect", u"selangle", u"angle"), u"angle:");
    manager.activate_tool_for(60029);
    release(0, 0);
    move(128, 128);
    EXPECT_EQ(narrow(host.info_text).substr(0, 33), "Distance:35.9210   angle::45.000 ");
}

TEST_F(selection_fixture, line_selection_picks_along_the_drawn_line_and_summarises) {
    manager.activate_tool_for(30014);
    manager.Redraw();  // the view's paint
    release(10, 20);
    // The first click only fixes the start of the line; nothing is picked until the second.
    EXPECT_TRUE(selection().calls.empty());
    move(100, 120);
    EXPECT_EQ(overlay.live(), (std::vector<std::string>{"cross(100,120)", "line(10,20)(100,120)"}));
    fake.clear_log();
    release(100, 120);
    // The pick gets board inches, not pixels: 10 / 128 is 0.078125 and 120 / 128 is 0.9375.
    EXPECT_EQ(selection().calls, std::vector<std::string>{"line(0.078125,0.15625;0.78125,0.9375)"});
    EXPECT_EQ(fake_calls_named("_EDIT_sellectObjectNums").size(), 1u);
    EXPECT_EQ(manager.last_snap_point.x, 0.78125);
    // The tool stays current after a pick, ready for another line, until the right button ends it.
    EXPECT_TRUE(manager.is_current(tool_id::select_byline));
    right_click(100, 120);
    EXPECT_TRUE(manager.is_current(tool_id::select));
}

}  // namespace
}  // namespace dova::test
