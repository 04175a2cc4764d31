// The project and import commands over the recording boardcore: Save and
// Save as, the refusals, New, Open and the recent and queued projects, the
// imports and their error boxes, the DXF read and its unit dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "project_fixture.h"
#include "shell/files/dxf_open.h"
#include "shell/files/import_file_list.h"
#include "shell/files/odb_step_choice.h"
#include "shell/files/open_files.h"
#include "services/small_dialogs.h"
#include "shell/files/project_sections.h"

namespace {

using dova::test::fake_boardcore;
using X = boardcore_export;

// boardcore's ODB++ read of a job of two steps: it asks the step chooser it
// was handed and reads nothing when the choice is turned down.
int32_t read_two_step_job(void*, const void*, boardcore_progress_fn, int32_t, void* chooser) {
    // The chooser comes in as an untyped pointer and is cast back to its real signature: step
    // names in one string, each ended by a newline, and the chosen index as the answer. A negative
    // index gives 0, the same result as a failed read, so the command cannot tell a refusal from a
    // failure by the result alone.
    const auto choose = reinterpret_cast<int32_t (*)(const char*)>(chooser);
    return choose("pcb\npanel\n") < 0 ? 0 : 1;
}

// Each test starts from a modified board of two layers without a project path. The commands read
// the fields of the fixture through its links, so a test sets a field, queues the dialog answers
// and only then runs a command.
class ProjectCommands : public dova::test::ProjectFixture {
protected:
    ProjectCommands() {
        // The modified flag starts true so that a test finding it clear knows that a command
        // cleared it. The count in layers is what the links report in place of boardcore's, so it
        // is kept equal to the two layers added here.
        dova::test::fake_work& w = fake.work(work_handle);
        w.layers.emplace_back("PADS", 0);
        w.layers.emplace_back("top", 0);
        w.modified = true;
        layers = 2;
    }
    // The path of the last save, from its log line _saveLLHfile(ptr,"path",0,ptr).
    std::string saved_path() const {
        const auto saves = fake.calls_named("_saveLLHfile");
        if (saves.empty()) return "(none)";
        const std::string& line = saves.back();
        // The path lies between the first and the last quote of the line; the other arguments of
        // the logged call have none.
        const std::size_t first = line.find('"');
        return line.substr(first + 1, line.rfind('"') - first - 1);
    }
    bool modified() { return fake.work(work_handle).modified; }
};

// The written name is checked in the call to boardcore and in the project title, since both must
// carry the appended extension.
TEST_F(ProjectCommands, SaveAsAppendsTheExtensionOnlyWithoutADotFifthFromTheEnd) {
    struct row {
        const char* chosen;
        const char* written;
    };
    // A dot fifth from the end counts as an extension of four letters, whatever the letters are:
    // "board.abcd" stays as it is. In "board.gb" the fifth character from the end is the "r", so
    // the name grows to "board.gb.dova".
    const row rows[] = {{"ab", "ab.dova"}, {"board.dova", "board.dova"}, {"board.abcd", "board.abcd"},
                        {"board.gb", "board.gb.dova"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.chosen);
        fake.clear_log();
        choose(in_folder(r.chosen));
        run(save_project_as_command);
        EXPECT_EQ(saved_path(), in_folder(r.written));
        EXPECT_EQ(project, in_folder(r.written));
        EXPECT_FALSE(modified());
        EXPECT_EQ(boxes.shown.back(), "owned OK: SAVED!");
    }
    // The first request was made while the project had no path yet, so nothing follows the last
    // bar, where the proposed file name goes.
    EXPECT_EQ(dialogs.asked.front(), "Save dova | dova Files(*.dova) (*.dova)\nAll Files(*.*) (*) | ");
    // The last folder chosen is the next dialog's start.
    EXPECT_EQ(folders->GetLastReadPath(), folder.path().string());
}

// The user chose "kept", so the save dialog never saw the name "kept.dova" that the command makes
// of it. The question about overwriting therefore has to come from the command, after the
// extension is added.
TEST_F(ProjectCommands, SaveAsAsksBeforeItsOwnExtensionReplacesAFile) {
    // The temporary stream is closed at the end of this statement, so the file is on the disk
    // before the command looks for it.
    std::ofstream(in_folder("kept.dova")) << "GBR5.6 old";
    boxes.answers = {ui::id_no};
    choose(in_folder("kept"));
    run(save_project_as_command);
    EXPECT_EQ(fake.count_calls("_saveLLHfile"), 0);
    EXPECT_EQ(boxes.shown.back(), "owned Overwrite ?: " + in_folder("kept.dova"));
    EXPECT_TRUE(project.empty());

    // The same choice with the other answer shows that the refusal above came from the box and
    // left nothing behind that blocks a later save.
    boxes.answers = {ui::id_yes};
    choose(in_folder("kept"));
    run(save_project_as_command);
    EXPECT_EQ(saved_path(), in_folder("kept.dova"));
}

// The empty project path sends Save through the Save as dialog, and cancelling that must not count
// as saved, or the changes could be lost without a question.
TEST_F(ProjectCommands, SaveWithoutPathRunsSaveAsWhoseCancelKeepsTheBoardModified) {
    cancel_dialog();
    run(save_project_command);
    EXPECT_EQ(fake.count_calls("_saveLLHfile"), 0);
    EXPECT_TRUE(modified());
    ASSERT_EQ(dialogs.asked.size(), 1u);

    // No dialog answer is queued for this second run, so a Save that asked for a name again would
    // fail the test in the scripted dialogs.
    project = in_folder("named.dova");
    run(save_project_command);
    EXPECT_EQ(saved_path(), project);
    EXPECT_FALSE(modified());
}

// The title may change only after boardcore has reported success. The log shows that the write was
// tried under the new name, while the project still carries the old one.
TEST_F(ProjectCommands, AFailingSaveAsShowsThePopupAndKeepsNameTitleAndModifiedFlag) {
    project = in_folder("old.dova");
    // For _saveLLHfile a result of 1 is the failure; _readGerbData works the other way round and
    // fails with 0.
    fake.script<X::_saveLLHfile>(1);
    // The pop-up runs modally inside the command, so its handler has to be queued before the
    // command starts.
    expect_popup("project_save_failed");
    choose(in_folder("bad"));
    run(save_project_as_command);
    EXPECT_EQ(popups, std::vector<std::string>{"error: file error!"});
    EXPECT_EQ(saved_path(), in_folder("bad.dova"));
    EXPECT_EQ(project, in_folder("old.dova"));
    EXPECT_TRUE(modified());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ProjectCommands, SavingIsRefusedWhileTheLibraryOrTheEditCentreIsOpen) {
    struct row {
        bool library, centre;
        const char* box;
    };
    // With both windows open the library's message wins, as the middle row shows; the edit centre
    // is named only when the library is closed.
    const row rows[] = {
        {true, false, "owned error: save error! Exit ShapeLibrary First! 请先退出元件库窗口！"},
        {true, true, "owned error: save error! Exit ShapeLibrary First! 请先退出元件库窗口！"},
        {false, true, "owned error: save error! 请先退出编辑中心！"},
    };
    // With a path set, Save would write at once without a dialog, so the refusal is the only thing
    // that can keep the save count at zero.
    project = in_folder("p.dova");
    for (const row& r : rows) {
        library_visible = r.library;
        edit_centre = r.centre;
        for (const int32_t id : {save_project_command, save_project_as_command}) {
            boxes.shown.clear();
            run(id);
            EXPECT_EQ(boxes.shown, std::vector<std::string>{r.box});
        }
    }
    EXPECT_EQ(fake.count_calls("_saveLLHfile"), 0);
    EXPECT_TRUE(dialogs.asked.empty());
}

// The flag is what the add_polarity link answers. Both rounds empty the board and the title; they
// differ only in the button press.
TEST_F(ProjectCommands, NewPressesTheAddPolarityButtonOnlyWhileItsFlagIsClear) {
    for (const bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        journal.clear();
        polarity = flag;
        project = "/p/old.dova";
        run(new_project_command);
        EXPECT_TRUE(project.empty());
        // The call log is not cleared between the rounds, so the count adds up: 1 after the first
        // round, 2 after the second. The journal is cleared, so the presses are counted for each
        // round alone.
        EXPECT_EQ(fake.count_calls("_clear("), flag ? 1 : 2);
        EXPECT_EQ(steps_named("press 60064").size(), flag ? 0u : 1u);
        EXPECT_FALSE(modified());
    }
    // Refused or without layers: nothing.
    fake.clear_log();
    // The two reasons are tried one at a time: first the user refuses while there are layers, then
    // he would agree but the layer count is 0.
    clear_answer = false;
    run(new_project_command);
    layers = 0;
    clear_answer = true;
    run(new_project_command);
    EXPECT_EQ(fake.count_calls("_clear("), 0);
}

// The order matters because emptying the board cannot be taken back: the path has to be known
// first, then the user is asked, and only then is the board cleared and read.
TEST_F(ProjectCommands, AFileIsChosenBeforeTheBoardIsEmptied) {
    // A cancelled Open, a recent entry the list does not hold and an empty
    // queued path change nothing: no question, no clear, no read.
    cancel_dialog();
    run(open_project_command);
    // Three entries are too few for the last command of the recent list, so it finds no path to
    // open.
    recent = {"/p/a.dova", "/p/b.dova", "/p/c.dova"};
    run(last_recent_project_command);
    open_project_path().clear();
    run(open_queued_project_command);
    cancel_dialog();
    run(import_odb_command);
    EXPECT_EQ(fake.count_calls("_clear("), 0);
    EXPECT_EQ(fake.count_calls("_readLLHfile"), 0);
    EXPECT_EQ(fake.count_calls("_readGerbData"), 0);
    EXPECT_TRUE(steps_named("ask").empty());
    EXPECT_TRUE(modified());

    // The user keeps his board: nothing read.
    clear_answer = false;
    // Here a file is chosen but the question is answered with no. The modified board has to
    // survive that as well.
    choose("/p/x.dova");
    run(open_project_command);
    EXPECT_EQ(fake.count_calls("_readLLHfile"), 0);
    EXPECT_EQ(fake.count_calls("_clear("), 0);
}

TEST_F(ProjectCommands, OpenRecentAndQueuedReadTheirPathAndTitleTheProject) {
    choose("/p/opened.dova");
    run(open_project_command);
    recent = {"/p/a.dova", "/p/b.dova", "/p/c.dova"};
    // The recent commands are numbered in a row from the first one, so adding 1 picks the second
    // entry, "/p/b.dova".
    run(first_recent_project_command + 1);
    open_project_path() = "/p/queued.dova";
    run(open_queued_project_command);
    const auto reads = fake.calls_named("_readLLHfile");
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_NE(reads[0].find("\"/p/opened.dova\""), std::string::npos);
    EXPECT_NE(reads[1].find("\"/p/b.dova\""), std::string::npos);
    EXPECT_NE(reads[2].find("\"/p/queued.dova\""), std::string::npos);
    EXPECT_EQ(project, "/p/queued.dova");
    EXPECT_EQ(fake.count_calls("_clear("), 3);
    // The project's colours stay: the panel refreshes between the two switches.
    const auto at = std::find(journal.begin(), journal.end(), "recolour off");
    // The test stops here if the switch was not recorded, since the next lines read the entries
    // that follow it.
    ASSERT_NE(at, journal.end());
    EXPECT_EQ(*(at + 1), "refresh");
    EXPECT_EQ(*(at + 2), "recolour on");
    EXPECT_EQ(folders->GetLastReadPath(), "/p");
}

// By the time the read fails the old board is already cleared, so its title must go as well. If
// "/p/before.dova" stayed, the next Save would write the wrong board over it.
TEST_F(ProjectCommands, ADamagedProjectIsReportedAndLeavesTheBoardUntitled) {
    fake.script<X::_readLLHfile>(1);
    project = "/p/before.dova";
    choose("/p/broken.dova");
    run(open_project_command);
    EXPECT_TRUE(project.empty());
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"owned error: Cannot read project\n/p/broken.dova"});
    // A later Save asks for a name instead of writing over the file.
    cancel_dialog();
    run(save_project_command);
    EXPECT_EQ(fake.count_calls("_saveLLHfile"), 0);
}

