// Gerber output of layers and the board-clearing question over the
// recording boardcore: what each chosen layer is written as and where, the
// questions, the failure, the text file and the success box.
#include <gtest/gtest.h>

#include <filesystem>

#include "export_fixture.h"
#include "shell/output/gerber_output.h"

namespace {

using dova::test::script;
namespace fs = std::filesystem;

// Box texts are recorded as the word owned, the title, a colon and the body, so one string
// comparison covers title and body together.
const std::string saved_box = "owned \xe6\x8f\x90\xe7\xa4\xba: \xe6\x88\x90\xe5\x8a\x9f\xe8\xbe\x93\xe5\x87\xba" "gbr!";
const std::string failure = "gbr error: Out Put gerber file error!";

// The fixture prepares a board of four layers, an output folder and a text for the text file. A
// test queues its answers first, since the dialogs and boxes open inside the export call, and then
// compares the recorded calls and boxes.
class GerberOutputTest : public dova::test::ExportFixture {
protected:
    GerberOutputTest() {
        out = folder.path() / "out";
        fs::create_directory(out);
        // The key is the layer's name: PADS, layer 0, is later expected with oblong 1, while top
        // and bottom have no key and are expected with 0.
        ini.WriteInt("GBR_FORMARToblong", "PADS", 1);
        ini.WriteInt("GBR_FORMARToblong", "PADS Ready", 2);
        // The doubled carriage return shows the line ends being normalised: the text file must
        // hold line1, one carriage return, one line feed and line2.
        script().layer_text = "line1\r\r\nline2";
        make_board({"PADS", "ReadyPads", "top", "bottom"});
    }
    // The maker registered by choose_layers captures this fixture, so it is replaced by an empty
    // one before the fixture goes away.
    ~GerberOutputTest() override {
        ui::dialogs().add(layer_export_template_id, {});
    }
    // The layer export dialog chooses these layers (non-empty names) and
    // the folder, and confirms.
    void choose_layers(std::vector<std::u16string> names, int result = ui::id_ok) {
        // The names and the result are captured by value because the maker runs later, inside the
        // export call, when the arguments of this method are gone.
        ui::dialogs().add(layer_export_template_id, [this, names, result](QWidget*) {
            layer_export_form* form = PendingLayerExportForm();
            EXPECT_NE(form, nullptr);
            // A fatal gtest assertion needs a function returning void, so this lambda checks
            // without aborting and then leaves as cancelled before it would use the null form.
            if (!form) return static_cast<int>(ui::id_cancel);
            EXPECT_EQ(form->layer_count, 4);
            EXPECT_EQ(form->choices.size(), 9u);
            form->folder = out.u16string();
            for (std::size_t i = 0; i < names.size(); ++i) {
                // An empty name still takes its place in the list, so position i keeps meaning
                // layer i. The names "", "", top, bottom give the choices 0, 0, 1, 1.
                form->names.push_back(names[i].empty() ? u"unused" : names[i]);
                form->choices[i] = names[i].empty() ? 0 : 1;
            }
            return result;
        });
    }
    std::string at(const std::string& name) const { return (out / name).string(); }
    // Builds the line the recorder logs for one export, so a test states just the layer, file
    // name, oblong value and mode. The remaining fields are the same in the calls built here.
    std::string gerber_call(int layer, const std::string& name, int oblong, int mode, const char* format = "1 0 3 3 5 0") {
        return "_si_out_gbr(" + std::to_string(layer) + "," + at(name) + "," + format + ",oblong " +
               std::to_string(oblong) + ",mode " + std::to_string(mode) + ",X005000Y-002500)";
    }

