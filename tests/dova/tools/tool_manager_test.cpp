// The tool manager: its tools, switching tools by command, falling back to
// the select tool, the toolbar's exclusive buttons and the shape adder.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "tool_fixture.h"

namespace dova::test {
namespace {

using tools::tool_id;
using tools::toolbar_side;
using X = boardcore_export;

TEST_F(tool_fixture, construction_builds_the_35_tools_in_order_and_touches_nothing) {
    // The position in this list is the number of the tool_id, so a tool inserted in the middle
    // moves all later ones. The spelling is compared exactly, capitals included.
    const std::array<const char*, 35> names = {
        "select", "addround2p", "addround3p", "addroundww", "addround_Gobang", "Tetris", "addrect2p",
        "recthome", "addoblong2p", "addpolygon", "addRoundLine", "addRoundLinPs", "addRectLine", "addarc3p",
        "addarccenterangle", "addrect2pRound", "measurepp", "measurepp_addflg", "select_flg_rec", "measureoo",
        "select_byline", "ol_movevec", "ol_moveline", "ol_addvex", "ol_delvex", "ol_linetoarc", "move", "copy",
        "rotate", "mirror", "clip_paste", "xy_paste", "key_character", "IMG_PAD", "addtext"};
    // A second manager is needed because the fixture has already attached its own to a host and an
    // overlay.
    tools::tool_manager fresh(table, settings);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(fresh.tool(static_cast<tool_id>(i)).class_name(), std::string("dova_doing_") + names[i]) << i;
    EXPECT_TRUE(fresh.is_current(tool_id::select));
    EXPECT_EQ(fresh.current_command, 1);
    EXPECT_EQ(fresh.draw_mode, 0);
    EXPECT_FALSE(fresh.grid_snap || fresh.grid_visible || fresh.object_snap || fresh.view_tips);
    EXPECT_FALSE(fresh.gobang_mode || fresh.tetris_mode || fresh.see_through || fresh.fr4_view);
    EXPECT_TRUE(fresh.show_packages);
    EXPECT_TRUE(fresh.add_polarity);
    EXPECT_EQ(fresh.selected_count, 0);
    EXPECT_TRUE(fresh.snap_points.empty() && fresh.measure_segments.empty());
    EXPECT_EQ(fresh.last_snap_point.x, 0.0);
    EXPECT_EQ(fresh.last_snap_point.y, 0.0);
    EXPECT_FALSE(fresh.edit_centre_open);
    EXPECT_EQ(fresh.add_sequence_state, -1);
    // The bare host stands in until the window attaches: nothing reached.
    EXPECT_EQ(fresh.host().Work(), nullptr);
    // Both logs are looked at: fake holds the calls into boardcore, journal those to the host and
    // overlay.
    EXPECT_TRUE(fake.log().empty());
    EXPECT_TRUE(journal.empty());
}

// Two commands may lead to the same tool, as 60013 and 60024 do. Six tools have no row because
// none of these commands selects them, among them the two paste tools and measurepp_addflg.
struct command_row {
    int32_t command_id;
    tool_id tool;
};

// Written out again here from the command list, not taken from the code.
constexpr command_row command_rows[] = {
    {1, tool_id::select}, {20030, tool_id::recthome}, {30014, tool_id::select_byline},
    {50002, tool_id::move}, {50003, tool_id::copy}, {50004, tool_id::rotate}, {50005, tool_id::mirror},
    {60001, tool_id::ol_movevec}, {60002, tool_id::ol_moveline}, {60003, tool_id::ol_addvex},
    {60004, tool_id::ol_delvex}, {60005, tool_id::ol_linetoarc}, {60010, tool_id::addround2p},
    {60011, tool_id::addroundww}, {60012, tool_id::addround3p}, {60013, tool_id::addrect2p},
    {60014, tool_id::addoblong2p}, {60015, tool_id::addRoundLine}, {60016, tool_id::addRoundLinPs},
    {60017, tool_id::addRectLine}, {60018, tool_id::addarc3p}, {60019, tool_id::addarccenterangle},
    {60020, tool_id::addpolygon}, {60021, tool_id::addrect2pRound}, {60023, tool_id::addtext},
    {60024, tool_id::addrect2p}, {60029, tool_id::measurepp}, {60030, tool_id::measureoo},
    {60050, tool_id::IMG_PAD}, {62113, tool_id::key_character},
};

// Runs each row from the same starting tool and then reads the journal, so a missing, repeated or
// misplaced panel call fails as well as a wrong tool.
TEST_F(tool_fixture, each_tool_command_makes_its_tool_current_and_activates_it_once) {
    for (const command_row& row : command_rows) {
        SCOPED_TRACE(row.command_id);
        // For the row of 60010 this makes the tool current already. Choosing it again must still
        // run a full activation.
        manager.activate_tool_for(60010);  // start from another tool
        journal.clear();
        ASSERT_TRUE(manager.activate_tool_for(row.command_id));
        EXPECT_TRUE(manager.is_current(row.tool));
        // Every activation first hides the tool option panel, once; the
        // move family then shows its prompt (rotate shows the panel again),
        // the line, arc and width tools show the panel with their width, and
        // the obround and the rounded rectangle repaint even without tips.
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.front(), "ShowToolOptionPanel(0)");
        // Also holds for tools that show the panel afterwards: the hiding is not repeated.
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "ShowToolOptionPanel(0)"), 1);
        const bool shows_width = row.tool == tool_id::addroundww || row.tool == tool_id::addRoundLine ||
                                 row.tool == tool_id::addRoundLinPs || row.tool == tool_id::addRectLine ||
                                 row.tool == tool_id::addarc3p || row.tool == tool_id::addarccenterangle ||
                                 row.tool == tool_id::addrect2pRound;
        const bool repaints = row.tool == tool_id::addoblong2p || row.tool == tool_id::addrect2pRound;
        if (shows_width) {
            EXPECT_EQ(journal.at(1), "ShowToolOptionPanel(1)");
        }
        if (repaints) {
            EXPECT_LT(position(journal, "PaintBoardView()"), journal.size());
        }
        // The comparison relies on tool_id keeping move, copy, rotate, mirror, clip_paste and
        // xy_paste next to each other. Those may write further lines; the tools left over here
        // must write nothing but the hiding.
        if ((row.tool < tool_id::move || row.tool > tool_id::xy_paste) && !shows_width && !repaints) {
            EXPECT_EQ(journal.size(), 1u);
        }
    }
}