// A result of 0 has two meanings for an ODB++ job, a failed read or a step choice turned down.
// Only the first may show a box, so the command has to remember what the chooser answered.
TEST_F(ProjectCommands, ImportsReportAFailedReadUnlessTheStepChoiceWasTurnedDown) {
    fake.script<X::_readGerbData>(0);
    choose("/p/job.tgz");
    run(import_odb_command);
    choose("/p/board.xml");
    run(import_ipc2581_command);
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{"error: /p/job.tgz", "error: /p/board.xml"}));
    const auto reads = fake.calls_named("_readGerbData");
    ASSERT_EQ(reads.size(), 2u);
    // Both imports go through the same boardcore function, and the number passed as its fourth
    // argument tells them apart: 5 here, 7 for IPC-2581 and 6 in the DXF test below.
    EXPECT_NE(reads[0].find(",5,"), std::string::npos) << reads[0];
    EXPECT_NE(reads[1].find(",7,"), std::string::npos) << reads[1];
    // IPC-2581 adds to the board and leaves it untitled.
    EXPECT_EQ(fake.count_calls("_clear("), 1);
    EXPECT_TRUE(project.empty());

    // The step form is turned down: boardcore gets -1 and nothing is read.
    boxes.shown.clear();
    // The links point at this same table, so a function replaced here is the one that the next
    // command calls.
    fake_table._readGerbData = &read_two_step_job;
    SetOdbStepForm([] { return -1; });
    choose("/p/job2.tgz");
    run(import_odb_command);
    EXPECT_TRUE(boxes.shown.empty());
    // A step chosen but a failed read is reported again.
    SetOdbStepForm([] { return 1; });
    fake_table._readGerbData = [](void*, const void*, boardcore_progress_fn, int32_t, void* chooser) {
        reinterpret_cast<int32_t (*)(const char*)>(chooser)("pcb\npanel\n");
        return 0;
    };
    choose("/p/job3.tgz");
    run(import_odb_command);
    // The step form is set through a free function and not through the fixture, so it is taken out
    // again before another test can meet it.
    SetOdbStepForm({});
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"error: /p/job3.tgz"});
}