    fs::path out;
};

TEST_F(GerberOutputTest, ChosenLayersAreWrittenOneFileEachAndNamesNeverLeaveTheFolder) {
    // The three modes must give the same files, boxes and text; the mode changes just the value
    // passed on in the call.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        script().calls.clear();
        boxes.shown.clear();
        // The folder is emptied for each pass, because files left by the previous mode would raise
        // overwrite questions and change the number of boxes.
        fs::remove_all(out);
        fs::create_directory(out);
        // Four kinds of name: pads gains .gbr, the two dots are refused with a box, the slash in
        // a/b becomes an underscore, and bottom.art keeps its own extension.
        choose_layers({u"pads", u"..", u"a/b", u"bottom.art"});
        ExportLayersToGerber(mode, links);
        // The refused layer 1 leaves a hole in the numbering: the calls carry the board's layer
        // numbers 0, 2 and 3, not a running count.
        EXPECT_EQ(script().calls, (std::vector<std::string>{gerber_call(0, "pads.gbr", 1, mode),
                                                             gerber_call(2, "a_b.gbr", 0, mode),
                                                             gerber_call(3, "bottom.art", 0, mode)}));
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_NE(boxes.shown[0].find("\"..\""), std::string::npos) << boxes.shown[0];
        EXPECT_EQ(boxes.shown[1], saved_box);
        EXPECT_EQ(read(at("info.txt")), "line1\r\nline2");
        // Nothing was written beside the folder.
        EXPECT_FALSE(fs::exists(folder.path() / "gbr"));
        EXPECT_EQ(folders->GetLastSavePath(), out.string() + "/");
    }
}

TEST_F(GerberOutputTest, AnExistingFileIsAskedAboutAndNoSkipsOnlyThatLayer) {
    // Only top.gbr exists at this point, so one queued answer is enough for the two chosen layers.
    write(at("top.gbr"), "old");
    choose_layers({u"", u"", u"top", u"bottom"});
    boxes.answers = {ui::id_no};
    ExportLayersToGerber(0, links);
    EXPECT_EQ(script().calls, (std::vector<std::string>{gerber_call(3, "bottom.gbr", 0, 0)}));
    EXPECT_EQ(boxes.shown.front(), "owned Overwrite ?: " + at("top.gbr"));
    EXPECT_EQ(read(at("top.gbr")), "old");

    script().calls.clear();
    // Both layers are agreed to this time: top.gbr still holds the old content, and bottom was
    // exported by the first run.
    boxes.answers = {ui::id_yes, ui::id_yes};
    choose_layers({u"", u"", u"top", u"bottom"});
    ExportLayersToGerber(0, links);
    EXPECT_EQ(script().calls.size(), 2u);
}

TEST_F(GerberOutputTest, AFailedWriteShowsThePopupAndEndsWithoutTextOrSuccess) {
    // A result of 0 from the first export counts as failure. The second chosen layer is then not
    // tried, which the single recorded call shows.
    script().results = {0};
    choose_layers({u"pads", u"ready"});
    expect_popup("gerber_output_error");
    ExportLayersToGerber(0, links);
    EXPECT_EQ(script().calls.size(), 1u);
    EXPECT_EQ(popups, (std::vector<std::string>{failure}));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(fs::exists(at("info.txt")));
}

// The text file depends on three things: the option, the presence of a layer text, and something
// being left once carriage returns are dropped. The text "\r\r" leaves nothing, while "a\nb" is
// written as "a\r\nb".
TEST_F(GerberOutputTest, TheTextFileNeedsTheOptionAndAText) {
    struct row {
        const char* name;
        int option;
        bool has_text;
        std::string text;
        bool written;
    };
    for (const row& r : {row{"option off", 0, true, "abc", false}, row{"no text layer", 1, false, "", false},
                         row{"only carriage returns", 1, true, "\r\r", false}, row{"text", 1, true, "a\nb", true}}) {
        SCOPED_TRACE(r.name);
        // Both files of the previous row go first: a leftover info.txt would hide a missing write,
        // and a leftover pads.gbr would raise an overwrite question that has no answer queued.
        fs::remove(at("info.txt"));
        fs::remove(at("pads.gbr"));
        settings.g_out_txt_togbrfolder = r.option;
        script().has_layer_text = r.has_text;
        script().layer_text = r.text;
        choose_layers({u"pads"});
        ExportLayersToGerber(0, links);
        EXPECT_EQ(fs::exists(at("info.txt")), r.written);
        if (r.written) {
            EXPECT_EQ(read(at("info.txt")), "a\r\nb");
        }
    }
}