// An id that selects no tool returns false and leaves everything as it was: the current tool, the
// journal and the measured segments.
TEST_F(tool_fixture, other_commands_select_no_tool) {
    // Starts from a tool other than select, so that a silent fall back to select would be seen.
    manager.activate_tool_for(60029);
    manager.measure_segments = {{0, 0}, {1, 1}};
    journal.clear();
    // 62112, 63116, 81001, 81002 and 81015 come with their own steps.
    for (int32_t id : {0, 2, 60022, 60025, 62112, 63116, 81001, 81002, 81015, 999999, -1}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(manager.activate_tool_for(id));
        EXPECT_TRUE(manager.is_current(tool_id::measurepp));
    }
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(manager.measure_segments.size(), 2u);
}

// Some commands do more than switch. 60030 empties the measured segments, which 60029 keeps, and
// the two rectangle commands share a tool but set rect_outline_only differently.
TEST_F(tool_fixture, extra_steps_of_the_measure_and_rectangle_commands) {
    manager.measure_segments = {{0, 0}, {1, 1}};
    manager.activate_tool_for(60029);
    EXPECT_EQ(manager.measure_segments.size(), 2u);
    manager.activate_tool_for(60030);
    EXPECT_TRUE(manager.measure_segments.empty());

    // The outline command goes first, so that 60013 has to take the flag back; in the other order
    // its part could pass on the initial value alone.
    manager.activate_tool_for(60024);
    EXPECT_TRUE(manager.is_current(tool_id::addrect2p));
    EXPECT_TRUE(manager.rect_outline_only);
    manager.activate_tool_for(60013);
    EXPECT_TRUE(manager.is_current(tool_id::addrect2p));
    EXPECT_FALSE(manager.rect_outline_only);
}