// The box shows the path and then the reader's line without its "odbimport: " prefix. The full
// line must still reach the standard output, so whatever the import catches it also has to pass
// on.
TEST_F(ProjectCommands, ARefusedOdbJobShowsWhyBelowItsPath) {
    // The reader says why on the standard output, as odbimport does.
    fake_table._readGerbData = [](void*, const void*, boardcore_progress_fn, int32_t, void*) {
        std::printf("odbimport: the archive unpacks to more than 1024 MB\n");
        return 0;
    };
    choose("/p/bomb.tgz");
    testing::internal::CaptureStdout();
    run(import_odb_command);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(boxes.shown,
              std::vector<std::string>{"error: /p/bomb.tgz\nthe archive unpacks to more than 1024 MB"});
    EXPECT_NE(said.find("odbimport: the archive unpacks"), std::string::npos) << said;
}

TEST_F(ProjectCommands, AnIpcReadShowsTheElementsItPassedOverBelowItsPath) {
    // The read's report comes after its pad lines, read or refused; a read
    // that reports nothing shows nothing.
    const std::string report = "board.xml:12: Step/Pad: x=\"1e99\" cannot be placed, Pad skipped\n"
                               "board.xml: 3 more elements with values that cannot be placed skipped";
    struct row { int32_t result; bool reports; std::vector<std::string> shown; };
    // The result chooses the caption and the report decides whether a successful read shows a box:
    // 1 with a report is a warning, 0 with a report an error, and 1 without a report shows
    // nothing.
    const row rows[] = {
        {1, true, {"warning: /p/board.xml\n" + report}},
        {0, true, {"error: /p/board.xml\n" + report}},
        {1, false, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.result << r.reports);
        // The reader is a plain function pointer, so its lambda cannot capture the row. It reads
        // this static copy, which is set anew in each round.
        static row now;
        now = r;
        fake_table._readGerbData = [](void*, const void*, boardcore_progress_fn, int32_t, void*) {
            // The pad lines carry no "ipcimport: " prefix and must stay out of the box. The report
            // lines end in "\r\n", and the box must show them without the carriage return.
            for (int i = 1; i <= 3; ++i) std::printf("PAD %d \r\n", i);
            if (now.reports) {
                std::printf("ipcimport: board.xml:12: Step/Pad: x=\"1e99\" cannot be placed, Pad skipped\r\n");
                std::printf("ipcimport: board.xml: 3 more elements with values that cannot be placed skipped\r\n");
            }
            return now.result;
        };
        boxes.shown.clear();
        choose("/p/board.xml");
        testing::internal::CaptureStdout();
        run(import_ipc2581_command);
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(boxes.shown, r.shown);
        EXPECT_NE(said.find("PAD 3"), std::string::npos) << "what the read says still reaches the output";
    }
}

