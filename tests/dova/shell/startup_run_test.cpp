// The whole start-up over a program folder of its own holding the fake
// boardcore module, on an offscreen screen of 1920 x 1080.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/annotation/pads_from_image_dialog.h"
#include "dialogs/layers/layer_type_table.h"
#include "dialogs/pads/standard_shape_pictures.h"
#include "dynlib/dynlib.h"
#include "fake_boardcore.h"
#include "fs/fs.h"
#include "gerber_input_test_support.h"
#include "services/long_work.h"
#include "services/progress_window.h"
#include "services/image_pack.h"
#include "services/main_settings.h"
#include "services/processor_count.h"
#include "services/settings_dialog.h"
#include "services/shape_order_dialog.h"
#include "services/settings_files.h"
#include "shell/window/main_menus.h"
#include "services/shortcut_table.h"
#include "services/view_toolbar.h"
#include "shell/output/export_commands.h"
#include "shell/commands/handler_commands.h"
#include "shell/files/import_file_list.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/startup/dova_start.h"
#include "shell/window/main_window.h"
#include "shell/startup/startup_rules.h"
#include "test_support.h"
#include "tools/tool_manager.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// The log of the fake module loaded from the folder (the same file is the
// same loaded instance).
std::vector<std::string> module_log(const fs::path& module) {
    dova::platform::dynamic_library lib;
    if (!lib.open(module)) return {"cannot open: " + lib.error()};
    auto control = reinterpret_cast<fake_boardcore_control_fn>(lib.symbol("fake_boardcore_control"));
    if (!control) return {"no control entry"};
    std::string text(std::size_t(control(fake_control_log, nullptr, 0)) + 1, '\0');
    control(fake_control_log, text.data(), static_cast<int32_t>(text.size()));
    std::vector<std::string> lines;
    std::istringstream in(text.c_str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A program folder with the shipped definition files, a boardcore module,
// settings and a user shortcut file; everything the start reads or fills
// is the test's own.
class StartDovaTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path resources = DOVA_RESOURCES_DIR;
        for (const char* name : {"dova_menu.bn", "dova_btn_tps.bn", "dova_btn_lps.bn"})
            fs::copy_file(resources / name, program() / name);
        write_file(program() / "userfiles" / "env_dova.ini",
                   "[DOVA_MAIN]\r\ngm_VIEW_SHAPEHEIGHT=1000\r\nVIEW_TIP=1\r\n");
        write_file(program() / "fslan.bn", "");
        // One whole shortcut record (Ctrl+S runs 20003) and a cut-off one.
        const int32_t record[4] = {1, 0, 'S', 20003};
        write_file(program() / "userfiles" / "usershortkey.so",
                   std::string(reinterpret_cast<const char*>(record), sizeof record) + "12345");
        write_file(program() / "tmp_3.bn", "scratch");
        layer_ini.SetWriter([](const fs::path&, std::string_view) { return true; });
    }

    const fs::path& program() const { return folder.path(); }

    startup_context context() {
        return startup_context{
            .program = program(),
            .user_files = program(),
            .records = records,
            .shortcuts = shortcuts,
            .settings = settings,
            .files = files,
            .layer_type_ini = layer_ini,
            .layer_types = layer_types,
            .locale_name = "C",
            .picture = [this](const char* name) { return pictures.LoadPackImage(name, qRgb(240, 240, 240)); },
            .trace = [](std::string_view) {},
            .open_files = [this](const std::vector<fs::path>& f) { opened.push_back(f); },
            .add_command_handlers =
                [this](command_dispatcher& commands) {
                    for (int32_t id : {first_slot_command, view_tips_command})
                        commands.add_handler(id, [this](int32_t c) {
                            events.push_back("command " + std::to_string(c));
                            return command_end::update;
                        });
                },
            .end_process = [this](int code) { exit_codes.push_back(code); },
            .load_bom_match_database = [this] { events.push_back("bom"); },
            .list_lmd_jobs = [this] { events.push_back("laser jobs"); },
            .load_part_display_settings = [this] { events.push_back("part display"); },
        };
    }

    dova::platform::temp_folder folder = dova::test::make_test_folder();
    definition_records records;
    shortcut_tables shortcuts;
    main_settings settings;
    settings_files files{service_folders{folder.path(), folder.path()}};
    CIni layer_ini;
    layer_type_table layer_types;
    image_pack pictures{image_pack_places{folder.path() / "picpack.so", DOVA_IMAGES_DIR}};
    std::vector<std::vector<fs::path>> opened;
    std::vector<std::string> events;
    std::vector<int> exit_codes;
};