// The first step runs before the switch and decides whether it happens; the second runs after it.
// A refusal still returns true, since the id was a tool command, but the current tool stays and
// the second step is left out.
TEST_F(tool_fixture, a_command_added_with_its_own_steps_may_refuse) {
    // Both steps capture by reference, so changing this value later alters the answer without
    // registering the command again.
    bool allow = false;
    call_journal steps;
    manager.add_tool_command(
        63116, tool_id::measurepp_addflg,
        [&] {
            steps.push_back("before");
            return allow;
        },
        [&] { steps.push_back("after"); });
    EXPECT_TRUE(manager.activate_tool_for(63116));
    EXPECT_TRUE(manager.is_current(tool_id::select));
    EXPECT_EQ(steps, call_journal{"before"});
    allow = true;
    journal.clear();
    EXPECT_TRUE(manager.activate_tool_for(63116));
    EXPECT_TRUE(manager.is_current(tool_id::measurepp_addflg));
    // The first entry is left from the refused try; the allowed one adds the other two.
    EXPECT_EQ(steps, (call_journal{"before", "before", "after"}));
    EXPECT_EQ(journal, call_journal{"ShowToolOptionPanel(0)"});
}

// The release of the button, not the press, ends the tool. It resets the command to 1, clears both
// game modes, releases the pressed buttons of group 1 and makes the select tool current.
TEST_F(tool_fixture, the_right_button_of_a_base_tool_returns_to_the_select_tool) {
    // Buttons of both groups start pressed, so the test can tell a release of group 1 from a
    // release of everything.
    host.left_buttons = {{60010, 1, 1}, {60061, 2, 1}};
    host.top_buttons = {{60029, 1, 1}};
    manager.activate_tool_for(60010);
    manager.current_command = 60010;
    manager.gobang_mode = manager.tetris_mode = true;
    journal.clear();

    manager.OnRButtonDown({10, 10}, {}, false, false);
    EXPECT_TRUE(manager.is_current(tool_id::addround2p));  // the press alone does nothing
    manager.OnRButtonUp({10, 10}, {}, false, false);

    EXPECT_TRUE(manager.is_current(tool_id::select));
    EXPECT_EQ(manager.current_command, 1);
    EXPECT_FALSE(manager.gobang_mode || manager.tetris_mode);
    EXPECT_EQ(host.left_buttons[0].state, 0);
    EXPECT_EQ(host.left_buttons[1].state, 1);  // group 2 keeps its state
    EXPECT_EQ(host.top_buttons[0].state, 0);
    // The order is part of the check: the panels are hidden and the buttons released before the
    // select tool activates. Each released button is unchecked on both toolbars, whichever list it
    // came from, and 60061 does not appear.
    const call_journal expected_start = {
        "ShowToolOptionPanel(0)",
        "ShowAddTextOptions(0)",
        "CheckToolbarButton(left,60010,0)",
        "CheckToolbarButton(top,60010,0)",
        "CheckToolbarButton(left,60029,0)",
        "CheckToolbarButton(top,60029,0)",
        "ShowToolOptionPanel(0)",  // the select tool's activation
        "PaintBoardView()",        // the repaint
    };
    // Compares only the beginning, so further lines may follow. The size is asserted first because
    // the range below would otherwise run past the end.
    ASSERT_GE(journal.size(), expected_start.size());
    EXPECT_EQ(call_journal(journal.begin(), journal.begin() + expected_start.size()), expected_start);
}

// Each list is walked until an end record or a button without image. Before that point, a button
// is released if it is in group 1, is pressed and is not the exception.
TEST_F(tool_fixture, releasing_group_buttons_walks_both_lists_to_their_end_records) {
    host.left_buttons = {
        {100, 1, 1},                  // released
        {101, 2, 1},                  // group 2 stays
        {102, 1, 1},                  // the exception
        {103, 1, 0},                  // not pressed: no uncheck
        {104, 0, 0, true},            // end record
        {105, 1, 1},                  // beyond the end
    };
    host.top_buttons = {
        {200, 1, 2},                  // third state counts as pressed
        {201, 1, 1, false, false},    // no image: ends the list
        {202, 1, 1},
    };
    // The exception is recognized by its address and not by its command id, so the pointer must be
    // taken after the list is filled.
    const void* except = &host.left_buttons[2];
    tools::ReleaseGroupButtons(host, except);

    EXPECT_EQ(host.left_buttons[0].state, 0);
    EXPECT_EQ(host.left_buttons[1].state, 1);
    EXPECT_EQ(host.left_buttons[2].state, 1);
    // Pressed and in group 1, yet untouched because it lies behind the end record. The last check
    // on the top list shows the same for the button without image.
    EXPECT_EQ(host.left_buttons[5].state, 1);
    EXPECT_EQ(host.top_buttons[0].state, 0);
    EXPECT_EQ(host.top_buttons[2].state, 1);
    // Two released buttons give four lines. Button 103 is in group 1 too, but it was not pressed
    // and so causes no call.
    EXPECT_EQ(journal, (call_journal{
                           "CheckToolbarButton(left,100,0)",
                           "CheckToolbarButton(top,100,0)",
                           "CheckToolbarButton(left,200,0)",
                           "CheckToolbarButton(top,200,0)",
                       }));
}