// A read from another format has no project file of its own, so the title is emptied and the next
// Save has to ask for a name, which is cancelled here.
TEST_F(ProjectCommands, AnOdbReadIntoAProjectLeavesTheBoardUntitled) {
    // The cleared board holds another board now: a Save must not write it
    // over the project that was open.
    project = "/p/open.dova";
    choose("/p/job.tgz");
    run(import_odb_command);
    EXPECT_TRUE(project.empty());
    cancel_dialog();
    run(save_project_command);
    EXPECT_EQ(fake.count_calls("_saveLLHfile"), 0);
}

TEST_F(ProjectCommands, LaserJobImportsAddToTheBoard) {
    struct row {
        int32_t command;
        const char* dialog;
        const char* call;
    };
    // The three commands share one boardcore call and differ in its number: 66 for lmd, 6601 for
    // stc and 6602 for tcm. The path is handed on unchanged.
    const row rows[] = {{import_lmd_command, "Open lmd | lmd Files(*.lmd) (*.lmd)", "_select_test(ptr,66,\"/p/j\",null,0,0,null)"},
                        {import_stc_command, "Open stc | stc Files(*.stc) (*.stc)", "_select_test(ptr,6601,\"/p/j\",null,0,0,null)"},
                        {import_tcm_command, "Open tcm | tcm Files(*.tcm) (*.tcm)", "_select_test(ptr,6602,\"/p/j\",null,0,0,null)"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.dialog);
        fake.clear_log();
        dialogs.asked.clear();
        journal.clear();
        choose("/p/j");
        run(r.command);
        EXPECT_EQ(dialogs.asked, std::vector<std::string>{r.dialog});
        EXPECT_EQ(fake.calls_named("_select_test"), std::vector<std::string>{r.call});
        // Unlike Open and the ODB++ import, these never clear the board; the view is fitted once
        // and the history starts again once.
        EXPECT_EQ(fake.count_calls("_clear("), 0);
        EXPECT_EQ(fake.count_calls("_drawHome"), 1);
        EXPECT_EQ(steps_named("history").size(), 1u);
    }
    EXPECT_TRUE(popups.empty());
}

