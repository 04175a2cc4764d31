/*
 * Chooses commands through menu items, toolbar clicks and direct calls on a main window, then
 * compares button states, checks, saves and command ids. Short definition texts are parsed into
 * records, linked, and built into the menu and toolbars, in that order. The window goes on working
 * with those same records, so a test can change one and see the window follow. The first fixture
 * collects the ids its window hands out in a list. The second builds another window on the same
 * records and connects it to a dispatcher, whose handlers decide which items are live and receive
 * the commands.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <string>
#include <vector>

#include "fake_boardcore.h"
#include "recording_tool_host.h"
#include "services/main_settings.h"
#include "services/progress_window.h"
#include "services/view_toolbar.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/command_entry.h"
#include "shell/window/main_window.h"
#include "shell/window/menu_records.h"
#include "tools/tool_manager.h"
#include "ui_test_support.h"

namespace {

using dova::test::fake_boardcore;
using dova::tools::toolbar_side;

// Marks a step after which the list of run commands must be empty. The loop turns it into an empty
// list, so it is not compared with an id.
constexpr int32_t nothing_ran = -1;

// Two exclusive tools (move on both toolbars, copy on the left), a
// three-state grid button, the view tips (group 2) and an object-snap
// toggle that no menu item lists; the menu adds New (releasing the tools),
// Open, Undo, Redo and the unit.
constexpr char left_buttons[] =
    "dova_instance_item(dv_do_edit_move,1,0,\"move.bmp\",\"move_on.bmp\",0,\"Move\",0,1);\n"
    "dova_instance_item(dv_do_edit_copy,2,0,\"copy.bmp\",\"copy_on.bmp\",0,\"Copy\",0,1);\n"
    "dova_instance_item(dv_do_grid_view,3,0,\"g1.bmp\",\"g2.bmp\",\"g3.bmp\",\"Grid\",0,0);\n"
    "dova_instance_item(dv_view_tips,4,0,\"tips.bmp\",\"tips_on.bmp\",0,\"Tips\",0,2);\n"
    "dova_instance_item(dv_do_obj_snap,5,0,\"snap.bmp\",\"snap_on.bmp\",0,\"Snap\",0,0);\n";
// Move and Grid are repeated from the left bar at other positions, so that one command has two
// buttons whose checks must agree. Open is on this bar but not on the left one.
constexpr char top_buttons[] =
    "dova_instance_item(dv_do_edit_move,1,0,\"move.bmp\",\"move_on.bmp\",0,\"Move\",0,1);\n"
    "dova_instance_item(dv_do_grid_view,2,0,\"g1.bmp\",\"g2.bmp\",\"g3.bmp\",\"Grid\",0,0);\n"
    "dova_instance_item(dv_do_open,3,0,\"open.bmp\",0,0,\"Open\",0,0);\n";
// New carries a 1 as its last value where Open carries a 0, and the toggle rows below rely on that
// difference: choosing New releases a pressed tool, choosing Open leaves it. Snap is left out on
// purpose, so that its button has to be found without a menu link.
constexpr char menu[] =
    "dova_menu_itms(dv_do_null,0,1,\"Edit\",0);\n"
    "dova_menu_itms(dv_do_edit_move,0,0,\"Move\",0);\n"
    "dova_menu_itms(dv_do_edit_copy,0,0,\"Copy\",0);\n"
    "dova_menu_itms(dv_do_grid_view,0,0,\"Grid\",0);\n"
    "dova_menu_itms(dv_view_tips,0,0,\"Tips\",0);\n"
    "dova_menu_itms(dv_do_new,0,0,\"New\",1);\n"
    "dova_menu_itms(dv_do_open,0,0,\"Open\",0);\n"
    "dova_menu_itms(dv_do_edit_undo,0,0,\"Undo\",0);\n"
    "dova_menu_itms(dv_do_edit_redo,0,0,\"Redo\",0);\n"
    "dova_menu_itms(dv_unit_change,0,0,\"Change Unit\",0);\n"
    "dova_menu_itms(dv_do_layer_remove,0,0,\"Remove Layer\",0);\n";

// Every picture a plain square, so that the toolbars show their buttons.
QImage square(const char*) {
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(QColor(40, 90, 160));
    // The painter is a temporary that ends with this statement, so nothing is still painting on
    // the image when it is returned.
    QPainter(&img).fillRect(6, 6, 8, 8, Qt::yellow);
    return img;
}

// Fixture with one window and no dispatcher: the command handler writes down the id it gets, so a
// test sees which command the toggle rules chose without anything being carried out.
class CommandEntryTest : public ::testing::Test {
protected:
    // The records must be complete before the window is built from them: parsed, linked, then
    // given their three-state flags. The unit is set before the button text is refreshed, so the
    // tests start from a known unit.
    CommandEntryTest() {
        records.left = ParseButtonDefinitions(left_buttons);
        records.top = ParseButtonDefinitions(top_buttons);
        records.menu = ParseMenuDefinitions(menu);
        LinkDefinitionRecords(records);
        // Files make no three-state buttons (only the built-in unit record
        // is one); the grid buttons stand for any.
        records.left[2].three_state = true;
        // The grid is the third record of the left text but the second of the top one, hence index
        // 2 there and 1 here. Reordering those texts would put the flag on another button.
        records.top[1].three_state = true;
        // The writer reports success and writes nothing, so no test leaves a settings file behind.
        ini.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });
        dlg.BuildMenusAndToolbars(records, texts, recent, &square);
        dlg.SetCommandHandler([this](int32_t id) { runs.push_back(id); });
        // Starting at 2, the last of the three units, makes the first choice in a test wrap round
        // to 0. The built-in button's state gets the same value, so record and setting agree from
        // the start.
        settings.UNIT = 2;
        dlg.BuiltInButton(unit_command)->state = settings.UNIT;
        // The callback counts the saves and refreshes the unit button's text, which is how the
        // unit test tells a choice that is saved from one that is not.
        dlg.SetUnitSetting(&settings, [this] {
            ++saves;
            dlg.UpdateUnitButton();
        });
        dlg.UpdateUnitButton();
    }

    // Actions that open a submenu are passed over, so a heading cannot be taken for a command. The
    // result is null for an id without an item, and callers use it unchecked, so they must ask for
    // ids that the menu text lists.
    QAction* menu_item(int32_t id) const {
        for (QAction* a : dlg.menu_bar()->findChildren<QAction*>())
            if (CommandOf(a) == id && a->menu() == nullptr) return a;
        return nullptr;
    }
    // The record a chosen id toggles: the menu's linked button, else the
    // first button of the id.
    dova_instance_item& button(int32_t id) { return records.button(*FindMenuButton(records, id)); }
    // Checked wherever a toolbar has the button; both bars must agree.
    ::testing::AssertionResult checked_in_both(int32_t id, bool expected) {
        // A bar without the button is skipped, so an id on neither bar passes whatever is
        // expected. Snap, for instance, is compared on the left bar alone.
        for (toolbar_side side : {toolbar_side::left, toolbar_side::top}) {
            const QAction* a = dlg.toolbar(side)->action_of(id);
            if (a != nullptr && a->isChecked() != expected)
                return ::testing::AssertionFailure() << (side == toolbar_side::left ? "left" : "top") << " bar";
        }
        return ::testing::AssertionSuccess();
    }
    QString unit_text() const { return dlg.findChild<QPushButton*>(QStringLiteral("id_1002"))->text(); }

    // The window answers from these records themselves and not from a copy: labels and states
    // changed here after the build show up in its tool tips and toggles. Declared above the
    // window, they also outlive it.
    definition_records records;
    language_table texts;
    CIni ini;
    // Takes ini in its initialiser, so ini has to be declared above it; members are initialised in
    // the order of their declaration.
    recent_project_list recent{ini};
    main_settings settings;
    // Built with a null table pointer, since this fixture's tests stay within the window; the
    // derived fixture's window gets a filled table.
    CdovaDlg dlg{{nullptr, 230}};
    std::vector<int32_t> runs;
    int saves = 0;
};

// Each step chooses one id, then compares the commands that ran, the state of a watched record and
// the checks on both bars. The steps of a row build on one another; the rows are kept independent
// by the reset before and the release after them.
TEST_F(CommandEntryTest, TheToggleRulesDecideTheStatesAndTheCommand) {
    struct step {
        int32_t chosen;
        int32_t runs;  // nothing_ran: no command
        // Need not be the chosen id: pressing 50003 is judged by 50002 falling back to 0.
        int32_t watched;
        int32_t state;
        // Kept apart from the state because the two differ for a three-state button, which is
        // unchecked in state 2 as well as in state 0.
        bool checked;
    };
    struct row {
        const char* name;
        std::vector<step> steps;
    };
    // Releasing a button by its own command runs command 1 in place of its id, unless the button
    // is in group 2. The grid button 60061 goes 0, 1, 2, 0: the first two presses run 60061, the
    // third runs 1. The tips button 60066 goes 0, 1, 0 and runs 60066 both times.
    const row rows[] = {
        {"group-1 two-state pressed twice", {{50002, 50002, 50002, 1, true}, {50002, 1, 50002, 0, false}}},
        {"another tool releases it", {{50002, 50002, 50002, 1, true}, {50003, 50003, 50002, 0, false}}},
        {"three states: unchecked in state 2, its command still runs",
         {{60061, 60061, 60061, 1, true}, {60061, 60061, 60061, 2, false}, {60061, 1, 60061, 0, false}}},
        {"group 2 runs its command on release", {{60066, 60066, 60066, 1, true}, {60066, 60066, 60066, 0, false}}},
        {"a record without a button releases the tools", {{50002, 50002, 50002, 1, true}, {20001, 20001, 50002, 0, false}}},
        {"without the release flag the tool stays", {{50002, 50002, 50002, 1, true}, {20002, 20002, 50002, 1, true}}},
        {"a button no menu item lists", {{60063, 60063, 60063, 1, true}, {60063, 1, 60063, 0, false}}},
        {"an id nothing offers", {{60064, nothing_ran, 50002, 0, false}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        for (auto side : {::toolbar_side::left, ::toolbar_side::top})
            for (dova_instance_item& b : records.list(side)) b.state = 0;
        for (const step& s : r.steps) {
            SCOPED_TRACE(s.chosen);
            // Cleared for each step and not for each row, so that the whole list can be compared:
            // a command that ran twice fails just as a wrong one does.
            runs.clear();
            dlg.OnCommand(s.chosen);
            EXPECT_EQ(runs, s.runs == nothing_ran ? std::vector<int32_t>{} : std::vector<int32_t>{s.runs});
            EXPECT_EQ(button(s.watched).state, s.state);
            EXPECT_TRUE(checked_in_both(s.watched, s.checked));
        }
        dlg.OnCommand(1);  // whatever is left pressed is released for the next row
        dova::tools::ReleaseGroupButtons(dlg, nullptr);
        // Zeroing the record states at the top of a row does not touch the checks on the buttons.
        // Grid, snap and tips are outside group 1, so they are unchecked by hand here, and the
        // grid once more on the top bar.
        for (int32_t id : {60061, 60063, 60066}) dlg.CheckToolbarButton(toolbar_side::left, id, false);
        for (int32_t id : {60061}) dlg.CheckToolbarButton(toolbar_side::top, id, false);
    }
}

// A click on a checkable button toggles it before the command arrives; the
// rules set the state that stands.
TEST_F(CommandEntryTest, ToolTipsComeFromTheTopListFirst) {
    const int32_t move = records.top[0].command_id;
    const int32_t copy = records.left[1].command_id;
    std::u16string tip;
    // Both lists start with the same label for this command. Different texts are needed to tell
    // which list gave the answer.
    records.top[0].label = u"move (top)";
    records.left[0].label = u"move (left)";
    ASSERT_TRUE(dlg.OnToolTipText(move, tip));
    EXPECT_EQ(tip, u"move (top)");
    // An empty tip is passed over; a command on the left only has its own.
    records.top[0].label.clear();
    ASSERT_TRUE(dlg.OnToolTipText(move, tip));
    EXPECT_EQ(tip, u"move (left)");
    ASSERT_TRUE(dlg.OnToolTipText(copy, tip));
    EXPECT_EQ(tip, records.left[1].label);
    // An id in neither list is reported by the return value.
    EXPECT_FALSE(dlg.OnToolTipText(4242, tip));
    // The buttons show them.
    EXPECT_EQ(dlg.toolbar(toolbar_side::left)->action_of(copy)->toolTip().toStdU16String(), records.left[1].label);
}

// Qt flips a checkable button before the command arrives, so real clicks are needed here: calling
// OnCommand directly would not show whether the rules overrule that flip.
TEST_F(CommandEntryTest, AClickedToolbarButtonShowsTheRulesStateNotQtsToggle) {
    dlg.resize(640, 400);
    dlg.SetWindowReady(true);
    dlg.show();
    dlg.LayoutAll();
    QToolButton* move_left = dlg.toolbar(toolbar_side::left)->button_of(50002);
    QTest::mouseClick(move_left, Qt::LeftButton);
    EXPECT_EQ(runs, std::vector<int32_t>{50002});
    EXPECT_TRUE(checked_in_both(50002, true));
    QTest::mouseClick(dlg.toolbar(toolbar_side::left)->button_of(60061), Qt::LeftButton);
    // The second click lands on the other bar and still carries the state from 1 to 2, because
    // both buttons work on one shared state. Both must end up unchecked, while Move stays pressed
    // since the grid is not in its group.
    QTest::mouseClick(dlg.toolbar(toolbar_side::top)->button_of(60061), Qt::LeftButton);
    EXPECT_EQ(runs, (std::vector<int32_t>{50002, 60061, 60061}));
    EXPECT_EQ(button(60061).state, 2);
    EXPECT_TRUE(checked_in_both(60061, false));
    EXPECT_TRUE(checked_in_both(50002, true));
    dova::test::save_screenshot(dlg, "command_entry_toggles");
}

TEST_F(CommandEntryTest, TheUnitChosenAsACommandIsSavedTheUnitButtonOnlyCycles) {
    // Through the menu: each choice stores the state and saves once.
    const std::vector<QString> cycle_texts{QStringLiteral("Inch"), QStringLiteral("mil"), QStringLiteral("mm")};
    // How many of the unit make one inch, indexed by the stored unit: 1 inch, 1000 mil, 25.4 mm.
    const std::vector<double> factors{1.0, 1000.0, 25.4};
    // The fixture starts at unit 2, so the three choices give 0, 1 and 2, and the loop counter
    // serves as the expected unit.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        menu_item(unit_command)->trigger();
        EXPECT_EQ(settings.UNIT, k);
        EXPECT_EQ(settings.DisplayUnitFactor, factors[static_cast<std::size_t>(k)]);
        EXPECT_EQ(saves, k + 1);
        EXPECT_EQ(unit_text(), cycle_texts[static_cast<std::size_t>(k)]);
    }
    EXPECT_EQ(runs, (std::vector<int32_t>{unit_command, unit_command, unit_command}));

    // Control 1002: Inch, mil, mm, Inch, never saved, no command.
    settings.UNIT = 2;
    dlg.UpdateUnitButton();
    dlg.show();
    auto* unit_button = dlg.findChild<QPushButton*>(QStringLiteral("id_1002"));
    // Four clicks go once round and one further: 0, 1, 2, 0. The remainder by 3 gives the expected
    // unit.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        QTest::mouseClick(unit_button, Qt::LeftButton);
        EXPECT_EQ(settings.UNIT, k % 3);
        EXPECT_EQ(settings.DisplayUnitFactor, factors[static_cast<std::size_t>(k % 3)]);
        EXPECT_EQ(unit_text(), cycle_texts[static_cast<std::size_t>(k % 3)]);
    }
    EXPECT_EQ(saves, 3);
    EXPECT_EQ(runs.size(), 3u);
    // The menu goes on from the unit the button left.
    menu_item(unit_command)->trigger();
    // The button stopped at 0, so the next unit is 1. A menu command that counted its own choices
    // alone would have gone from 2 to 0.
    EXPECT_EQ(settings.UNIT, 1);
}

// The window as the dispatcher's host: the same window, tools and
// dispatcher the program connects.
class WindowDispatchTest : public CommandEntryTest {
protected:
    // The fake is shared by the whole program and is cleared first. The tools are attached to the
    // built window before the dispatcher is connected to it, and from then on the dispatcher
    // decides which items are enabled.
    WindowDispatchTest() {
        fake.reset();
        dova::test::fill_boardcore_table(table);
        core_window.SetWork(&work_token);
        core_window.BuildMenusAndToolbars(records, texts, recent, &square);
        tools.attach(core_window, overlay);
        ConnectCommandEntry(core_window, commands);
    }
    QAction* item_of(int32_t id) const {
        for (QAction* a : core_window.menu_bar()->findChildren<QAction*>())
            if (CommandOf(a) == id && a->menu() == nullptr) return a;
        return nullptr;
    }
    // Gives a handler that notes the id it was called with, so one list shows both which commands
    // arrived and in what order.
    command_dispatcher::handler noting() {
        return [this](int32_t id) {
            dispatched.push_back(id);
            return command_end::update;
        };
    }

    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    // Its address alone matters: the window passes it on as the work handle, and the fake finds
    // the undo and redo answers under it.
    int work_token = 0;
    CdovaDlg core_window{{&table, 230}};
    dova::test::recording_overlay overlay;
    dova::tools::tool_manager tools{table, settings};
    command_dispatcher commands{tools, {}};
    std::vector<int32_t> dispatched;
};

TEST_F(WindowDispatchTest, UndoAndRedoFollowTheHistoryAfterEveryCommand) {
    // Without a handler they stay grey whatever the history says.
    fake.work(&work_token).can_undo = true;
    // No handler is registered for 123456, yet running it is enough to bring Undo and Redo up to
    // date. The tests use it as a command with no other effect to wait for.
    commands.DoCommand(123456);
    EXPECT_FALSE(item_of(30001)->isEnabled());
    commands.add_handler(30001, noting());
    commands.add_handler(30002, noting());

    struct row {
        bool undo;
        bool redo;
    };
    // Changing the fake's answers does not alter the items by itself; the command run after it
    // does. The four rows cover each combination of the two answers, so an item that followed the
    // other's answer would fail.
    for (row r : {row{true, false}, row{false, true}, row{false, false}, row{true, true}}) {
        SCOPED_TRACE(std::to_string(r.undo) + std::to_string(r.redo));
        fake.work(&work_token).can_undo = r.undo;
        fake.work(&work_token).can_redo = r.redo;
        commands.DoCommand(123456);
        EXPECT_EQ(item_of(30001)->isEnabled(), r.undo);
        EXPECT_EQ(item_of(30002)->isEnabled(), r.redo);
    }
    // The history is asked with both answers preset to "possible".
    EXPECT_EQ(fake.log().back(), "_EDIT_canUnDoReDo(ptr,ptr,ptr)");
}

TEST_F(WindowDispatchTest, ItemsOfCommandsWithoutAHandlerAreGreyUntilOneRegisters) {
    // Lists the menu item first, then the left and top buttons where they exist. Three values
    // therefore mean that the command is offered in three places.
    const auto live = [&](int32_t id) {
        std::vector<bool> out{item_of(id)->isEnabled()};
        for (toolbar_side side : {toolbar_side::left, toolbar_side::top})
            if (const QAction* a = core_window.toolbar(side)->action_of(id)) out.push_back(a->isEnabled());
        return out;
    };
    EXPECT_EQ(live(60061), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(live(50002), (std::vector<bool>{true, true, true}));  // a tool's command
    auto* remove = core_window.findChild<QPushButton*>(QStringLiteral("id_60071"));
    EXPECT_FALSE(remove->isEnabled());
    commands.add_handler(60061, noting());
    commands.add_handler(60071, noting());
    // No command runs between registering the handler and this check, so registering alone has to
    // enable the items.
    EXPECT_EQ(live(60061), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(remove->isEnabled());
}

TEST_F(WindowDispatchTest, MenuToolbarAndPanelReachTheDispatcherExceptDuringAProgressPaint) {
    for (int32_t id : {20002, 60061, 60071}) commands.add_handler(id, noting());
    core_window.show();
    item_of(20002)->trigger();
    QTest::mouseClick(core_window.toolbar(toolbar_side::left)->button_of(60061), Qt::LeftButton);
    QTest::mouseClick(core_window.findChild<QPushButton*>(QStringLiteral("id_60071")), Qt::LeftButton);
    EXPECT_EQ(dispatched, (std::vector<int32_t>{20002, 60061, 60071}));
    EXPECT_EQ(tools.current_command, 60071);

    // A click that reaches the window while a long command lets its
    // progress paint through is dropped.
    ui::manual_clock clock;
    // The strip takes its time from a clock moved by hand, so the test does not depend on how fast
    // it runs.
    progress_strip strip{clock};
    strip.ShowProgressWindow();
    QCoreApplication::processEvents();
    bool sent = false;
    struct paint_watch final : QObject {
        std::function<void()> on_paint;
        // Returning false lets the event go on to the cell, so the paint still happens after the
        // command was tried.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && on_paint) on_paint();
            return false;
        }
    } watch;
    watch.on_paint = [&] {
        // More than one paint may come. Setting the flag before triggering keeps the attempt to
        // one, even if the trigger itself led to another paint.
        if (sent) return;
        sent = true;
        item_of(20002)->trigger();
    };
    strip.window()->cell().installEventFilter(&watch);
    clock.advance(500);
    strip.SetProgressPos(40);
    // Without this the next check would also pass if no paint had come and nothing had been
    // triggered.
    EXPECT_TRUE(sent);
    EXPECT_EQ(dispatched.size(), 3u);
    // The same item works again once the paint is over, so the earlier click was dropped because
    // of its moment and not because of its command.
    item_of(20002)->trigger();
    EXPECT_EQ(dispatched.size(), 4u);
}

}  // namespace