// With no layers on the board, the manager prepares them through boardcore, tells the host, and
// only then adds the shape. The target 10 belongs to row 0, just as row 2 gives 12 in the next
// test.
TEST_F(tool_fixture, the_first_shape_on_an_empty_board_makes_the_pad_layers_first) {
    // The boardcore log and the journal are separate and cannot show their order to each other.
    // Noting the latest boardcore call at the moment the host is told ties the two together.
    std::string last_before_register;
    host.on_call = [&](const std::string& line) {
        if (line == "RegisterNewLayers()") last_before_register = fake.log().back();
    };
    const geo_point shape[2] = {{1, 2}, {3, 4}};
    manager.add_sequence_state = 0;
    manager.AddShapeToTempLayer(0, shape, 2, 5, 1);

    EXPECT_EQ(fake.log(), (std::vector<std::string>{
                              "_getLayerNum(ptr)",
                              "_addLayer(ptr,\"tmplayer\",0)",
                              "_removeLayer(ptr,2)",
                              "_setLayerEdit(ptr,0,1)",
                              "_EDIT_bmp_gbr_add(ptr,10,ptr,2,5,1)",
                          }));
    EXPECT_EQ(last_before_register, "_setLayerEdit(ptr,0,1)");
    EXPECT_EQ(journal, (call_journal{"RegisterNewLayers()", "UpdateUndoRedoItems()"}));
    // Compares addresses, not coordinates: boardcore receives the caller's own array.
    EXPECT_EQ(std::get<2>(*fake.last_args<X::_EDIT_bmp_gbr_add>()), shape);
    EXPECT_EQ(manager.add_sequence_state, 1);
}

// States 0 and 10 open a sequence: the value goes out as it is and the state rises by one. States
// 1 and 11 continue it with the negated value and stay. Any other state in the table passes the
// value and remains unchanged.
TEST_F(tool_fixture, shapes_of_a_sequence_pass_the_value_then_its_negation) {
    // The pad layers are already there, so no row has a reason to create them. Row 2 makes the
    // target 12, while states 10 and 11 go to -2 whatever the row.
    fake.work(&work_token).layers = {{"PADS", 580}, {"ReadyPads", 581}, {"top", 11}};
    host.selected_row = 2;
    struct row {
        int32_t state;
        int32_t target;
        int32_t value;
        int32_t next_state;
    };
    const row rows[] = {
        {0, 12, 7, 1}, {1, 12, -7, 1}, {10, -2, 7, 11}, {11, -2, -7, 11}, {5, 12, 7, 5}, {-1, 12, 7, -1},
    };
    const geo_point shape[1] = {{0.5, 0.5}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.state);
        fake.clear_log();
        manager.add_sequence_state = r.state;
        manager.AddShapeToTempLayer(0, shape, 1, 7, 0);
        const auto args = fake.last_args<X::_EDIT_bmp_gbr_add>();
        ASSERT_TRUE(args);
        EXPECT_EQ(std::get<1>(*args), r.target);
        EXPECT_EQ(std::get<4>(*args), r.value);
        EXPECT_EQ(manager.add_sequence_state, r.next_state);
        EXPECT_TRUE(fake_calls_named("_addLayer").empty());
    }
    // A caller that brings its own layer flag never gets the pad layers.
    fake.work(&work_token).layers.clear();
    fake.clear_log();
    // The state is still -1 from the last row, so 7 goes out without negation. The one logged line
    // shows that the number of layers is not even asked for.
    manager.AddShapeToTempLayer(1, shape, 1, 7, 0);
    EXPECT_EQ(fake.log(), std::vector<std::string>{"_EDIT_bmp_gbr_add(ptr,12,ptr,1,7,0)"});
}

