/*
 * Checks the steps a program start and exit go through: sizing, queued files, scratch cleanup,
 * library binding, work objects, the first show, the save question and restart. The code under
 * test takes its effects as arguments (a function table, callbacks, an ini writer), so a test can
 * record them instead of really exiting or launching anything. Tests on the StartupTest fixture
 * share one fake boardcore, whose log and scripted return values stand in for the real library.
 * Message boxes are answered by a scripted box, and each answer is queued before the call that
 * asks for it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fake_boardcore.h"
#include "fs/fs.h"
#include "text/text.h"
#include "test_support.h"
#include "services/view_toolbar.h"
#include "shell/window/main_window.h"
#include "shell/startup/startup.h"
#include "shell/startup/startup_rules.h"
#include "ui_test_support.h"

namespace {

using dova::test::fake_boardcore;

TEST(StartupRules, SizeVariantFollowsTheScreenSide) {
    // 1534 and 1535 sit on either side of a step, so an off-by-one in the rounding shows up here;
    // 40000 covers a side far larger than the others.
    const std::pair<int32_t, int32_t> rows[] = {{1920, 2}, {2560, 3}, {1280, 1}, {1534, 1}, {1535, 2},
                                                {40000, 7}};
    for (auto [side, variant] : rows) EXPECT_EQ(RasterpaintSizeVariant(side), variant) << side;
}

TEST(StartupRules, PanelWidthIsCappedAtFourTenthsOfTheScreenSide) {
    // Four tenths of 1920 is 768. A width above that becomes 767, one below the limit, while
    // exactly 768 is not above it and stays as it is.
    EXPECT_EQ(CapPanelWidth(1000, 1920), 767);
    EXPECT_EQ(CapPanelWidth(230, 1920), 230);
    EXPECT_EQ(CapPanelWidth(768, 1920), 768);
}

TEST(StartupRules, CommandLineFilesAreQueuedAbsoluteInOrderWithoutEmptyOnes) {
    // The empty argument has to be dropped before paths are made absolute: joined to the working
    // folder it would name the folder itself. The second path is already absolute and ignores the
    // working folder.
    const auto queued = QueueCommandLineFiles({"board.gtl", "", "/data/b.drl"}, "/home/u/work");
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0], std::filesystem::path("/home/u/work/board.gtl"));
    EXPECT_EQ(queued[1], std::filesystem::path("/data/b.drl"));
}

TEST(StartupRules, ScratchFilesAreRemovedAndOthersKept) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const auto dir = std::filesystem::temp_directory_path() / ("dova_scratch_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Only tmp_0.bn to tmp_99.bn, written without a leading zero, count as scratch files. The
    // other names each miss that pattern in one way: three digits, a padded number, no number, a
    // longer extension, a prefix, or another name altogether.
    for (const char* name : {"tmp_0.bn", "tmp_7.bn", "tmp_99.bn", "tmp_100.bn", "tmp_07.bn", "tmp_.bn", "tmp_1.bnx",
                             "xtmp_1.bn", "keep.bn"})
        std::ofstream(dir / name) << "x";
    RemoveScratchFiles(dir);
    for (const char* gone : {"tmp_0.bn", "tmp_7.bn", "tmp_99.bn"})
        EXPECT_FALSE(std::filesystem::exists(dir / gone)) << gone;
    for (const char* kept : {"tmp_100.bn", "tmp_07.bn", "tmp_.bn", "tmp_1.bnx", "xtmp_1.bn", "keep.bn"})
        EXPECT_TRUE(std::filesystem::exists(dir / kept)) << kept;
    std::filesystem::remove_all(dir);
    RemoveScratchFiles(dir);  // a missing folder is no error
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake is one instance for the whole process, so calls logged by an earlier test would
        // otherwise show up in this one's log.
        fake.reset();
        dova::test::fill_boardcore_table(table);
    }
    // Matches at the start of a log line only. A prefix without its opening bracket also catches
    // longer function names that begin the same way.
    std::vector<std::string> calls_named(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : fake.log())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    language_table texts;
    // Only its address matters: it is passed where a work object pointer is expected.
    int work_token = 0;
};

TEST_F(StartupTest, SlotZerosWorkObjectThenPartDrawingAndUnmodified) {
    QMenuBar bar;
    QMenu slot_menu;
    menu_bar_places places;
    // Slots 0 and 2 have a menu and slot 1 has none. The checks below rely on that: slot 2 gets a
    // placeholder name but no work object yet, and slot 1 gets no name.
    places.slot_menus[0] = &slot_menu;
    places.slot_menus[2] = &slot_menu;
    project_slots projects;
    dova::env_color_table host{};
    // The worker count handed to the factory is read from this entry of the host record, so the 6
    // must come back as the fifth argument.
    host.entries[dova::env_processor_count_index] = 6;
    void* current = CreateProjectWorks(table, places, 1920, host, projects);
    // Boardcore's factory takes (width, height, status out, host record, worker count).
    const auto args = fake.last_args<boardcore_export::_ssgetWorkO2>();
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(std::get<3>(*args), &host);
    EXPECT_EQ(std::get<4>(*args), 6);
    EXPECT_EQ(current, projects.work[0]);
    EXPECT_EQ(projects.names[2], "empty project");
    EXPECT_TRUE(projects.names[1].empty());
    FinishBoardSetup(table, current);
    const std::vector<std::string>& log = fake.log();
    // Slot 2's work object comes when the slot is first switched to.
    EXPECT_EQ(projects.work[2], nullptr);
    // The whole log is compared, so an extra call or a changed order fails as well. The screen
    // side is passed as both width and height.
    EXPECT_EQ(log, (std::vector<std::string>{"_ssgetWorkO2(1920,1920,ptr,ptr,6)", "_setDrawPart(ptr,1,1)",
                                             "_setDrawPart(ptr,0,0)", "_pcb_modify(ptr,1)"}));
}

TEST_F(StartupTest, WithoutSlotZeroAWorkObjectOutsideEverySlotIsCurrent) {
    menu_bar_places places;
    project_slots projects;
    dova::env_color_table host{};
    CreateProjectWorks(table, places, 1280, host, projects);
    // One work object is still made when no slot has a menu, but no slot may hold it.
    EXPECT_EQ(calls_named("_ssgetWorkO2").size(), 1u);
    for (void* w : projects.work) EXPECT_EQ(w, nullptr);
}

TEST_F(StartupTest, QueuedFilesReachTheOpenerAtTheLoopsFirstTurnNotBefore) {
    QWidget window;
    std::vector<std::filesystem::path> opened;
    int calls = 0;
    // The lambda writes to locals by reference, so they must outlive the loop turns below that run
    // it.
    OpenQueuedFilesLater(window, {"/a/one.gtl", "/a/two.drl"}, [&](const auto& files) {
        opened = files;
        ++calls;
    });
    EXPECT_TRUE(opened.empty());
    // One turn of the loop, without waiting: a timer that made the read
    // wait would leave the window thread idle at every start.
    QApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(opened, (std::vector<std::filesystem::path>{"/a/one.gtl", "/a/two.drl"}));
    // A second turn shows that the files are delivered once and not on every pass.
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(calls, 1);
}

TEST_F(StartupTest, AskSaveOnExitFollowsTheAnswerAndTheSaveResult) {
    dova::test::scripted_box box;
    ui::scoped_message_box use_box(box);
    int saves = 0;
    // Unmodified: no box.
    fake.script<boardcore_export::_pcb_modify>(0);
    EXPECT_TRUE(AskSaveOnExit(table, &work_token, nullptr, texts, [&] { ++saves; }));
    EXPECT_TRUE(box.texts.empty());

    fake.script<boardcore_export::_pcb_modify>(1);
    box.expect(ui::id_yes);  // a save that clears the flag
    // The save callback returns nothing, so success is read from the modified flag afterwards.
    // Here the callback sets it to 0 and the exit may go on; in the next case it stays 1 and the
    // exit is refused.
    EXPECT_TRUE(AskSaveOnExit(table, &work_token, nullptr, texts,
                              [&] { ++saves, fake.script<boardcore_export::_pcb_modify>(0); }));
    fake.script<boardcore_export::_pcb_modify>(1);
    box.expect(ui::id_yes);  // a failing save
    EXPECT_FALSE(AskSaveOnExit(table, &work_token, nullptr, texts, [&] { ++saves; }));
    // The flag is still 1 from the failed save, so both remaining calls ask again. No exits
    // without saving and Cancel stays, which leaves saves at 2 after four boxes.
    box.expect(ui::id_no);
    EXPECT_TRUE(AskSaveOnExit(table, &work_token, nullptr, texts, [&] { ++saves; }));
    box.expect(ui::id_cancel);
    EXPECT_FALSE(AskSaveOnExit(table, &work_token, nullptr, texts, [&] { ++saves; }));
    EXPECT_EQ(saves, 2);
    ASSERT_EQ(box.texts.size(), 4u);
    EXPECT_EQ(box.texts[0], QStringLiteral("Save before exiting ?"));
}

}  // namespace

namespace {

TEST(Shutdown, ExitNowEndsWithZeroOnlyWhenAllowed) {
    std::vector<int> codes;
    // The exit itself is passed in, so the test can record the code without ending its own
    // process.
    ExitNow([] { return false; }, [&](int c) { codes.push_back(c); });
    EXPECT_TRUE(codes.empty());
    ExitNow([] { return true; }, [&](int c) { codes.push_back(c); });
    EXPECT_EQ(codes, std::vector<int>{0});
}

TEST(Shutdown, RestartStartsNothingWhenTheCloseIsCancelled) {
    CdovaDlg dlg({nullptr, 230});
    bool allow = false;
    dlg.SetCloseQuestion([&] { return allow; });
    dlg.show();
    int starts = 0;
    // The close question is settled before the starter runs; otherwise a cancelled close would
    // leave two programs running. The starter counts its calls and reports success.
    EXPECT_FALSE(RestartProgram(dlg, [&] { return ++starts, true; }));
    EXPECT_EQ(starts, 0);
    EXPECT_TRUE(dlg.isVisible());
    allow = true;
    EXPECT_TRUE(RestartProgram(dlg, [&] { return ++starts, true; }));
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(dlg.isVisible());
}

}  // namespace

namespace {

TEST(StartupBinding, ABoardcoreWithoutARequiredEntryIsNamedInABox) {
    const dova::platform::temp_folder folder = dova::test::make_test_folder();
    // The library is looked up as boardcore.so in the given folder, so the variant lacking one
    // entry is copied there under that name.
    std::filesystem::copy_file(dova::test::test_module("fake_boardcore_no_zoom.so"), folder.path() / "boardcore.so");
    LibraryBindings bindings(dova::platform::utf8_to_gbk(folder.path().string()), [](std::string_view) {});
    const boardcore_bind_result result = bindings.BindBoardcoreLibrary({});
    dova::test::scripted_box box;
    ui::scoped_message_box use_box(box);
    box.expect(ui::id_ok);
    EXPECT_FALSE(ReportBindingFailure(result, nullptr));
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_TRUE(box.texts[0].contains(QStringLiteral("_zoom"))) << box.texts[0].toStdString();

    // No boardcore at all names the loader's error.
    const dova::platform::temp_folder empty = dova::test::make_test_folder();
    // This folder is left empty, so loading itself fails and the message has to name the file
    // instead of an entry.
    LibraryBindings none(dova::platform::utf8_to_gbk(empty.path().string()), [](std::string_view) {});
    box.expect(ui::id_ok);
    EXPECT_FALSE(ReportBindingFailure(none.BindBoardcoreLibrary({}), nullptr));
    ASSERT_EQ(box.texts.size(), 2u);
    EXPECT_TRUE(box.texts[1].contains(QStringLiteral("boardcore.so")));
}

}  // namespace

namespace {

// The writer reports success and stores nothing, so these tests change settings without writing a
// file.
CIni memory_ini() {
    CIni ini;
    ini.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });
    return ini;
}

TEST(FirstShow, ViewTipsAreRestoredOnceAtTheFirstShowOnly) {
    CIni ini = memory_ini();
    ini.WriteInt("DOVA_MAIN", "VIEW_TIP", 1);
    definition_records records;
    records.top = ParseButtonDefinitions(
        "dova_instance_item(dv_view_tips,1,0,\"view_tips.bmp\",\"view_tips_on.bmp\",0,\"View Tips\",0,2);\n");
    // Linking fills view_tips_button from the parsed records; RestoreViewTips does nothing without
    // it.
    LinkDefinitionRecords(records);
    ASSERT_TRUE(records.view_tips_button.has_value());
    language_table texts;
    recent_project_list recent(ini);
    CdovaDlg dlg({nullptr, 230});
    dlg.BuildMenusAndToolbars(records, texts, recent, {});
    std::vector<int32_t> commands;
    // Set before the first show, and the toolbars are already built, because the handler presses a
    // button on them.
    dlg.SetFirstShowHandler([&] {
        RestoreViewTips(ini, records, dlg, [&](int32_t id) { commands.push_back(id); });
    });
    dlg.show();
    dlg.hide();
    dlg.show();
    // The toggle rules pressed the button once: checked, and its own command ran.
    EXPECT_EQ(commands, std::vector<int32_t>{view_tips_command});
    EXPECT_EQ(records.top[0].state, 1);
    EXPECT_TRUE(dlg.toolbar(dova::tools::toolbar_side::top)->action_of(view_tips_command)->isChecked());

    // Off, or without the button: nothing.
    ini.WriteInt("DOVA_MAIN", "VIEW_TIP", 0);
    // Called directly, since the window's first show has already been used up. The counts below
    // must stay at one command and state 1.
    RestoreViewTips(ini, records, dlg, [&](int32_t id) { commands.push_back(id); });
    ini.WriteInt("DOVA_MAIN", "VIEW_TIP", 1);
    records.view_tips_button.reset();
    RestoreViewTips(ini, records, dlg, [&](int32_t id) { commands.push_back(id); });
    EXPECT_EQ(commands.size(), 1u);
    EXPECT_EQ(records.top[0].state, 1);
}

TEST(FirstShow, AnotherViewSizeForgetsTheDialogPositionsOnce) {
    CIni ini = memory_ini();
    ini.WriteInt("all_win_pos", "Dlg_L", 100);
    // No size is stored yet, which counts as a change: the size is saved and the dialog positions
    // are removed, not set to zero, so a later read falls back to its default of -1.
    CheckViewSizeChange(ini, 988, 585);
    EXPECT_EQ(ini.GetInt("DOVA_MAIN", "SCREENPIXW", 0), 988);
    EXPECT_FALSE(ini.Lookup("all_win_pos", "Dlg_L"));
    EXPECT_EQ(ini.GetInt("all_win_pos", "Dlg_L", -1), -1);
    // The same size again keeps what was stored since.
    ini.WriteInt("all_win_pos", "Dlg_L", 120);
    CheckViewSizeChange(ini, 988, 585);
    EXPECT_EQ(ini.GetInt("all_win_pos", "Dlg_L", -1), 120);
}

}  // namespace