TEST_F(StartDovaTest, AStartOverTheFakeBoardcoreBuildsTheWindowInOrder) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1920, 1080)) << "the screen configuration was not read";
    fs::copy_file(dova::test::test_module("fake_boardcore.so"), program() / "boardcore.so");

    start_result started = StartDova(context(), {"board.gtl", "", "/data/b.drl"}, "/home/u/work");
    ASSERT_EQ(started.exit_code, 0);
    ASSERT_NE(started.session, nullptr);
    dova_session& session = *started.session;
    CdovaDlg& dlg = session.window();

    // Boardcore, after binding: the offset mode, the shown slot's work
    // object drawn square with the screen side (the other slots' come when
    // first switched to), part drawing, unmodified; the slot command and the
    // view tips command (at the first show) each end with the Undo and Redo
    // update of the dispatcher's frame.
    const std::string work = "_ssgetWorkO2(1920,1920,ptr,ptr," + std::to_string(GetProcessorCount()) + ")";
    ASSERT_NE(dlg.MenuPlaces().slot_menus[0], nullptr);
    std::vector<std::string> expected{"_give_pol_ofst_tp(0)", work};
    const std::string undo_redo = "_EDIT_canUnDoReDo(ptr,ptr,ptr)";
    expected.insert(expected.end(),
                    {undo_redo, "_setDrawPart(ptr,1,1)", "_setDrawPart(ptr,0,0)", "_pcb_modify(ptr,1)", undo_redo});
    std::vector<std::string> calls;
    std::vector<std::string> view_sizes;
    for (const std::string& line : module_log(program() / "boardcore.so")) {
        if (line.rfind("_setViewWH", 0) == 0) view_sizes.push_back(line);
        else if (line.rfind("_getVersio", 0) != 0) calls.push_back(line);
    }
    EXPECT_EQ(calls, expected);
    // The first layout already has the window's normal size, so boardcore
    // never hears of a negative view.
    ASSERT_FALSE(view_sizes.empty());
    EXPECT_EQ(view_sizes.front(), "_setViewWH(ptr,456,629)");

    // What came before the window.
    EXPECT_EQ(settings.gm_VIEW_SHAPEHEIGHT, 767);
    EXPECT_EQ(settings.EnvColorTable.entries[dova::env_processor_count_index], GetProcessorCount());
    EXPECT_EQ(shortcuts.UserShortcutTable().size(), 1u);
    // What ended runs left waits for the view's first paint.
    EXPECT_TRUE(fs::exists(program() / "tmp_3.bn"));
    EXPECT_EQ(settings.MAINBCOLORR, QGuiApplication::palette().color(QPalette::Window).red());
    EXPECT_FALSE(records.menu.empty());

    // The window: maximised over its normal geometry, icon, unit text.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.isMaximized());
    EXPECT_EQ(dlg.normalGeometry(), QRect(320, 180, 1280, 720));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("DOVA : "));
    EXPECT_FALSE(dlg.windowIcon().isNull());
    EXPECT_EQ(dlg.findChild<QWidget*>(QStringLiteral("id_1002"))->property("text").toString(),
              QStringLiteral("mm"));
    EXPECT_EQ(dlg.BuiltInButton(unit_command)->state, settings.UNIT);

    // The loaders of other parts, the slot switch, then the view tips
    // restored at the first show.
    EXPECT_EQ(events, (std::vector<std::string>{"bom", "laser jobs", "part display", "command 60075",
                                                "command 60066"}));
    EXPECT_TRUE(dlg.toolbar(dova::tools::toolbar_side::top)->action_of(view_tips_command)->isChecked());
    EXPECT_TRUE(session.tools().add_polarity);
    EXPECT_FALSE(session.tools().view_tips);
    EXPECT_EQ(session.tools().grid_step_x, settings.grid_step_x);

    // Queued files arrive absolute, in order, at the first timer tick.
    EXPECT_TRUE(opened.empty());
    QElapsedTimer clock;
    clock.start();
    while (opened.empty() && clock.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::vector<fs::path>{"/home/u/work/board.gtl", "/data/b.drl"}));
    while (fs::exists(program() / "tmp_3.bn") && clock.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(fs::exists(program() / "tmp_3.bn")) << "left after the first paint";
    dova::test::save_screenshot(dlg, "startup_1920x1080");
    // Maximised, the window lays out again for the whole screen.
    EXPECT_EQ(dlg.frameGeometry(), QRect(0, 0, 1920, 1080));
    EXPECT_GT(dlg.ViewSize().width, 1000);

    // Only commands with a handler are live; Exit ends at once, code 0, on
    // an unmodified board.
    QAction* exit_item = nullptr;
    QAction* unhandled_item = nullptr;  // a command nothing handles yet
    for (QAction* a : dlg.menu_bar()->findChildren<QAction*>()) {
        const int32_t id = CommandOf(a);
        if (id == exit_now_command) exit_item = a;
        if (!unhandled_item && a->menu() == nullptr && id > 0 && !session.HasHandler(id)) unhandled_item = a;
    }
    ASSERT_NE(exit_item, nullptr);
    ASSERT_NE(unhandled_item, nullptr);
    EXPECT_TRUE(exit_item->isEnabled());
    EXPECT_FALSE(unhandled_item->isEnabled()) << CommandOf(unhandled_item);
    exit_item->trigger();
    EXPECT_EQ(exit_codes, std::vector<int>{0});

    // Another slot's board is made when that slot is first shown.
    session.RunCommand(first_slot_command + 1);
    const std::vector<std::string> after_switch = module_log(program() / "boardcore.so");
    EXPECT_EQ(std::count(after_switch.begin(), after_switch.end(), work), 2);

    // Ending the session frees every board it made, once each, while the
    // library that made them is still loaded.
    const auto made = std::count(after_switch.begin(), after_switch.end(), work);
    dova::platform::dynamic_library kept;  // keeps the log past the session's unload
    ASSERT_TRUE(kept.open(program() / "boardcore.so"));
    started.session.reset();
    const std::vector<std::string> log = module_log(program() / "boardcore.so");
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("_destroyObj(ptr)")), made);
}