// The selection's records as boardcore hands them to the edit centre.
host_primitive edit_records[3];
// These stand at namespace scope because the boardcore table takes a plain function, which cannot
// capture anything from the test.
int32_t edit_record_count = 0;
bool edit_records_null = false;

// Stands in for the table entry: with op 1 it hands out the address of the records or null, and it
// returns the count in any case. Count and list can therefore contradict each other, which the
// test needs.
int32_t scripted_netobj(void*, int32_t, void* obj, int32_t op, double*, double, double, double, double) {
    if (op == 1 && obj) *static_cast<host_primitive**>(obj) = edit_records_null ? nullptr : edit_records;
    return edit_record_count;
}

TEST_F(tool_fixture, the_edit_centre_reloads_from_the_selection_only_while_open) {
    // Replaced after the manager was built. The test depends on the manager looking the function
    // up in this table when it calls.
    table._d_select_netobj_s = scripted_netobj;
    edit_records[0].kind = host_kind_round;
    edit_records[1].kind = host_kind_rect;
    edit_record_count = 2;
    edit_records_null = false;

    manager.selected_count = 4;
    // The edit centre is closed here, so the selection is cleared in boardcore and the counter
    // reset, but the host hears nothing.
    manager.ClearSelection();
    EXPECT_EQ(manager.selected_count, 0);
    EXPECT_EQ(fake.log(), std::vector<std::string>{"_EDIT_sellectClear(ptr)"});
    EXPECT_TRUE(journal.empty());

    manager.edit_centre_open = true;
    manager.ReloadEditCentreObjects();
    ASSERT_EQ(host.edit_centre_objects.size(), 2u);
    EXPECT_EQ(host.edit_centre_objects[1].kind, host_kind_rect);

    // A negative count or a missing list from boardcore is no object.
    for (auto [count, null_list] : {std::pair{-1, false}, std::pair{3, true}, std::pair{0, false}}) {
        edit_record_count = count;
        edit_records_null = null_list;
        // Leaves one old object in the list, so that an empty list afterwards must come from the
        // reload. The pair of 3 and a null list matters most: trusting the count alone would read
        // through a null pointer.
        host.edit_centre_objects.assign(1, host_primitive{});
        manager.ReloadEditCentreObjects();
        EXPECT_TRUE(host.edit_centre_objects.empty()) << count;
    }
}

TEST_F(tool_fixture, mouse_moves_show_the_cursor_in_the_display_unit_and_reach_the_tool) {
    // select is the current tool of a new manager, so its replacement receives the move without
    // any command.
    manager.replace_tool(tool_id::select, std::make_unique<recording_tool>(manager, journal));
    settings.DisplayUnitFactor = 1000;
    manager.OnMouseMove({3, 4}, {1.5, -0.25}, false, false);
    // The coordinates are shown before the tool gets the event. The text comes from the board
    // point, 1.5 * 1000, while the tool's line shows the pixel.
    EXPECT_EQ(journal, (call_journal{"SetCoordinateText(1500.000,-250.000)", "recording_tool.OnMouseMove(3,4)"}));
}

// A larger factor gets fewer decimals: three at 1000, four at 25.4 and five at 1. Trailing zeros
// stay, so 1.5 * 25.4 = 38.1 is written as 38.1000.
TEST(coordinate_text, decimals_follow_the_display_unit) {
    struct row {
        double factor;
        const char16_t* text;
    };
    const row rows[] = {
        {1000, u"1500.000,-250.000"},   // mil
        {25.4, u"38.1000,-6.3500"},     // mm
        {1, u"1.50000,-0.25000"},       // inch
    };
    for (const row& r : rows) EXPECT_EQ(tools::CoordinateText({1.5, -0.25}, r.factor), r.text) << r.factor;
}

}  // namespace
}  // namespace dova::test