TEST_F(GerberOutputTest, NothingHappensWithoutLayersOrAfterCancel) {
    choose_layers({u"pads"}, ui::id_cancel);
    ExportLayersToGerber(0, links);
    // The board is emptied after the cancelled run, so the next two calls cover a missing board
    // content for a layer mode and for the selection mode 3.
    fake.work(&work_token).layers.clear();
    ExportLayersToGerber(0, links);
    ExportLayersToGerber(3, links);
    EXPECT_TRUE(script().calls.empty());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(GerberOutputTest, WithoutTheDialogsMakerTheBoxShowsOnceAndNothingIsWritten) {
    // An empty maker stands for a dialog that is not registered. The export must then report this
    // once and stop before any call to boardcore.
    ui::dialogs().add(layer_export_template_id, {});
    ExportLayersToGerber(0, links);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].find("not available"), std::string::npos);
    EXPECT_TRUE(script().calls.empty());
}

TEST_F(GerberOutputTest, TheSelectionWithoutFlashesOrTracesAsksNothing) {
    script().counts[2] = 3;  // texts only
    ExportLayersToGerber(3, links);
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_TRUE(script().calls.empty());
}

// Mode 3 writes the selected objects into one file named in a save dialog. The text file takes the
// same name with .txt, and the overwrite question is asked here just when the program itself added
// the extension.
TEST_F(GerberOutputTest, TheSelectionGoesIntoTheOneChosenFile) {
    script().counts[1] = 2;
    project = "/projects/board.dova";
    folders->SetLastSavePath(out.string(), 200);
    write(at("top.gbr"), "old");
    // Chosen with its extension: the save dialog asked already.
    dialogs.answers = {QString::fromStdString(at("top.gbr"))};
    ExportLayersToGerber(3, links);
    // The recorded request holds the title, the start folder, the filter and the proposed name.
    // The name board comes from /projects/board.dova without its folder and extension.
    EXPECT_EQ(dialogs.asked.front(), "\xe9\x80\x89\xe6\x8b\xa9\xe8\xbe\x93\xe5\x87\xba\xe5\x88\xb0gerber | " +
                                         out.string() + " | All Files(*.gbr) (*.gbr) | board");
    // Layer -1 stands for the selection instead of one board layer.
    EXPECT_EQ(script().calls,
              (std::vector<std::string>{"_si_out_gbr(-1," + at("top.gbr") + ",1 0 3 3 5 0,oblong 0,mode 3,X005000Y-002500)"}));
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{saved_box}));
    EXPECT_EQ(read(at("top.txt")), "line1\r\nline2");
    EXPECT_EQ(focus_count, 1);

    // Chosen without it: the name the program made is asked about, once.
    for (int answer : {ui::id_no, ui::id_yes}) {
        SCOPED_TRACE(answer);
        script().calls.clear();
        boxes.shown.clear();
        // The typed name top becomes top.gbr, which exists from the run above, so the question
        // appears in both passes and the answer decides whether the export call follows.
        dialogs.answers = {QString::fromStdString(at("top"))};
        boxes.answers = {answer};
        ExportLayersToGerber(3, links);
        EXPECT_EQ(boxes.shown.front(), "owned Overwrite ?: " + at("top.gbr"));
        EXPECT_EQ(script().calls.size(), answer == ui::id_yes ? 1u : 0u);
    }
}

