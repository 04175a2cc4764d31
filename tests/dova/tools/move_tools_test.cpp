// The move family: the base point, placing by clicks, the axis lock, copy
// chains, rotate by the panel's angle, mirror, the end of placing, and the
// two paste tools started by their commands.
#include <gtest/gtest.h>

#include "selection_fixture.h"
#include "tools/move_tools.h"

namespace dova::test {
namespace {

using tools::tool_id;

// A selection box of 1 x 1.25 to 1.5 x 1.5 in: pixels (128,128) to (192,160),
// centre (160,144).
class move_fixture : public selection_fixture {
protected:
    // Sets up a selection before any tool starts, so that the right button in start() leads to
    // placing. A test that wants nothing selected has to reset it.
    move_fixture() {
        selection().flashes = 1;
        // The order is min x, min y, max x, max y in inches; times 128 this gives the pixel
        // corners (128,128) and (192,160).
        selection().box = std::array<double, 4>{1.0, 1.0, 1.5, 1.25};
    }
    // The cast is unchecked, so the id must belong to a tool derived from dova_doing_move.
    tools::dova_doing_move& tool(tool_id id) { return static_cast<tools::dova_doing_move&>(manager.tool(id)); }
    // Activating a command begins in the selecting phase; the right click then ends it and starts
    // placing. The default click position is away from the snap point used below, so the base
    // falls back to the selection centre.
    tools::dova_doing_move& start(int32_t command, int32_t x = 300, int32_t y = 250) {
        manager.activate_tool_for(command);
        right_click(x, y);
        return static_cast<tools::dova_doing_move&>(manager.current());
    }
    std::vector<std::string> edits() const { return selection().calls; }
};

constexpr geo_point centre{1.25, 1.125};

TEST_F(move_fixture, the_base_point_is_a_stored_snap_point_under_the_click_else_the_selection_centre) {
    struct row {
        int32_t command;
        tool_id id;
        bool on_snap_point;
        geo_point base;
        geo_point last_snap;
    };
    const geo_point snap = at(50, 60);
    const geo_point before{3.0, 2.0};
    // With no snap point under the click, the centre becomes both the base and the last snap
    // point. On a snap point all take it as base, but only move also records it as the last snap
    // point; copy and rotate leave the old value.
    const row rows[] = {
        {50002, tool_id::move, false, centre, centre},   {50002, tool_id::move, true, snap, snap},
        {50003, tool_id::copy, false, centre, centre},   {50003, tool_id::copy, true, snap, before},
        {50004, tool_id::rotate, true, snap, before},    {50005, tool_id::mirror, false, centre, centre},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.command << (r.on_snap_point ? " on a snap point" : ""));
        // Ending the placing at the bottom of the loop clears the selection, so each row sets it
        // up again.
        selection().flashes = 1;
        selection().box = std::array<double, 4>{1.0, 1.0, 1.5, 1.25};
        manager.snap_points = {snap};
        manager.last_snap_point = before;
        journal.clear();
        tools::dova_doing_move& t = r.on_snap_point ? start(r.command, 50, 60) : start(r.command);
        ASSERT_TRUE(manager.is_current(r.id));
        EXPECT_TRUE(t.placing());
        EXPECT_EQ(t.base_point().x, r.base.x);
        EXPECT_EQ(t.base_point().y, r.base.y);
        EXPECT_EQ(manager.last_snap_point.x, r.last_snap.x);
        EXPECT_EQ(manager.last_snap_point.y, r.last_snap.y);
        // The cursor goes onto the base point.
        EXPECT_LT(position(journal, "MoveCursorToViewPoint" + point_text(manager.to_device(r.base))), journal.size());
        right_click(0, 0);  // back to selecting
    }
}

TEST_F(move_fixture, each_click_moves_by_the_offset_from_the_last_placement) {
    tools::dova_doing_move& t = start(50002);
    // While placing, the box is kept relative to the base point: 1.0 - 1.25 is -0.25 and 1.25 -
    // 1.125 is 0.125.
    EXPECT_EQ(t.box_min().x, -0.25);
    EXPECT_EQ(t.box_max().y, 0.125);
    journal.clear();
    release(200, 144);
    release(200, 144);
    release(180, 160);
    // The base follows each placement. From the centre (160,144) the first click is 40 pixels, or
    // 0.3125 inch; the same spot again gives a zero move that is still sent as an edit; the third
    // is -20 and 16 pixels from the second.
    EXPECT_EQ(edits(), (std::vector<std::string>{"do(1001;0.3125,0;0)", "do(1001;0,0;0)", "do(1001;-0.15625,0.125;0)"}));
    EXPECT_EQ(manager.last_snap_point.x, at(180, 160).x);
    EXPECT_LT(position(journal, "UpdateUndoRedoItems()"), journal.size());
    EXPECT_TRUE(t.placing());
}

TEST_F(move_fixture, copy_clicks_place_a_chain_of_copies) {
    start(50003);
    release(170, 144);
    release(180, 144);
    release(190, 144);
    // The clicks are 10 pixels apart and the first is 10 from the centre, so every copy is offset
    // by 10 / 128 inch from the one before, not from the original.
    EXPECT_EQ(edits(), std::vector<std::string>(3, "do(1002;0.078125,0;0)"));
}

TEST_F(move_fixture, space_locks_to_the_larger_offset_and_the_box_jumps_at_once) {
    tools::dova_doing_move& t = start(50002);
    move(200, 150);
    // The box is 32 by 16 pixels to each side of the cursor. The offset from the centre is 40,6,
    // so the lock drops y and the cross and box go back to y 144 without another mouse move.
    EXPECT_EQ(overlay.live(), (std::vector<std::string>{"cross(200,150)", "rect(168,134)(232,166)"}));
    EXPECT_TRUE(key(' '));
    EXPECT_EQ(t.axis(), 1);
    EXPECT_EQ(env.Lookup("MAIN_DO_MOV_DIRECT", "xydirect"), "1");
    EXPECT_EQ(overlay.live(), (std::vector<std::string>{"cross(200,144)", "rect(168,128)(232,160)"}));
    // A diagonal click moves only along its larger offset, here y.
    release(170, 190);
    // The locked direction is chosen anew for each position: here the offset is 10,46, so x is
    // dropped and 46 / 128 gives 0.359375.
    EXPECT_EQ(edits(), std::vector<std::string>{"do(1001;0,0.359375;0)"});
    // The lock is the setting's for the next activation.
    manager.activate_tool_for(50003);
    EXPECT_EQ(tool(tool_id::copy).axis(), 1);
}

TEST_F(move_fixture, mirroring_twice_at_one_point_gives_back_the_box) {
    tools::dova_doing_move& t = start(50005);
    const geo_point lo = t.box_min();
    const geo_point hi = t.box_max();
    EXPECT_EQ(lo.x, 1.0);  // mirror keeps its box in board coordinates
    release(170, 150);
    // Reflection swaps the edges: the new minimum comes from the old maximum, 2 * 1.328125 - 1.5 =
    // 1.15625. Reflecting again about the same x brings 1.0 back.
    EXPECT_EQ(t.box_min().x, 2 * at(170, 150).x - 1.5);
    release(170, 150);
    EXPECT_EQ(t.box_min().x, lo.x);
    EXPECT_EQ(t.box_max().x, hi.x);
    EXPECT_TRUE(key(' '));  // about a horizontal line now; not stored
    EXPECT_EQ(env.Lookup("MAIN_DO_MOV_DIRECT", "xydirect"), "0");
    release(170, 150);
    // The last value carries the mirror direction, -1 for a vertical line and 1 for a horizontal
    // one.
    EXPECT_EQ(edits(), (std::vector<std::string>{"do(1004;1.328125,1.171875;-1)", "do(1004;1.328125,1.171875;-1)",
                                                 "do(1004;1.328125,1.171875;1)"}));
    // About the horizontal line it is y that swaps, 2 * 1.171875 - 1.25 = 1.09375.
    EXPECT_EQ(t.box_min().y, 2 * 1.171875 - 1.25);
}

TEST_F(move_fixture, rotate_turns_about_the_base_by_the_panel_angle_and_keeps_it) {
    host.tool_option_angle = 90;
    journal.clear();
    start(50004);
    EXPECT_LT(position(journal, "ShowToolOptionPanel(1)"), journal.size());
    EXPECT_LT(position(journal, "SetToolOptionPanel(??,0.0000)"), journal.size());
    release(10, 10);
    release(300, 200);
    // Two clicks at different places give the same edit: the turn is about the base point and the
    // angle comes from the panel, so the click position does not matter.
    EXPECT_EQ(edits(), std::vector<std::string>(2, "do(1003;1.25,1.125;90)"));
    EXPECT_EQ(env.Lookup("DOVA_MAIN", "default_addline_angle"), "90.000000");
    journal.clear();
    manager.activate_tool_for(50004);
    // The angle used last was stored, and the next activation fills the panel with it.
    EXPECT_LT(position(journal, "SetToolOptionPanel(??,90.0000)"), journal.size());
    // Without the panel the angle is 0.
    host.panel_exists = false;
    selection().calls.clear();
    right_click(300, 250);
    release(10, 10);
    // The stored 90 is no fallback when the panel is missing.
    EXPECT_EQ(edits(), std::vector<std::string>{"do(1003;1.25,1.125;0)"});
}

TEST_F(move_fixture, the_right_button_or_escape_ends_placing_and_the_setting_decides_what_follows) {
    for (int once : {0, 1}) {
        for (bool escape : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "once_do_yfxj " << once << (escape ? " escape" : " right button"));
            settings.once_do_yfxj = once;
            selection().flashes = 1;
            selection().box = std::array<double, 4>{1.0, 1.0, 1.5, 1.25};
            tools::dova_doing_move& t = start(50002);
            // Cleared after start(), so that only the clearing done by the end of placing is
            // counted.
            fake.clear_log();
            if (escape) EXPECT_TRUE(key(27));
            else right_click(10, 10);
            // With the setting at 0 the selection is cleared once and the tool stays current, back
            // in its selecting phase. At 1 the tool is left as well, and the clear is seen twice.
            EXPECT_EQ(fake_calls_named("_EDIT_sellectClear").size(), once ? 2u : 1u);
            EXPECT_EQ(manager.selected_count, 0);
            EXPECT_FALSE(t.placing());
            EXPECT_EQ(manager.is_current(tool_id::move), once == 0);
        }
    }
}

