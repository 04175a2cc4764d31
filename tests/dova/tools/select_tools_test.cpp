// The select tool and its two variants: click or rectangle by time and
// distance, the rectangle's kind by screen direction, Shift and Ctrl, two
// point mode, and what the overlay shows after any events.
#include <gtest/gtest.h>

#include <random>

#include "selection_fixture.h"
#include "tools/select_tools.h"

namespace dova::test {
namespace {

using tools::tool_id;
using X = boardcore_export;

// The first number of an expected "rect(...)" pick: this one for a drag to the right on the
// screen, rect_enclosed for a drag to the left.
constexpr int32_t rect_touching = 0x70000;
constexpr int32_t rect_enclosed = 0xF0000;
// Joined to the rectangle kind by OR when Shift is held. It is the sign bit, so the expected text
// shows a negative number: 0xF0000 with this bit prints as -2146500608. A point pick shows Shift
// as -1 in place of 1 instead.
constexpr int32_t remove_bit = static_cast<int32_t>(0x80000000u);

// One gesture and the pick expected from it. The cases bracket the choice between click and
// rectangle: 8 pixels in 150 ms is a click, 8 pixels in 250 ms a rectangle, and 200 pixels a
// rectangle even after 50 ms. A click picks at the release point, hence y = 108/128 = 0.84375.
// Rectangle corners come smaller value first, whichever way the drag ran.
struct drag_case {
    const char* name;
    int32_t from_x, to_x;  // screen pixels; y goes from 100 to 108
    int64_t held_ms;
    bool shift;
    bool bottom_side;
    std::string pick;  // the pick the release makes
};

// A 1/128 in pixel: pixel 100 is 0.78125 in, 108 is 0.84375 in, 300 is 2.34375 in.
const drag_case drag_cases[] = {
    {"short drag, quick: a click", 100, 108, 150, false, false, "point(1;0.84375,0.84375)"},
    {"short drag, slow: touching rectangle", 100, 108, 250, false, false,
     "rect(" + std::to_string(rect_touching) + ";0.78125,0.78125,0.84375,0.84375)"},
    {"right to left: enclosed", 108, 100, 250, false, false,
     "rect(" + std::to_string(rect_enclosed) + ";0.78125,0.78125,0.84375,0.84375)"},
    {"long drag, quick: still a rectangle", 100, 300, 50, false, false,
     "rect(" + std::to_string(rect_touching) + ";0.78125,0.78125,2.34375,0.84375)"},
    {"shift takes out", 108, 100, 250, true, false,
     "rect(" + std::to_string(rect_enclosed | remove_bit) + ";0.78125,0.78125,0.84375,0.84375)"},
    {"shift click takes out", 100, 100, 10, true, false, "point(-1;0.78125,0.84375)"},
    // The bottom side shows the board mirrored: the same board drag runs
    // the other way on the screen, and the screen direction decides.
    {"bottom side, screen right to left", 300, 292, 250, false, true,
     "rect(" + std::to_string(rect_enclosed) + ";0.78125,0.78125,0.84375,0.84375)"},
    {"bottom side, screen left to right", 292, 300, 250, false, true,
     "rect(" + std::to_string(rect_touching) + ";0.78125,0.78125,0.84375,0.84375)"},
};

// Plays every case on the same tool, so a gesture that left state behind would spoil the next one;
// the check that pressed() is false guards this.
TEST_F(selection_fixture, a_release_picks_by_point_or_by_rectangle_of_the_screen_direction) {
    for (const drag_case& c : drag_cases) {
        SCOPED_TRACE(c.name);
        // Must be set before to_board(), which depends on the side. In the 400 pixel wide view,
        // screen x 300 on the bottom side is board pixel 400 - 300 = 100, or 0.78125 in.
        host.bottom_side = c.bottom_side;
        selection().calls.clear();
        const geo_point from = manager.to_board({c.from_x, 100});
        const geo_point to = manager.to_board({c.to_x, 108});
        manager.current().OnLButtonDown({c.from_x, 100}, from, false, c.shift);
        manager.OnMouseMove({c.to_x, 108}, to, false, c.shift);
        // The fake clock alone decides how long the button was held, so the time limit is tested
        // without waiting.
        clock.advance(c.held_ms);
        manager.current().OnLButtonUp({c.to_x, 108}, to, false, c.shift);
        EXPECT_EQ(selection().calls, std::vector<std::string>{c.pick});
        EXPECT_FALSE(static_cast<tools::dova_doing_select&>(manager.current()).pressed());
    }
}

// Follows one click through the journal shared by host and overlay: first the info line with the
// count, then the repaint and the part list row.
TEST_F(selection_fixture, a_pick_ends_in_the_summary_without_its_own_repaint_and_selects_the_part_row) {
    selection().flashes = 1;
    selection().part_hit = 4;
    press(100, 100);
    // Drops what the press wrote, so the order and the repaint count below belong to the release.
    journal.clear();
    release(100, 100);
    // The summary's repaint is off; the tool repaints once at the end.
    const std::size_t info = position(journal, "SetInfoText( Num: 1)");
    // Makes sure the info line is there before its position is used for the order checks.
    ASSERT_LT(info, journal.size());
    // A repaint by the summary as well would make this two.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "PaintBoardView()"), 1);
    EXPECT_LT(info, position(journal, "PaintBoardView()"));
    EXPECT_LT(info, position(journal, "SelectPartListRow(4)"));
    // The tool switches repainting off around the summary; left off, later repaints would be lost.
    EXPECT_TRUE(host.repaint_enabled);
    EXPECT_EQ(manager.selected_count, 1);
}

// W switches the mode on and off, and the key is reported as unused both times. Releases do the
// work here: the first fixes the corner at (100,100), the second picks up to (140,120), which is
// 140/128 = 1.09375 and 120/128 = 0.9375 in.
TEST_F(selection_fixture, two_point_mode_sets_the_corner_on_the_first_click_and_selects_on_the_second) {
    EXPECT_FALSE(key('W'));  // a shortcut bound to W still runs
    auto& select = static_cast<tools::dova_doing_select&>(manager.current());
    EXPECT_TRUE(select.two_point_mode());
    move(100, 100);
    press(100, 100);  // presses are not used in this mode
    release(100, 100);
    EXPECT_TRUE(selection().calls.empty());
    move(140, 120);
    // The rectangle follows the cursor although no button is down, and the snap marker stands in
    // for the cursor cross. The list is in sorted order, as live() returns it.
    EXPECT_EQ(overlay.live(), (std::vector<std::string>{"rect(100,100)(140,120)", "snap(140,120)"}));
    clock.advance(1000);
    release(140, 120);
    EXPECT_EQ(selection().calls,
              std::vector<std::string>{"rect(" + std::to_string(rect_touching) + ";0.78125,0.78125,1.09375,0.9375)"});
    EXPECT_FALSE(key('W'));
    EXPECT_FALSE(select.two_point_mode());
}

// Runs the same two Ctrl gestures with and without the image window: a click with Shift, then a
// slow drag without it. Shift arrives as the last argument of the colour pick, 1 for the click and
// 0 for the box.
TEST_F(selection_fixture, ctrl_picks_colours_only_in_the_pads_from_image_window) {
    for (bool image : {false, true}) {
        SCOPED_TRACE(image);
        host.image_mode = image;
        journal.clear();
        fake.clear_log();
        press(100, 100, true);
        release(100, 100, true, true);
        press(100, 100, true);
        move(150, 150);
        clock.advance(300);
        release(150, 150, true);
        // Holds in both rounds: with Ctrl down the board selection is left alone, and its objects
        // are not counted again, even when no colours are picked.
        EXPECT_TRUE(selection().calls.empty());
        EXPECT_TRUE(fake_calls_named("_EDIT_sellectObjectNums").empty());
        const bool picked_point = position(journal, "PickColorsAtPoint(0.78125,0.78125,1)") < journal.size();
        const bool picked_box = position(journal, "PickColorsInRect(0.78125,0.78125,1.171875,1.171875,0)") <
                                journal.size();
        // Comparing with `image` tests both directions: the pick must appear with the window and
        // must be missing without it.
        EXPECT_EQ(picked_point, image);
        EXPECT_EQ(picked_box, image);
    }
}

// Outside two point mode a release needs its own press, for example when the button went down
// somewhere else.
TEST_F(selection_fixture, a_release_without_a_press_picks_nothing) {
    release(100, 100);
    EXPECT_TRUE(selection().calls.empty());
}

// Whatever happens, the screen shows the cursor mark and, while a gesture
// is on, the rectangle from its press to the cursor: nothing is left behind.
TEST_F(selection_fixture, after_any_events_the_overlay_holds_only_the_cursor_mark_and_the_current_rectangle) {
    // A fixed seed repeats the same run, so a failing step can be reached again.
    std::mt19937 random(63);
    device_point cursor{200, 150};
    manager.Redraw();  // the view's first paint
    move(cursor.x, cursor.y);
    for (int step = 0; step < 400; ++step) {
        // 0 to 4 move, 5 presses, 6 releases, 7 toggles two point mode, 8 clicks the right button
        // and 9 releases with Shift. Presses and releases need not pair up, which is intended.
        const int action = std::uniform_int_distribution<int>(0, 9)(random);
        const bool shift = action == 9;
        if (action <= 4) {
            // Stays inside the 400 by 300 view. The braces also fix that x is drawn before y,
            // which keeps the sequence repeatable.
            cursor = {std::uniform_int_distribution<int>(1, 399)(random), std::uniform_int_distribution<int>(1, 299)(random)};
            move(cursor.x, cursor.y);
        } else if (action == 5) {
            press(cursor.x, cursor.y, false, shift);
        } else if (action == 6 || action == 9) {
            // The range reaches both sides of the click limit, so short drags end as clicks as
            // well as rectangles.
            clock.advance(std::uniform_int_distribution<int>(0, 400)(random));
            release(cursor.x, cursor.y, false, shift);
        } else if (action == 7) {
            key('W');
        } else {
            right_click(cursor.x, cursor.y);
        }
        auto& select = static_cast<tools::dova_doing_select&>(manager.current());
        // The mark depends on the mode after the event, so pressing W must swap cross and snap
        // marker at once, without a mouse move.
        const std::string mark = (select.two_point_mode() ? "snap" : "cross") + point_text(cursor);
        const std::vector<std::string> live = overlay.live();
        SCOPED_TRACE(::testing::Message() << step << " action " << action << " live " << ::testing::PrintToString(live));
        ASSERT_TRUE(std::find(live.begin(), live.end(), mark) != live.end());
        ASSERT_LE(live.size(), 2u);
        for (const std::string& figure : live) {
            if (figure == mark) continue;
            // A second figure is allowed only during a gesture, and must be a rectangle whose far
            // corner is the cursor. One left from an earlier cursor position would fail the
            // comparison of the ending.
            ASSERT_TRUE(select.pressed());
            ASSERT_EQ(figure.rfind("rect(", 0), 0u);
            ASSERT_EQ(figure.substr(figure.size() - point_text(cursor).size()), point_text(cursor));
        }
    }
}

// Starts from a measuring tool with a count set by hand, so that both the change of tool and the
// reset to 0 can be seen. Unlike W in the select tool, Escape (27) is reported as used.
TEST_F(selection_fixture, escape_and_the_right_button_clear_the_selection_and_return_to_select) {
    manager.activate_tool_for(60030);
    manager.selected_count = 2;
    fake.clear_log();
    EXPECT_TRUE(key(27));
    EXPECT_EQ(fake_calls_named("_EDIT_sellectClear").size(), 1u);
    EXPECT_EQ(manager.selected_count, 0);
    EXPECT_TRUE(manager.is_current(tool_id::select));
}

// The right button first clears the selection and stays in the tool, since two objects were
// selected; with none selected it leaves. The fake's log is not emptied after activation, so the
// single clear also shows that activating the tool made none.
TEST_F(selection_fixture, measure_object_to_object_stays_for_the_next_pair_while_something_was_selected) {
    manager.activate_tool_for(60030);
    selection().flashes = 2;
    right_click(10, 10);
    EXPECT_TRUE(manager.is_current(tool_id::measureoo));
    EXPECT_EQ(fake_calls_named("_EDIT_sellectClear").size(), 1u);
    selection().flashes = 0;
    right_click(10, 10);
    EXPECT_TRUE(manager.is_current(tool_id::select));
}

// The tool reports every tried key as used, including Escape, which elsewhere returns to select,
// and W, which the select tool passes on.
TEST_F(selection_fixture, key_character_grows_each_pick_and_keeps_every_key) {
    manager.activate_tool_for(62113);
    for (uint32_t vk : {27u, 32u, uint32_t('W'), uint32_t('A'), 46u, 112u}) EXPECT_TRUE(key(vk)) << vk;
    EXPECT_TRUE(manager.is_current(tool_id::key_character));
    fake.clear_log();
    press(100, 100);
    release(100, 100);
    EXPECT_EQ(selection().calls.size(), 1u);
    const std::vector<std::string> grow = fake_calls_named("_select_types");
    ASSERT_EQ(grow.size(), 1u);
    EXPECT_EQ(grow[0], "_select_types(ptr,2)");
    // The selection must have grown before the board is drawn, or the picture would lack the added
    // objects.
    EXPECT_LT(position(fake.log(), "_select_types(ptr,2)"), position(fake.log(), "_draw(ptr,0,null)"));
    right_click(100, 100);  // leaves the tool, keeps the selection
    EXPECT_TRUE(manager.is_current(tool_id::select));
    EXPECT_TRUE(fake_calls_named("_EDIT_sellectClear").empty());
}

}  // namespace
}  // namespace dova::test