// The typed name board.txt is kept for the Gerber data. The text would get the same name, so it
// goes to board.txt.txt instead.
TEST_F(GerberOutputTest, ATextFileNeverReplacesTheGerberFileItsNameWasTypedAs) {
    script().counts[0] = 1;
    dialogs.answers = {QString::fromStdString(at("board.txt"))};
    ExportLayersToGerber(3, links);
    EXPECT_EQ(read(at("board.txt")), "G04 written*\n");
    EXPECT_EQ(read(at("board.txt.txt")), "line1\r\nline2");
}

TEST(AskClearBoard, OnlyAModifiedBoardWithLayersAsks) {
    struct row {
        const char* name;
        bool modified;
        int layers;
        int answer;  // 0: no question expected
        bool result;
    };
    dova::test::fake_boardcore& fake = dova::test::fake_boardcore::instance();
    BoardcoreExportTable table;
    dova::test::fill_boardcore_table(table);
    // Just the address of this variable matters: it is the key under which the fake keeps the
    // board.
    int work = 0;
    for (const row& r : {row{"unmodified", false, 3, 0, true}, row{"no layers", true, 0, 0, true},
                         row{"ok", true, 3, ui::id_ok, true}, row{"cancel", true, 3, ui::id_cancel, false}}) {
        SCOPED_TRACE(r.name);
        fake.reset();
        fake.work(&work).modified = r.modified;
        dova::test::recorded_boxes boxes;
        ui::scoped_message_box use(boxes);
        // Rows with answer 0 queue nothing, and the count below then demands that no box was
        // shown.
        if (r.answer) boxes.answers = {r.answer};
        QWidget owner;
        EXPECT_EQ(AskClearBoard(table, &work, r.layers, &owner, {}), r.result);
        EXPECT_EQ(boxes.shown.size(), r.answer ? 1u : 0u);
        if (r.answer) {
            EXPECT_EQ(boxes.shown[0], "owned Clear: Clearing memory ?  (All data will be erased)");
        }
        // The question leaves the modified mark alone even after OK; clearing the board is the
        // caller's step.
        EXPECT_EQ(fake.work(&work).modified, r.modified);
    }
}

// Opening a project asks first, then clears, then redraws and opens. The box count is kept over
// the whole test, so a question too many in a later step would show.
TEST_F(GerberOutputTest, TheProjectRoadClearsOnlyWhatTheUserLetGo) {
    std::vector<std::string> opened;
    int redraws = 0;
    const auto open = [&opened](const std::string& p) { opened.push_back(p); };
    const auto redraw = [&redraws] { ++redraws; };

    // A modified board: Cancel keeps it and opens nothing.
    fake.work(&work_token).modified = true;
    boxes.answers = {ui::id_cancel};
    OpenProjectRoute("/p/a.dova", links, redraw, open);
    EXPECT_EQ(fake.work(&work_token).layers.size(), 4u);
    EXPECT_TRUE(opened.empty());

    boxes.answers = {ui::id_ok};
    OpenProjectRoute("/p/a.dova", links, redraw, open);
    EXPECT_TRUE(fake.work(&work_token).layers.empty());
    EXPECT_EQ(opened, (std::vector<std::string>{"/p/a.dova"}));
    EXPECT_EQ(redraws, 1);

    // The two empty pad layers of a new board go without a question.
    make_board({"PADS", "ReadyPads"}, true);
    // With no items in the two pad layers the board counts as empty although it is marked
    // modified, so the box count below stays at the two earlier questions.
    for (auto& l : fake.work(&work_token).layers) l.item_count = 0;
    OpenProjectRoute("/p/b.dova", links, redraw, open);
    EXPECT_EQ(opened.back(), "/p/b.dova");
    EXPECT_EQ(boxes.shown.size(), 2u);

    // Without the project opener nothing is asked or cleared.
    make_board({"top"}, true);
    // The empty opener is checked before anything else happens: the modified board with its one
    // layer survives and no answer needs to be queued.
    OpenProjectRoute("/p/c.dova", links, redraw, {});
    EXPECT_EQ(fake.work(&work_token).layers.size(), 1u);
}

}  // namespace