TEST_F(ProjectCommands, ALaserJobNotReadWholeShowsThePopupAfterTheRefresh) {
    struct row {
        int32_t command;
        int32_t result;  // boardcore's answer: 4 read in part, 2 not read
        const char* popup;
    };
    const row rows[] = {{import_lmd_command, 4, "lmd error: Read lmd file error!"},
                        {import_stc_command, 4, "stc error: Read stc file error!"},
                        {import_tcm_command, 2, "tcm error: Read tcm file error!"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.popup);
        popups.clear();
        journal.clear();
        fake.script<X::_select_test>(r.result);
        size_t refreshed_steps = 0;
        // The steps are counted while the pop-up is still open. One "sync" and one "history" give
        // 2; a refresh made after the pop-up would leave the count at 0, which is why expect_popup
        // is not enough here.
        runner.expect([&](QDialog& d) {
            refreshed_steps = steps_named("sync").size() + steps_named("history").size();
            auto& popup = static_cast<c_show_info_only_mouse_can_close&>(d);
            popups.push_back(popup.windowTitle().toStdString() + ": " +
                             popup.text(c_show_info_only_mouse_can_close::id_message).toStdString());
            dova::test::click(popup, c_show_info_only_mouse_can_close::id_ok);
        });
        choose("/p/j");
        run(r.command);
        EXPECT_EQ(popups, std::vector<std::string>{r.popup});
        EXPECT_EQ(refreshed_steps, 2u);
    }
}