TEST_F(move_fixture, with_nothing_selected_the_right_button_shows_the_first_prompt_and_returns_to_select) {
    settings.g_show_dotip = 1;
    // Undoes the selection made by the fixture's constructor.
    selection() = {};
    manager.activate_tool_for(50002);
    journal.clear();
    right_click(100, 100);
    EXPECT_LT(position(journal, "SetInfoText(Select Objs then right button start move. )"), journal.size());
    EXPECT_TRUE(manager.is_current(tool_id::select));
    EXPECT_TRUE(edits().empty());
}

TEST_F(move_fixture, the_selecting_phase_summarises_behind_the_prompt) {
    settings.g_show_dotip = 1;
    manager.activate_tool_for(50002);
    press(100, 100);
    release(100, 100);
    // The click does select, at 100 / 128 = 0.78125 inch, but the prompt must be the last text
    // written, so that it is what the user still sees.
    EXPECT_EQ(host.info_text, u"Select Objs then right button start move. ");
    EXPECT_EQ(edits(), std::vector<std::string>{"point(1;0.78125,0.78125)"});
}

// --- paste ---

TEST_F(move_fixture, clip_paste_draws_the_box_at_the_base_and_each_click_pastes_and_forgets_the_history) {
    const double box[4] = {1.0, 1.0, 1.5, 1.25};
    auto& paste = static_cast<tools::dova_doing_clip_paste&>(manager.tool(tool_id::clip_paste));
    manager.Redraw();
    // Placing starts directly from the given base and box, with no selecting phase and no right
    // click.
    paste.begin_placing(centre, box);
    ASSERT_TRUE(manager.is_current(tool_id::clip_paste));
    EXPECT_TRUE(paste.placing());
    const std::vector<std::string> live = overlay.live();
    EXPECT_NE(std::find(live.begin(), live.end(), "rect(128,128)(192,160)"), live.end());
    // The old selection has to be cleared before the board is drawn, or the picture would still
    // show it.
    EXPECT_LT(position(fake.log(), "_EDIT_sellectClear(ptr)"), position(fake.log(), "_draw(ptr,0,null)"));
    journal.clear();
    fake.clear_log();
    release(170, 150);
    release(170, 150);  // a second copy on top of the first
    // Unlike move and copy, the base stays put: both clicks are measured from the centre, 10 / 128
    // and 6 / 128 inch, so the second lands exactly on the first.
    EXPECT_EQ(edits(), std::vector<std::string>(2, "stream(2;0.078125,0.046875)"));
    EXPECT_EQ(fake_calls_named("_EDIT_canUnDoReDo"), std::vector<std::string>(2, "_EDIT_canUnDoReDo(ptr,null,null)"));
    EXPECT_LT(position(journal, "RefillLayerList()"), position(journal, "UpdateUndoRedoItems()"));
    right_click(170, 150);
    EXPECT_TRUE(manager.is_current(tool_id::select));
}