// The close box on a modified board asks first: Cancel keeps the window and
// the scratch pictures; No leaves, emptying the folder of this run's files.
TEST_F(StartDovaTest, AStartEndsWithSlotZeroCurrent) {
    fs::copy_file(dova::test::test_module("fake_boardcore.so"), program() / "boardcore.so");
    startup_context c = context();
    c.add_command_handlers = nullptr;  // the program's own slot command runs
    start_result started = StartDova(c, {}, "/home/u/work");
    ASSERT_NE(started.session, nullptr);
    CdovaDlg& dlg = started.session->window();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("DOVA : "));
    QMenu* slots_menu = dlg.MenuPlaces().slot_menus[0];
    ASSERT_NE(slots_menu, nullptr);
    ASSERT_FALSE(slots_menu->actions().isEmpty());
    EXPECT_EQ(slots_menu->actions()[0]->text(), QStringLiteral("** empty project"));
    EXPECT_EQ(dlg.Work(), started.session->projects().work[0]);
    EXPECT_EQ(started.session->projects().names[0], "empty project");
}

TEST_F(StartDovaTest, CommandLineFilesAreReadAtTheFirstTickWithTheBuiltDetectors) {
    fs::copy_file(dova::test::test_module("fake_boardcore.so"), program() / "boardcore.so");
    for (const char* reader : {"gerberread.so", "drillread.so"})
        fs::copy_file(dova::platform::program_folder() / reader, program() / reader);
    dova::test::recorded_boxes boxes;
    ui::scoped_message_box box_seam{boxes};
    startup_context c = context();
    c.open_files = nullptr;  // the program's own opener
    const fs::path board = dova::test::fixture("gerber/boards/8bit-mixtape");
    testing::internal::CaptureStdout();
    start_result started = StartDova(c, {(board / "mixtape.gtl").string(), (board / "mixtape.txt").string()}, "/");
    ASSERT_NE(started.session, nullptr);
    const auto reads = [&] {
        std::vector<std::string> out;
        for (const std::string& line : module_log(program() / "boardcore.so"))
            if (line.starts_with("_readGerbData(")) out.push_back(line);
        return out;
    };
    EXPECT_TRUE(reads().empty());
    QElapsedTimer clock;
    clock.start();
    while (reads().size() < 2 && clock.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    const std::string trace = testing::internal::GetCapturedStdout();
    // The copper file as Gerber (type 1), the drill file as drill (type 10).
    EXPECT_EQ(reads(), (std::vector<std::string>{"_readGerbData(ptr,ptr,ptr,1,ptr)", "_readGerbData(ptr,ptr,ptr,10,ptr)"}));
    EXPECT_NE(trace.find("end\r\nend\r\n"), std::string::npos);
    // The recording module refuses both reads: each path is shown.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text.toStdString(), (board / "mixtape.txt").string());
    ASSERT_NE(process_progress().window(), nullptr);
    EXPECT_FALSE(process_progress().window()->isVisible());
}

// The start removes the scratch folders of runs that are over and makes
// this run's own; leaving removes it.
TEST_F(StartDovaTest, TheCloseBoxOnAModifiedBoardAsksAndNoRemovesTheRunsScratchFolder) {
    fs::copy_file(dova::test::test_module("fake_boardcore.so"), program() / "boardcore.so");
    const fs::path ended_run = program() / "tmps" / "run-4000000-abcdef";
    write_file(ended_run / "lock", "");
    write_file(ended_run / "ac1.bmp", "old scratch");
    start_result started = StartDova(context(), {}, "/home/u/work");
    ASSERT_NE(started.session, nullptr);
    EXPECT_TRUE(fs::exists(ended_run)) << "removed only after the first paint";
    QElapsedTimer clock;
    clock.start();
    while (fs::exists(ended_run) && clock.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(fs::exists(ended_run));
    const fs::path tmps = TmpsFolder(program());
    ASSERT_FALSE(tmps.empty());
    EXPECT_EQ(tmps.parent_path(), program() / "tmps");
    CdovaDlg& dlg = started.session->window();
    started.session->core()._pcb_modify(dlg.Work(), 2);
    write_file(tmps / "ac1.bmp", "scratch");

    dova::test::scripted_box box;
    ui::scoped_message_box use_box(box);
    box.expect(ui::id_cancel);
    EXPECT_FALSE(dlg.close());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(fs::exists(tmps / "ac1.bmp"));

    box.expect(ui::id_no);
    EXPECT_TRUE(dlg.close());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(fs::exists(tmps));
    EXPECT_EQ(box.texts.size(), 2u);
    EXPECT_TRUE(exit_codes.empty());
}

TEST_F(StartDovaTest, LeftoversOfEndedRunsWaitForTheFirstPaintAndTheEndOfLongWork) {
    fs::copy_file(dova::test::test_module("fake_boardcore.so"), program() / "boardcore.so");
    start_result started = StartDova(context(), {}, "/home/u/work");
    ASSERT_NE(started.session, nullptr);
    // The window paints while the work runs; the removal waits for its end.
    std::atomic<bool> kept_while_working{false};
    EXPECT_TRUE(run_long_work([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        kept_while_working = fs::exists(program() / "tmp_3.bn");
    }));
    EXPECT_TRUE(kept_while_working);
    QElapsedTimer clock;
    clock.start();
    while (fs::exists(program() / "tmp_3.bn") && clock.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(fs::exists(program() / "tmp_3.bn"));
}

TEST_F(StartDovaTest, TheOutputCommandsAndTheClearingQuestionAreWired) {
    fs::copy_file(dova::test::test_module("fake_boardcore.so"), program() / "boardcore.so");
    start_result started = StartDova(context(), {}, "/home/u/work");
    ASSERT_NE(started.session, nullptr);
    for (int32_t id : ExportCommandIds()) EXPECT_TRUE(started.session->HasHandler(id)) << id;
    // A modified board without layers loses nothing: no question, and it
    // may be emptied.
    started.session->core()._pcb_modify(started.session->window().Work(), 2);
    EXPECT_TRUE(started.session->commands().AskClearBoard());
}

TEST_F(StartDovaTest, ABoardcoreWithoutZoomEndsWithCode1BeforeAnyWindow) {
    fs::copy_file(dova::test::test_module("fake_boardcore_no_zoom.so"), program() / "boardcore.so");
    dova::test::scripted_box box;
    ui::scoped_message_box use_box(box);
    box.expect(ui::id_ok);
    const start_result started = StartDova(context(), {"board.gtl"}, "/home/u/work");
    EXPECT_EQ(started.exit_code, 1);
    EXPECT_EQ(started.session, nullptr);
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_TRUE(box.texts[0].contains(QStringLiteral("_zoom")));
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<CdovaDlg*>(w), nullptr);
    // The start ended before the scratch files were touched.
    EXPECT_TRUE(fs::exists(program() / "tmp_3.bn"));
}

}  // namespace

// The dialog and handler commands are registered by the session, the
// built dialogs are made by it, and a chosen picture opens in the
// pads-from-image window; the session's makers go with it.
TEST_F(StartDovaTest, TheHandlerCommandsAndTheirDialogsAreWired) {
    fs::copy_file(dova::test::test_module("fake_boardcore.so"), program() / "boardcore.so");
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    dova::test::scripted_box boxes;
    ui::scoped_message_box use_boxes{boxes};
    {
        start_result started = StartDova(context(), {}, "/home/u/work");
        ASSERT_NE(started.session, nullptr);
        for (int32_t id : HandlerCommandIds()) EXPECT_TRUE(started.session->HasHandler(id)) << id;
        // The picture window is the session's: a missing picture is told.
        boxes.expect(ui::id_ok);
        started.session->import_routes().run(import_route::picture, "/x/a.bmp");
        EXPECT_NE(started.session->window().findChild<CDialog_GetPadsFromImage*>(), nullptr);
        EXPECT_EQ(boxes.texts, std::vector<QString>{QStringLiteral("memory error")});
        boxes.texts.clear();

        std::vector<std::string> classes;
        for (int i = 0; i < 3; ++i)
            runner.expect([&classes](QDialog& d) {
                classes.push_back(d.metaObject()->className());
                d.done(ui::id_cancel);
            });
        for (int32_t id : {60051, 60054, 60060}) started.session->RunCommand(id);
        EXPECT_EQ(classes, (std::vector<std::string>{"CDialog_setting", "CDialog_form_shortcut", "CAboutDlg"}));
        EXPECT_TRUE(boxes.texts.empty());
    }
    ui::dialogs().add_modeless(176, {});
    boxes.expect(ui::id_ok);
    EXPECT_EQ(ui::dialogs().modeless_new(160, QStringLiteral("Settings")), nullptr);
    EXPECT_EQ(boxes.texts.size(), 1u);
}

namespace {

// The standard shapes of the program's own shape file, over the built
// boardcore and its siblings: Program settings, its shape order button,
// shapes 5 and 3 chosen and OK; the order file holds exactly that order,
// and a table loaded anew lists those two first.
TEST_F(StartDovaTest, ShapeOrderOverTheBuiltLibrariesWritesTheChosenOrder) {
    const fs::path built = dova::platform::program_folder();
    for (const char* name : {"boardcore.so", "polycalc.so", "polyclip.so", "boardpaint.so", "gerberread.so",
                             "drillread.so", "shape.bn"})
        fs::copy_file(built / name, program() / name);
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    dova::test::scripted_box boxes;
    ui::scoped_message_box use_boxes{boxes};
    const fs::path order_file = program() / "userfiles" / "init_shape_order.dll";

    start_result started = StartDova(context(), {}, "/home/u/work");
    ASSERT_NE(started.session, nullptr);
    runner.expect([](QDialog& d) {
        ASSERT_STREQ(d.metaObject()->className(), "CDialog_setting");
        dova::test::click(static_cast<ui::dlg_base&>(d), CDialog_setting::id_shape_order);
        d.done(ui::id_cancel);
    });
    runner.expect([](QDialog& d) {
        auto& order = static_cast<CDialog_sort_init_shape&>(d);
        auto& unplaced = *qobject_cast<QListWidget*>(order.item(CDialog_sort_init_shape::id_unplaced));
        ASSERT_EQ(unplaced.count(), 16);
        for (int i = 0; i < unplaced.count(); ++i) EXPECT_FALSE(unplaced.item(i)->icon().isNull()) << i;
        for (const char* shape : {"5", "3"}) {
            const auto found = unplaced.findItems(shape, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            unplaced.setCurrentItem(found[0]);
            dova::test::click(order, CDialog_sort_init_shape::id_choose);
        }
        dova::test::save_screenshot(order, "shape_order");
        dova::test::click(order, ui::id_ok);
    });
    started.session->RunCommand(60051);
    EXPECT_TRUE(runner.done());
    EXPECT_TRUE(boxes.texts.empty());

    std::string expected;
    for (int32_t v : {5, 3, 1, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})
        for (int i = 0; i < 4; ++i) expected.push_back(static_cast<char>(v >> (8 * i)));
    EXPECT_EQ(dova::platform::read_file(order_file), expected);

    standard_shape_set fresh;
    fresh.Load(program() / "shape.bn", order_file);
    ASSERT_EQ(fresh.table.entries.size(), 16u);
    EXPECT_EQ(fresh.table.entries[0].kind, 5);
    EXPECT_EQ(fresh.table.entries[1].kind, 3);
    EXPECT_EQ(fresh.table.entries[2].kind, 1);
}

// The QR reader is bound from the program folder when its dialog is first
// made, not on the way to the first picture; without the library the
// dialog still opens with the slot empty.
TEST_F(StartDovaTest, TheQrReaderIsBoundWhenItsDialogIsFirstMade) {
    constexpr int qr_text_template = 155;
    fs::copy_file(dova::test::test_module("fake_boardcore.so"), program() / "boardcore.so");
    {
        start_result started = StartDova(context(), {}, "/home/u/work");
        ASSERT_NE(started.session, nullptr);
        EXPECT_NE(ui::dialogs().modeless(qr_text_template, QStringLiteral("QR"), &started.session->window()), nullptr);
        EXPECT_EQ(started.session->outside()._getqrstr, nullptr);
    }
    fs::copy_file(dova::platform::program_folder() / "qrmaker.so", program() / "qrmaker.so");
    start_result started = StartDova(context(), {}, "/home/u/work");
    ASSERT_NE(started.session, nullptr);
    EXPECT_EQ(started.session->outside()._getqrstr, nullptr) << "bound before its dialog was asked for";
    ASSERT_NE(ui::dialogs().modeless(qr_text_template, QStringLiteral("QR"), &started.session->window()), nullptr);
    ASSERT_NE(started.session->outside()._getqrstr, nullptr);
    int32_t count = 5;
    const uint8_t blank[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(started.session->outside()._getqrstr(&count, blank + 12, 4, 4), nullptr);
    EXPECT_EQ(count, 0);
}

}  // namespace