// The automatic import already knows its path, so no dialog answer is queued and a route that
// opened a dialog would fail. The project route is the only one that asks about the board, hence a
// single "ask" for four runs.
TEST_F(ProjectCommands, TheAutomaticImportTakesItsRoadsHere) {
    import_route_table routes;
    FillImportRoutes(routes, links);
    routes.run(import_route::lmd_job, "/p/a.lmd");
    routes.run(import_route::stc_job, "/p/a.stc");
    routes.run(import_route::tcm_job, "/p/a.tcm");
    EXPECT_EQ(fake.count_calls("_select_test(ptr,66,"), 1);
    EXPECT_EQ(fake.count_calls("_select_test(ptr,6601,"), 1);
    EXPECT_EQ(fake.count_calls("_select_test(ptr,6602,"), 1);
    routes.run(import_route::project, "/p/a.dova");
    EXPECT_EQ(fake.count_calls("_readLLHfile(ptr,\"/p/a.dova\""), 1);
    EXPECT_EQ(steps_named("ask").size(), 1u);
}

class DxfOpen : public ProjectCommands {
protected:
    // The registry of dialogs outlives the test, so the unit dialog is taken out again by
    // registering an empty function.
    ~DxfOpen() override { ui::dialogs().add(dxf_unit_template_id, {}); }
};

TEST_F(DxfOpen, AFailedReadShowsItsBoxAndNothingMore) {
    fake.script<X::_readGerbData>(0);
    choose("/p/a.dxf");
    run(import_dxf_command);
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"ERROR: Open file(dxf) error."});
    EXPECT_EQ(fake.count_calls("_drawHome"), 0);
    EXPECT_EQ(fake.count_calls("_dxf_read_end"), 0);
    // The layer count is noted before the read, so even a failed read leaves the 2 layers of the
    // fixture here.
    EXPECT_EQ(DxfUnitState().layer_count_before, 2);
}

TEST_F(DxfOpen, AReadDrawingIsFittedThenTheUnitDialogSeesTheJustReadFlag) {
    fake.script<X::_readGerbData>(1);
    std::vector<bool> flag_in_dialog;
    // This function stands in for the unit dialog. It notes the flag at the moment the dialog
    // runs, because the flag is cleared again by the time the command returns.
    ui::dialogs().add(dxf_unit_template_id, [&](QWidget*) {
        flag_in_dialog.push_back(DxfUnitState().just_read);
        return ui::id_ok;
    });
    choose("/p/a.dxf");
    run(import_dxf_command);
    EXPECT_EQ(flag_in_dialog, std::vector<bool>{true});
    EXPECT_FALSE(DxfUnitState().just_read);
    EXPECT_EQ(fake.count_calls("_readGerbData(ptr,ptr,ptr,6,ptr)"), 1);
    EXPECT_EQ(fake.count_calls("_drawHome"), 1);
    EXPECT_EQ(steps_named("refresh").size(), 1u);
    EXPECT_EQ(steps_named("history").size(), 1u);
    EXPECT_EQ(steps_named("board redraw").size(), 1u);
    // The dialog ends the import itself.
    EXPECT_EQ(fake.count_calls("_dxf_read_end"), 0);
    EXPECT_TRUE(boxes.shown.empty());
}

// With no dialog registered nobody else would end the read, so the command itself has to call
// _dxf_read_end, exactly once.
TEST_F(DxfOpen, WithoutTheUnitDialogTheImportEndsAtOnce) {
    fake.script<X::_readGerbData>(1);
    ui::dialogs().add(dxf_unit_template_id, {});
    choose("/p/a.dxf");
    run(import_dxf_command);
    EXPECT_EQ(fake.count_calls("_dxf_read_end"), 1);
}

}  // namespace