TEST_F(move_fixture, xy_paste_names_parts_only_where_every_text_fits_and_follows_the_lock) {
    // Written before placing starts, so that the tool finds the lock already stored.
    env.WriteString("MAIN_DO_MOV_DIRECT", "xydirect", "1");
    // Text positions are offsets from the base: with the cursor locked to (160,190), -0.25 inch
    // gives x 128, and 0.25, 0.125 gives (192,206).
    const xy_text_record texts[2] = {{-0.25, 0.0, 0, 0, "R1"}, {0.25, 0.125, 0, 0, "R2"}};
    const double box[4] = {1.0, 1.0, 1.5, 1.25};
    auto& paste = static_cast<tools::dova_doing_xy_paste&>(manager.tool(tool_id::xy_paste));
    manager.Redraw();
    paste.begin_placing(texts, 2, box);
    ASSERT_TRUE(manager.is_current(tool_id::xy_paste));
    move(170, 190);  // locked: vertical, to (160,190)
    const std::vector<std::string> live = overlay.live();
    EXPECT_NE(std::find(live.begin(), live.end(), "small_cross(128,190)"), live.end());
    EXPECT_NE(std::find(live.begin(), live.end(), "small_cross(192,206)"), live.end());
    selection().xy_paste_fits = false;
    release(170, 190);
    // A paste that does not fit keeps the tool, so the user can click elsewhere; one that fits
    // ends it.
    EXPECT_TRUE(manager.is_current(tool_id::xy_paste));
    selection().xy_paste_fits = true;
    journal.clear();
    release(170, 190);
    // The refused click was recorded too, hence two equal entries. The point is the locked one,
    // 160 / 128 and 190 / 128, not the click at x 170.
    EXPECT_EQ(edits(), std::vector<std::string>(2, "xy(2;1.25,1.484375)"));
    EXPECT_TRUE(manager.is_current(tool_id::select));
    EXPECT_LT(position(journal, "RefreshPartList()"), journal.size());
}

}  // namespace
}  // namespace dova::test
