/*
 * Drives a CdovaDlg over a recording boardcore, so that both the widgets and the calls sent to the
 * library can be checked. The base fixture resets the process-wide fake and fills the export table
 * before a test makes its window; the menu fixture adds parsed menu and toolbar records. A layout
 * test gives the window its state, sets the ready flag, then calls show_client, which turns the
 * event loop so that the layout has run before geometry is read. Controls are found by number
 * through their object names. A test clears the fake's log where just the later calls matter.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCheckBox>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fake_boardcore.h"
#include "services/view_toolbar.h"
#include "shell/commands/command_table.h"
#include "shell/window/main_window.h"
#include "shell/window/menu_records.h"
#include "shell/startup/startup.h"

namespace {

using dova::test::fake_boardcore;

class MainWindowTest : public ::testing::Test {
protected:
    // The fake outlives a single test, so without the reset last_args and count_calls could answer
    // from the test before. Windows take the address of table, which is why it is filled before a
    // test body makes one.
    void SetUp() override {
        fake.reset();
        dova::test::fill_boardcore_table(table);
    }

    // A window whose client area is exactly w × h.
    void show_client(CdovaDlg& dlg, int w, int h) {
        dlg.show();
        // isVisible() is true only once the window itself is shown, so the menu's height can be
        // asked for only after show().
        const int menu = dlg.menu_bar()->isVisible() ? dlg.menu_bar()->height() : 0;
        // The menu bar takes its height from the window: a 22 pixel bar and a 1276 × 676 client
        // need a window of 1276 × 698.
        dlg.resize(w, h + menu);
        QApplication::processEvents();
        // A failed ASSERT leaves this helper only; the calling test is marked failed but its body
        // goes on.
        ASSERT_EQ(dlg.client()->size(), QSize(w, h));
    }

    // Gives null both when no child has the name and when the child is of another widget class, so
    // W must be the control's class or one of its bases.
    template <class W>
    W* control(CdovaDlg& dlg, int id) {
        return dlg.findChild<W*>(QStringLiteral("id_%1").arg(id));
    }

    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    // Only the address is used: it stands for boardcore's work object, and the fake keeps its
    // layers under that pointer.
    int work_token = 0;
};

// QRect's four numbers are left, top, width and height here, not two corners.
QRect rect_of(const pixel_rect& r) { return {r.x, r.y, r.width, r.height}; }

// The expected places come from LayoutAll itself, so this test proves that the window feeds the
// rules its own state and applies the answer, not that the rules' numbers are right.
TEST_F(MainWindowTest, ControlsSitWhereTheRulesPlaceThemAndBoardcoreLearnsTheViewSize) {
    CdovaDlg dlg({&table, 230});
    dlg.SetWork(&work_token);
    dlg.SetToolbarHasButtons(dova::tools::toolbar_side::left, true);
    dlg.SetToolbarHasButtons(dova::tools::toolbar_side::top, true);
    dlg.SetLayerCount(3);
    dlg.SetWindowReady(true);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("DOVA : "));
    show_client(dlg, 1276, 676);

    // These fields must mirror the setters above: both toolbars with buttons and three layers. A
    // setter changed alone makes the two layouts differ.
    layout_input in;
    in.client = {0, 0, 1276, 676};
    in.left_buttons = in.top_buttons = true;
    in.layer_count = 3;
    const full_layout expected = LayoutAll(in);
    EXPECT_EQ(control<QWidget>(dlg, 1011)->geometry(), rect_of(expected.view));
    EXPECT_EQ(control<QScrollBar>(dlg, 1017)->geometry(), rect_of(expected.vertical_scroll));
    EXPECT_EQ(control<QScrollBar>(dlg, 1018)->geometry(), rect_of(expected.horizontal_scroll));
    EXPECT_EQ(control<QListWidget>(dlg, 1000)->geometry(), rect_of(expected.panels.list_window));
    EXPECT_EQ(control<QPushButton>(dlg, 60071)->geometry(), rect_of(expected.panels.below[0]));
    EXPECT_EQ(control<QPushButton>(dlg, 30004)->geometry(), rect_of(expected.panels.above[3]));
    EXPECT_EQ(control<QPushButton>(dlg, 1002)->geometry(), rect_of(expected.panels.unit_button));
    EXPECT_EQ(dlg.ViewSize().width, expected.panels.view_size.width);
    EXPECT_EQ(dlg.ViewSize().height, expected.panels.view_size.height);

    const auto args = fake.last_args<boardcore_export::_setViewWH>();
    // The optional is empty when boardcore was never told a size; the assertion has to stop the
    // test before it is dereferenced.
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(std::get<0>(*args), &work_token);
    EXPECT_EQ(std::get<1>(*args), expected.panels.view_size.width);
    EXPECT_EQ(std::get<2>(*args), expected.panels.view_size.height);

    // The hidden focus box exists and can take the focus.
    QCheckBox* focus = control<QCheckBox>(dlg, 1001);
    ASSERT_NE(focus, nullptr);
    // The window is on screen by now, so a false here means that the box itself is hidden and not
    // merely its parent.
    EXPECT_FALSE(focus->isVisible());
    EXPECT_EQ(focus->focusPolicy(), Qt::StrongFocus);

    const std::filesystem::path folder = DOVA_SCREENSHOTS_DIR;
    std::filesystem::create_directories(folder);
    // save() answers false when the picture cannot be written, so the test also needs a folder it
    // can write to.
    EXPECT_TRUE(dlg.grab().save(QString::fromStdString((folder / "main_window.png").string())));
}

// The bars are first moved off the middle to opposite sides, 10 and 90, so the two 50s can only
// come from the layout that the resize brings about. With a range of 0 to 100, 50 is the middle.
TEST_F(MainWindowTest, EveryFullLayoutBringsTheScrollBarsBackToTheMiddle) {
    CdovaDlg dlg({&table, 230});
    dlg.SetWindowReady(true);
    show_client(dlg, 1000, 600);
    QScrollBar* v = control<QScrollBar>(dlg, 1017);
    QScrollBar* h = control<QScrollBar>(dlg, 1018);
    v->setValue(10);
    h->setValue(90);
    dlg.resize(1100, 700);
    QApplication::processEvents();
    EXPECT_EQ(v->value(), 50);
    EXPECT_EQ(h->value(), 50);
    EXPECT_EQ(v->minimum(), 0);
    EXPECT_EQ(v->maximum(), 100);
}

// The ready flag holds back the full layout alone. Showing and resizing an unready window reports
// no size to boardcore, while a direct LayoutPanels call reports one at once.
TEST_F(MainWindowTest, FullLayoutWaitsForTheReadyFlag) {
    CdovaDlg dlg({&table, 230});
    show_client(dlg, 1000, 600);
    EXPECT_FALSE(fake.last_args<boardcore_export::_setViewWH>().has_value());
    // The panel rules work at any time.
    dlg.LayoutPanels();
    EXPECT_TRUE(fake.last_args<boardcore_export::_setViewWH>().has_value());
}

TEST_F(MainWindowTest, APanelLayoutKeepsTheViewSizeWithinTheViewWindow) {
    CdovaDlg dlg({&table, 230});
    dlg.SetWork(&work_token);
    dlg.SetWindowReady(true);
    show_client(dlg, 1276, 676);
    // Kept from the full layout, as the size that the later panel layout has to arrive at again.
    const dova::tools::view_size full = dlg.ViewSize();
    // New layers lay the panel out again.
    dlg.SetLayerCount(12);
    dlg.LayoutPanels();
    EXPECT_EQ(dlg.ViewSize().width, full.width);
    EXPECT_EQ(dlg.ViewSize().height, full.height);
    const QSize window = control<QWidget>(dlg, 1011)->size();
    EXPECT_LE(dlg.ViewSize().width, window.width());
    EXPECT_LE(dlg.ViewSize().height, window.height());
    const auto args = fake.last_args<boardcore_export::_setViewWH>();
    ASSERT_TRUE(args.has_value());
    // Boardcore's last report must agree with the window's own ViewSize, or the two would work
    // with different view sizes.
    EXPECT_EQ(std::get<1>(*args), full.width);
    EXPECT_EQ(std::get<2>(*args), full.height);
}

TEST_F(MainWindowTest, AFitNotYetSeenFollowsTheViewToItsSettledSize) {
    // Files named at start are read and fitted on the window's first turn,
    // which may come before the window manager gives it its final size.
    fake.work(&work_token).layers = {{"PADS", 580}, {"top", 11}};
    // Twelve items on "top" make the board worth fitting; the last part of this test sets the
    // count to 0 to get the opposite case.
    fake.work(&work_token).layers[1].item_count = 12;
    CdovaDlg dlg({&table, 230});
    dlg.SetWork(&work_token);
    dlg.SetWindowReady(true);
    // The window is still hidden here, so the fit made for 700 × 500 is never painted and counts
    // as not yet seen.
    dlg.resize(700, 500);
    dlg.FitViewToBoard();
    // Drops the calls of the first fit, so that a _drawHome counted below belongs to the resize.
    fake.clear_log();
    show_client(dlg, 1000, 600);
    EXPECT_GE(fake.count_calls("_drawHome"), 1) << "the fit made for the first size was kept";
    const auto args = fake.last_args<boardcore_export::_setViewWH>();
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(std::get<1>(*args), dlg.ViewSize().width);

    // Once the view has painted, the user has seen the fit: a resize keeps
    // the scale, as it does for every view the user zoomed.
    QApplication::processEvents();
    fake.clear_log();
    dlg.resize(1100, 700);
    QApplication::processEvents();
    EXPECT_EQ(fake.count_calls("_drawHome"), 0);
    dlg.FitViewToBoard();
    // update() only posts a paint; the processEvents call after it delivers it. That paint turns
    // the new fit into a seen one, and the resize to 900 × 650 then leaves it alone.
    control<QWidget>(dlg, 1011)->update();  // the redraw the tools ask for
    QApplication::processEvents();
    fake.clear_log();
    dlg.resize(900, 650);
    QApplication::processEvents();
    EXPECT_EQ(fake.count_calls("_drawHome"), 0);

    // An empty board's fit shows nothing: it is not made again.
    fake.work(&work_token).layers[1].item_count = 0;
    // Hiding the window keeps the next fit unpainted, as in the first part. The item count is then
    // what separates this case from the one where the fit is made again.
    dlg.hide();
    dlg.FitViewToBoard();
    fake.clear_log();
    show_client(dlg, 1000, 600);
    EXPECT_EQ(fake.count_calls("_drawHome"), 0);
}

TEST_F(MainWindowTest, DialogTextsAreLookedUpInTemplateOrder) {
    CdovaDlg dlg({&table, 230});
    std::vector<std::pair<std::u16string, std::u16string>> asked;  // key, default
    // The answer is "T" and the key, so a text found on a control tells which key it was looked up
    // under.
    dlg.TranslateDialogTexts([&](std::u16string_view section, std::u16string_view key, std::u16string_view def) {
        EXPECT_EQ(section, u"CdovaDlg");
        asked.emplace_back(key, def);
        return u"T" + std::u16string(key);
    });
    std::vector<std::u16string> keys;
    for (const auto& [key, def] : asked) keys.push_back(key);
    std::vector<std::u16string> expected{u"Caption"};
    // One caption, eleven buttons and three statics make fifteen lookups. Index 0 is the caption,
    // so asked[5] is Button_5 and asked[14] is Static_3.
    for (int i = 1; i <= 11; ++i) expected.push_back(u"Button_" + QString::number(i).toStdU16String());
    for (int i = 1; i <= 3; ++i) expected.push_back(u"Static_" + QString::number(i).toStdU16String());
    EXPECT_EQ(keys, expected);
    // The template's texts are the defaults: the focus box, All On, the unit button, a status text.
    EXPECT_EQ(asked[1].second, u"Check1");
    EXPECT_EQ(asked[2].second, u"All On");
    EXPECT_EQ(asked[5].second, u"mm");
    EXPECT_EQ(asked[14].second, u"Static");
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("TCaption"));
    EXPECT_EQ(control<QPushButton>(dlg, 60073)->text(), QStringLiteral("TButton_3"));
    EXPECT_EQ(control<QPushButton>(dlg, 60084)->text(), QStringLiteral("TButton_11"));
}

TEST_F(MainWindowTest, PanelButtonsSendTheirCommandIds) {
    CdovaDlg dlg({&table, 230});
    std::vector<int32_t> commands;
    dlg.SetCommandHandler([&](int32_t id) { commands.push_back(id); });
    dlg.SetWindowReady(true);
    show_client(dlg, 1000, 600);
    // The window has no push button under 1008; control() answers null for it.
    EXPECT_EQ(control<QPushButton>(dlg, 1008), nullptr);
    // mouseClick sends a press and a release through Qt, so the button's own signal wiring is
    // tested too. The ids are compared in click order, which also shows that one click sends one
    // command.
    for (int id : {60071, 60069, 60070, 60083, 60084, 60072, 60073, 60074, 30004})
        QTest::mouseClick(control<QPushButton>(dlg, id), Qt::LeftButton);
    EXPECT_EQ(commands, (std::vector<int32_t>{60071, 60069, 60070, 60083, 60084, 60072, 60073, 60074, 30004}));
}

}  // namespace

namespace {

const std::filesystem::path resources = DOVA_RESOURCES_DIR;

// A file that cannot be read gives a null QImage and no error, which shows up later as a missing
// icon.
QImage source_picture(const char* name) {
    return QImage(QString::fromStdString((std::filesystem::path(DOVA_IMAGES_DIR) / name).string()));
}

// findChildren goes through all depths, so items inside submenus are found as well. Actions that
// open a submenu are passed over even when their id matches, and null means that no such item was
// built.
QAction* find_action(CdovaDlg& root, int32_t id) {
    for (QAction* a : root.menu_bar()->findChildren<QAction*>())
        if (CommandOf(a) == id && !a->menu()) return a;
    return nullptr;
}

class MainMenusTest : public MainWindowTest {
protected:
    void SetUp() override {
        // This override hides the base SetUp from the test runner; without the call the fake would
        // keep old records and table would stay unfilled.
        MainWindowTest::SetUp();
        // The writer reports success and stores nothing, so saved settings never reach the disk.
        settings.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });
        // Loaded again for each test, so that a test can replace records.menu without touching the
        // next one.
        records = LoadToolbarAndMenuDefinitions(resources);
    }
    CIni settings;
    language_table texts;
    definition_records records;
};

TEST_F(MainMenusTest, ShippedFilesBuildTheMenuBarAndToolbars) {
    recent_project_list recent(settings);
    // An empty path adds no project, which leaves all eight places showing NULL.
    recent.UpdateRecentProjects("");
    CdovaDlg dlg({&table, 230});
    std::vector<int32_t> commands;
    dlg.SetCommandHandler([&](int32_t id) { commands.push_back(id); });
    dlg.BuildMenusAndToolbars(records, texts, recent, source_picture);
    dlg.SetWindowReady(true);
    show_client(dlg, 1276, 676);

    // Recent items: "&1  NULL " to "&8  NULL ".
    ASSERT_NE(dlg.MenuPlaces().recent_menu, nullptr);
    const QList<QAction*> recents = dlg.MenuPlaces().recent_menu->actions();
    ASSERT_GE(recents.size(), 8);
    EXPECT_EQ(recents[0]->text(), QStringLiteral("&1  NULL "));
    EXPECT_EQ(recents[7]->text(), QStringLiteral("&8  NULL "));

    // The view-tips item shows its button's picture; every item sends its id.
    QAction* tips = find_action(dlg, view_tips_command);
    ASSERT_NE(tips, nullptr);
    EXPECT_FALSE(tips->icon().isNull());
    tips->trigger();
    // Comparing the whole list also proves that building and showing the window sent no command by
    // itself.
    EXPECT_EQ(commands, std::vector<int32_t>{view_tips_command});

    // Both toolbars have buttons, so the work area starts after the left one.
    CViewToolBar_adbmp* top = dlg.toolbar(dova::tools::toolbar_side::top);
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top->action_of(view_tips_command), nullptr);
    EXPECT_TRUE(top->action_of(view_tips_command)->isCheckable());
    dlg.CheckToolbarButton(dova::tools::toolbar_side::top, view_tips_command, true);
    EXPECT_TRUE(top->action_of(view_tips_command)->isChecked());
    EXPECT_EQ(control<QWidget>(dlg, 1011)->x(), 31);

    const std::filesystem::path folder = DOVA_SCREENSHOTS_DIR;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(dlg.grab().save(QString::fromStdString((folder / "main_window_menus.png").string())));
}

TEST_F(MainMenusTest, EachPictureIsDecodedOnceAndButtonsStillShowIt) {
    recent_project_list recent(settings);
    std::map<std::string, int> asked;
    CdovaDlg dlg({&table, 230});
    // The map makes a 0 for a name seen first, so a picture asked for once ends at 1 and a second
    // request for it would end at 2.
    dlg.BuildMenusAndToolbars(records, texts, recent, [&asked](const char* name) {
        ++asked[name];
        return source_picture(name);
    });
    // With an empty map the loop below would check nothing and pass.
    ASSERT_FALSE(asked.empty());
    for (const auto& [name, count] : asked) EXPECT_EQ(count, 1) << name;
    // The shared picture still reaches the menu item, both modes of its
    // toolbar button and the panel buttons.
    EXPECT_FALSE(find_action(dlg, view_tips_command)->icon().isNull());
    const QIcon tips = dlg.toolbar(dova::tools::toolbar_side::top)->action_of(view_tips_command)->icon();
    const QSize px(CViewToolBar_adbmp::icon_px, CViewToolBar_adbmp::icon_px);
    EXPECT_FALSE(tips.pixmap(px, QIcon::Normal).isNull());
    EXPECT_FALSE(tips.pixmap(px, QIcon::Active).isNull());
    EXPECT_FALSE(control<QPushButton>(dlg, 60072)->icon().isNull());
}

TEST_F(MainMenusTest, CommandsWithoutAHandlerAreGreyed) {
    recent_project_list recent(settings);
    CdovaDlg dlg({&table, 230});
    dlg.BuildMenusAndToolbars(records, texts, recent, source_picture);
    // Just two ids count as handled. The same predicate must reach menu items, toolbar buttons and
    // panel buttons, so one handled and one unhandled id is checked in each.
    dlg.GreyCommandsWithoutHandler([](int32_t id) { return id == view_tips_command || id == 60071; });
    EXPECT_TRUE(find_action(dlg, view_tips_command)->isEnabled());
    EXPECT_FALSE(find_action(dlg, FindCommandId("dv_do_new"))->isEnabled());
    CViewToolBar_adbmp* top = dlg.toolbar(dova::tools::toolbar_side::top);
    EXPECT_TRUE(top->action_of(view_tips_command)->isEnabled());
    EXPECT_FALSE(top->action_of(FindCommandId("dv_do_new"))->isEnabled());
    EXPECT_TRUE(control<QPushButton>(dlg, 60071)->isEnabled());
    EXPECT_FALSE(control<QPushButton>(dlg, 60072)->isEnabled());
    // Submenus stay open to browse.
    for (QAction* a : dlg.menu_bar()->actions()) EXPECT_TRUE(a->menu() == nullptr || a->isEnabled());
}

TEST_F(MainMenusTest, PlainMenuBarRecordsSend110AndHiddenRecordsMakeNoItem) {
    // Save stands on the bar itself. View opens a submenu that holds the hidden View Tips and New,
    // and the last record closes it, so the bar ends with two entries.
    records.menu = ParseMenuDefinitions(
        "dova_menu_itms(dv_do_save,0,0,\"Save\",0);\n"
        "dova_menu_itms(dv_do_null,0,1,\"View\",0);\n"
        "dova_menu_itms(dv_view_tips,0,0,\"View Tips\",0,0,false);\n"
        "dova_menu_itms(dv_do_new,0,0,\"New\",0);\n"
        "dova_menu_itms(dv_do_null,0,0,0,0);\n");
    recent_project_list recent(settings);
    CdovaDlg dlg({&table, 230});
    std::vector<int32_t> commands;
    dlg.SetCommandHandler([&](int32_t id) { commands.push_back(id); });
    dlg.BuildMenusAndToolbars(records, texts, recent, source_picture);
    const QList<QAction*> bar = dlg.menu_bar()->actions();
    ASSERT_EQ(bar.size(), 2);
    EXPECT_EQ(CommandOf(bar[0]), top_level_item_command);
    // 110 is no menu record's id, so the command entry runs nothing for it.
    bar[0]->trigger();
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(find_action(dlg, view_tips_command), nullptr);
    // Hiding affects the built menu only: the record stays in the list and can still be looked up.
    EXPECT_NE(FindMenuItem(records.menu, view_tips_command), nullptr);
    EXPECT_NE(find_action(dlg, FindCommandId("dv_do_new")), nullptr);
}

}  // namespace

namespace {

TEST_F(MainMenusTest, StartCallsBoardcoreInOrderForTheShippedMenus) {
    recent_project_list recent(settings);
    CdovaDlg dlg({&table, 230});
    dlg.BuildMenusAndToolbars(records, texts, recent, source_picture);
    dlg.setGeometry(320, 180, 1280, 720);
    project_slots projects;
    dova::env_color_table host{};
    // The only entry set in a zeroed table; it comes back as the last argument of the expected
    // _ssgetWorkO2 call.
    host.entries[100] = 8;
    fake.clear_log();
    SetUpMainWindowBoard(table, dlg, 2, 1920, host, projects);
    std::vector<std::string> order;
    for (const std::string& line : fake.log())
        if (line.rfind("_setViewWH", 0) != 0) order.push_back(line);
    // Only the shown slot's board is made at the start.
    ASSERT_NE(dlg.MenuPlaces().slot_menus[1], nullptr);  // the shipped menu holds project slot items
    EXPECT_EQ(order, (std::vector<std::string>{"_give_pol_ofst_tp(2)", "_ssgetWorkO2(1920,1920,ptr,ptr,8)",
                                               "_setDrawPart(ptr,1,1)", "_setDrawPart(ptr,0,0)",
                                               "_pcb_modify(ptr,1)"}));
    EXPECT_TRUE(fake.last_args<boardcore_export::_setViewWH>().has_value());
    EXPECT_EQ(projects.names[0], "empty project");
    // The window must hold the same work pointer as slot 0, since its later calls to boardcore go
    // through it.
    EXPECT_EQ(dlg.Work(), projects.work[0]);
}

}  // namespace
