// The Gerber and drill input dialog offscreen: files added through a
// scripted file dialog and detected by the built readers' detectors (or
// scripted ones), the format controls, and "Import" over the recording
// boardcore, whose reads here add a layer each.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dialogs/layers/folder_memory.h"
#include "dialogs/layers/input_gbr_format.h"
#include "dialogs/layers/layer_type_table.h"
#include "fake_boardcore.h"
#include "gerber_input_test_support.h"
#include "recorded_lookup.h"
#include "services/progress_window.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/files/gerber_input_command.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "test_support.h"
#include "ui/main_window.h"
#include "ui/report_list.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using dova::test::fake_boardcore;
using dova::test::fixture;
using X = boardcore_export;
using D = InputGbrFormat;

// ---- the recording boardcore's reads ----------------------------------------

struct read_call {
    int32_t type = 0;
    std::u16string path;
    std::vector<int32_t> record;  // the option record as int32 fields
    // Title and visibility are taken during the read, as the window is hidden again when the
    // import ends.
    QString progress_title;
    bool progress_shown = false;
};
// At file scope because the replacement read is a plain function and has no fixture to write to;
// SetUp empties it.
std::vector<read_call> reads;

// Each read, whatever its result, adds one layer named after the file.
int32_t read_adding_a_layer(void* w, const void* path, boardcore_progress_fn progress, int32_t type,
                            void* options) noexcept {
    fake_boardcore& fake = fake_boardcore::instance();
    // Goes through the fake first, so the call is logged and the scripted result can be returned.
    const int32_t result = fake.call<X::_readGerbData>(w, path, progress, type, options);
    read_call c;
    c.type = type;
    c.path = static_cast<const char16_t*>(path);
    // The Gerber record's tail after its last field is padding.
    const std::size_t bytes = type == 1 ? offsetof(GerberReadOptions, lp_new_layer) + sizeof(int32_t)
                                        : sizeof(DrillReadOptions);
    // Must be sized before the copy. In the import test this comes to 13 fields for Gerber and 9
    // for drill.
    c.record.resize(bytes / sizeof(int32_t));
    std::memcpy(c.record.data(), options, bytes);
    if (const dlg_prc* strip = process_progress().window()) {
        c.progress_title = strip->windowTitle();
        c.progress_shown = strip->isVisible();
    }
    // Named by the stem, so the .gtl and .gbl of one board give two layers called "mixtape". This
    // has to come before c is moved from on the next line.
    fake.work(w).layers.emplace_back(fs::path(c.path).stem().string(), type);
    reads.push_back(std::move(c));
    return result;
}

// ---- scripted detectors -------------------------------------------------------

int32_t seven_integer_digits(const char16_t*, char* mode, char* units, char* zeros, int32_t* int_digits,
                             int32_t* dec_digits) noexcept {
    *mode = 'A', *units = 'E', *zeros = 'T', *int_digits = 7, *dec_digits = 5;
    // Seven integer digits is more than the drop-down offers by itself.
    return file_kind_rs274x;
}

// Leaves the units and the decimal digits unwritten, so the dialog's defaults for those two show
// through: in the row text "IMT23" they supply the M and the 3.
int32_t incremental_drill(const char16_t*, char* mode, char*, char* zeros, int32_t* int_digits,
                          int32_t*) noexcept {
    *mode = 'I', *zeros = 'T', *int_digits = 2;
    return file_kind_drill;
}

TEST(ImportFileEntry, FormatTextGivesEachValueOneCharacter) {
    struct format_case {
        int32_t kind;
        char mode, units, zeros;
        int32_t int_digits, dec_digits;
        const char* text;
    };
    // Units 'E' print as I, 'M' as M and an unknown letter as a blank, so "A N33" keeps its five
    // places. A kind outside the known ones, such as 7, replaces the whole format with dashes.
    const format_case cases[] = {
        {file_kind_rs274x, 'A', 'E', 'L', 2, 4, "AIL24"},
        {file_kind_rs274d, 'I', 'M', 'T', 10, 3, "IMT:3"},  // '0' + 10
        {file_kind_drill, 'A', 'X', 'N', 3, 3, "A N33"},
        {file_kind_unknown, 'A', 'E', 'L', 2, 4, "-----"},
        {7, 'A', 'E', 'L', 2, 4, "-----"},
    };
    for (const format_case& c : cases) {
        ImportFileEntry e;
        e.kind = c.kind, e.mode = c.mode, e.units = c.units, e.zeros = c.zeros;
        e.intDigits = c.int_digits, e.decDigits = c.dec_digits;
        EXPECT_EQ(e.FormatText(), c.text);
    }
    // The digit drop-downs' texts as atoi reads them.
    for (const auto& [text, count] : std::vector<std::pair<const char*, int32_t>>{
             {"7", 7}, {" 12x", 12}, {"-3", -3}, {"x1", 0}, {"", 0}, {"99999999999", 2147483647}})
        EXPECT_EQ(DigitCountFromText(text), count) << text;
}

// ---- the fixture ----------------------------------------------------------------

const fs::path gtl = fixture("gerber/boards/8bit-mixtape/mixtape.gtl");
const fs::path drill_txt = fixture("gerber/boards/usbvil/pic18f14k50.txt");
const fs::path drill_drl = fixture("gerber/boards/mchck/mchck.drl");
const fs::path gbl = fixture("gerber/boards/8bit-mixtape/mixtape.gbl");
// Not a board file: neither detector recognises it, which gives the tests their unknown row.
const fs::path text_file = fixture("gerber/SOURCES.md");

// The folder memory works in code page 936, so expected folders are converted before comparing.
std::string gbk(const fs::path& p) { return WideToGbk(p.u16string()); }

// SetUp builds a dialog over a fake board, the built detectors and a scripted file dialog. dlg is
// declared last and so destroyed first, while the tables, folders and seams it uses are still
// there.
class GerberInput : public testing::Test {
protected:
    dova::platform::temp_folder root = dova::test::make_test_folder();
    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable core{};
    int work_object = 0;
    void* const work = &work_object;
    // A copy, so a test can null or replace a detector without changing the table shared by the
    // whole test program.
    OutsideEntryTable detectors = dova::test::program_readers().outside();
    layer_type_table types;
    CIni ini;
    folder_memory folders{[this] {
        folder_memory_links l;
        l.settings = &ini;
        l.default_folder = "/start";
        return l;
    }()};
    dova::test::recorded_lookup lookup;
    dova::test::scripted_file_choice files;
    dova::test::recorded_boxes boxes;
    ui::scoped_file_dialogs file_seam{files};
    ui::scoped_message_box box_seam{boxes};
    int refreshes = 0;
    std::unique_ptr<D> dlg;

    void SetUp() override {
        ASSERT_NE(detectors._ZA, nullptr) << "gerberread.so did not bind";
        ASSERT_NE(detectors._ZA2, nullptr) << "drillread.so did not bind";
        fake.reset();
        reads.clear();
        dova::test::fill_boardcore_table(core);
        // Has to follow the filling of the table, which would otherwise overwrite this entry.
        core._readGerbData = read_adding_a_layer;
        // 1 is the reply for a successful read; the test of refused reads scripts 0.
        fake.script<X::_readGerbData>(1);
        // The pad layers take indexes 0 and 1, so the first imported file lands at 2.
        fake.work(work).layers = {{"PADS", 580}, {"ReadyPads", 581}};
        for (int n = 1; n <= layer_type_row_count; ++n) types.rows.push_back(builtin_layer_type(n));
        testing::internal::CaptureStdout();  // the missing settings file is traced
        ini.Load(root.path() / "env_dova.ini");
        testing::internal::GetCapturedStdout();
        open();
    }
    // The progress window is shared by the process and would carry its state into the next test.
    void TearDown() override { ResetProgress(); }

    void open() {
        D::links l;
        l.core = &core;
        l.work = [this] { return work; };
        l.outside = &detectors;
        l.types = &types;
        l.folders = &folders;
        l.refresh_after_layer_change = [this] { ++refreshes; };
        l.lookup = lookup.fn();
        dlg = std::make_unique<D>(std::move(l));
        dlg->show();
    }
    void add(const std::vector<fs::path>& paths) {
        files.answer(paths);
        dova::test::click(*dlg, D::id_add_file);
    }
    // Columns 0 to 2 of every row, blank-separated.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        const ui::report_list& l = dlg->list();
        for (int i = 0; i < l.topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = l.topLevelItem(i);
            out.push_back((it->text(0) + " " + it->text(1) + " " + it->text(2)).toStdString());
        }
        return out;
    }
    int current_list_row() const { return dlg->list().currentIndex().row(); }
    // The format controls as the row text shows a format, and the file type.
    std::string controls() const {
        // A '?' appears where no button of a group is checked. Absolute, inch and leading with
        // digits 2 and 4 read "AIL 2 4 Gerber 274X".
        std::string s;
        s += dlg->checked(D::id_absolute) ? 'A' : dlg->checked(D::id_incremental) ? 'I' : '?';
        s += dlg->checked(D::id_inch) ? 'I' : dlg->checked(D::id_metric) ? 'M' : '?';
        s += dlg->checked(D::id_leading) ? 'L' : dlg->checked(D::id_trailing) ? 'T' : dlg->checked(D::id_no_zeros) ? 'N' : '?';
        return s + " " + dlg->text(D::id_int_digits).toStdString() + " " + dlg->text(D::id_dec_digits).toStdString() +
               " " + dlg->text(D::id_kind).toStdString();
    }
    QComboBox& combo(int id) const { return *qobject_cast<QComboBox*>(dlg->item(id)); }
    void choose(int id, const char* item) {
        QComboBox& c = combo(id);
        // This changes only the control; the entry follows when Apply is clicked. A text the box
        // lacks gives index -1, which clears the choice.
        c.setCurrentIndex(c.findText(QString::fromLatin1(item)));
    }
    void click_row(int row) {
        ui::report_list& l = dlg->list();
        // Aims at the middle of column 3, the path; column 0 is only one pixel wide.
        const QRect r = l.cell_rect(row, 3);
        QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, r.center());
    }
    std::vector<std::string> layer_names() {
        std::vector<std::string> names;
        for (const auto& l : fake.work(work).layers) names.push_back(l.name);
        return names;
    }
    std::vector<std::string> calls_named(std::string_view name) const { return fake.calls_named(name); }
};

TEST_F(GerberInput, TranslatesItsTemplateInOrderThenTheColumnHeadings) {
    std::vector<std::u16string> expected{u"InputGbrFormat/Caption"};
    for (int i = 1; i <= 17; ++i) expected.push_back(u"InputGbrFormat/Button_" + QString::number(i).toStdU16String());
    for (int i = 1; i <= 3; ++i) expected.push_back(u"InputGbrFormat/Static_" + QString::number(i).toStdU16String());
    for (int i = 1; i <= 4; ++i) expected.push_back(u"InputGbrFormat/title" + QString::number(i).toStdU16String());
    // Compares the whole sequence, 1 + 17 + 3 + 4 = 25 keys, so an added, dropped or reordered
    // text fails here.
    EXPECT_EQ(lookup.asked, expected);
    EXPECT_EQ(dlg->windowTitle(), "Input Gerber");
    EXPECT_EQ(dlg->text(D::id_incremental), "Incremental");
    EXPECT_TRUE(dlg->item(D::id_lp_new_layer)->isHidden());
    EXPECT_EQ(controls(), "AML 3 3 ");  // no file type chosen yet
    EXPECT_EQ(dlg->list().headerItem()->text(4), " ");
    EXPECT_EQ(dlg->list().columnWidth(0), 1);
}

TEST_F(GerberInput, AddedFilesShowWhatTheDetectorsFound) {
    add({gtl, drill_txt, drill_drl});
    // T marks a recognised file and F an unknown one. The third file shows AML33, the same values
    // as the untouched controls, while the other two differ from them.
    EXPECT_EQ(rows(), (std::vector<std::string>{"T GBR274X AIL24", "T DRILL AIT24", "T DRILL AML33"}));
    // The first files added to an empty list make row 0 current and load its format into the
    // controls.
    EXPECT_EQ(current_list_row(), 0);
    EXPECT_EQ(dlg->edit().current_row(), 0);
    EXPECT_EQ(controls(), "AIL 2 4 Gerber 274X");
    EXPECT_EQ(dlg->list().topLevelItem(1)->text(3).toStdString(), drill_txt.string());

    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].parent, dlg.get());
    EXPECT_EQ(files.asked[0].caption, "Open Gerber File");
    EXPECT_EQ(files.asked[0].folder, "/start");
    EXPECT_TRUE(files.asked[0].filter.startsWith("ALL Files(*.*) (*)\n"));
    // The three files come from three folders; the first file's folder is the one remembered.
    EXPECT_EQ(folders.GetLastReadPath(), gbk(gtl.parent_path()));

    // The row the user chose stays current; the new file starts where the
    // last one was.
    click_row(2);
    EXPECT_EQ(controls(), "AML 3 3 Drill");
    add({text_file});
    // The list shows six dashes for an unknown file, while the entry's own FormatText gives five.
    EXPECT_EQ(rows().back(), "F UnKnow ------");
    EXPECT_EQ(current_list_row(), 2);
    EXPECT_EQ(files.asked[1].folder.toStdString(), gtl.parent_path().string());

    // A cancelled choice adds nothing.
    files.cancel();
    dova::test::click(*dlg, D::id_add_file);
    EXPECT_EQ(rows().size(), 4u);
}

TEST_F(GerberInput, MissingDetectorsLeaveTheDefaults) {
    // With this entry null the other detector alone decides; with both null a file is still
    // listed, as unknown.
    detectors._ZA2 = nullptr;
    detectors._ZA = incremental_drill;
    add({drill_txt});
    detectors._ZA = nullptr;
    add({gtl});
    EXPECT_EQ(rows(), (std::vector<std::string>{"T DRILL IMT23", "F UnKnow ------"}));
}

TEST_F(GerberInput, ApplyStoresTheControlsAndApplyAllCopiesThem) {
    // Without a row both only rebuild the (empty) list.
    dova::test::click(*dlg, D::id_apply);
    // No row is current, so neither button has an entry to change.
    dova::test::click(*dlg, D::id_apply_all);
    EXPECT_TRUE(rows().empty());

    add({gtl, drill_txt, text_file});
    click_row(1);
    dova::test::click(*dlg, D::id_incremental);
    dova::test::click(*dlg, D::id_metric);
    dova::test::click(*dlg, D::id_no_zeros);
    choose(D::id_int_digits, "5");
    choose(D::id_dec_digits, "7");
    choose(D::id_kind, "Gerber 274D");
    dova::test::click(*dlg, D::id_apply);
    // Only row 1 changed: Apply writes the controls to the current entry and no other.
    EXPECT_EQ(rows(), (std::vector<std::string>{"T GBR274X AIL24", "T GBR274D IMN57", "F UnKnow ------"}));
    EXPECT_EQ(current_list_row(), 1);

    choose(D::id_kind, "Other");
    dova::test::click(*dlg, D::id_apply_all);
    EXPECT_EQ(rows(), std::vector<std::string>(3, "F UnKnow ------"));
    for (const ImportFileEntry& e : dlg->edit().entries()) EXPECT_EQ(e.FormatText(), "-----");
    // The dashes hide the format, but the digits were copied too: this entry had 2 and now has row
    // 1's 5.
    EXPECT_EQ(dlg->edit().entries()[0].intDigits, 5);
}

TEST_F(GerberInput, ArrowReleaseInTheListShowsTheNewRow) {
    add({gtl, drill_drl});
    ui::report_list& l = dlg->list();
    // Press and release are sent apart to see which one updates the controls; keyClick further
    // down sends both at once.
    QTest::keyPress(&l, Qt::Key_Down);
    EXPECT_EQ(controls(), "AIL 2 4 Gerber 274X");  // the press alone moves only the list
    QTest::keyRelease(&l, Qt::Key_Down);
    EXPECT_EQ(current_list_row(), 1);
    EXPECT_EQ(controls(), "AML 3 3 Drill");
    QTest::keyClick(&l, Qt::Key_Up);
    EXPECT_EQ(controls(), "AIL 2 4 Gerber 274X");
    EXPECT_EQ(dlg->edit().current_row(), 0);
}

TEST_F(GerberInput, DigitCountsBeyondTheItemsAreShownAndKept) {
    detectors._ZA = seven_integer_digits;
    add({gtl});
    EXPECT_EQ(rows(), (std::vector<std::string>{"T GBR274X AIT75"}));
    EXPECT_EQ(controls(), "AIT 7 5 Gerber 274X");
    // Apply takes its values from the controls, so 7 survives only because the drop-down could
    // show it.
    dova::test::click(*dlg, D::id_apply);
    EXPECT_EQ(dlg->edit().entries()[0].intDigits, 7);
    EXPECT_EQ(rows(), (std::vector<std::string>{"T GBR274X AIT75"}));
    // Six items of its own and the added 7; showing the row again after Apply finds that item
    // instead of adding another.
    EXPECT_EQ(combo(D::id_int_digits).count(), 7);  // added once, not at every show
}

TEST_F(GerberInput, ImportHandsTheReadersTheFormatAndLayerTypeOfEachFile) {
    add({gtl, drill_txt, text_file});
    // Sets the LN field, the last but one of the Gerber record, to 1; the LPD/LPC field after it
    // stays 0.
    dova::test::click(*dlg, D::id_ln_new_layer);
    dova::test::click(*dlg, D::id_import);

    // Three files listed, two read: the fourth argument is 1 for Gerber and 10 for drill.
    EXPECT_EQ(calls_named("_readGerbData("),
              (std::vector<std::string>{"_readGerbData(ptr,ptr,ptr,1,ptr)", "_readGerbData(ptr,ptr,ptr,10,ptr)"}));
    ASSERT_EQ(reads.size(), 2u);
    // Gerber: reserved, absolute, inch, leading, 2, 4, -, kind, colour, draw, LN, LPD/LPC.
    const std::vector<int32_t> gerber{0, 0, 1, 1, 1, 2, 4, 0, 11, 0x80FF00, 1, 1, 0};
    // The three ones after the leading zeros are absolute, inch and leading; trailing is 2, as in
    // the drill record. The layer kind is 11 for the .gtl file and 50 for drill.
    EXPECT_EQ(reads[0].record, gerber);
    EXPECT_EQ(reads[0].path, gtl.u16string());
    // Drill: absolute, inch, trailing, 2, 4, -, drill kind, the "DRL" row's colour and draw flag.
    const std::vector<int32_t> drill{1, 1, 2, 2, 4, 0, 50, 0xFF80FF, 1};
    EXPECT_EQ(reads[1].record, drill);
    for (const read_call& r : reads) {
        EXPECT_EQ(r.progress_title, "Read Gerber Files");
        EXPECT_TRUE(r.progress_shown);
    }
    // The unknown file is not read but still refreshed after.
    EXPECT_EQ(refreshes, 3);
    // The window is hidden after the import, not destroyed, and its position is back at 0.
    ASSERT_NE(process_progress().window(), nullptr);
    EXPECT_FALSE(process_progress().window()->isVisible());
    EXPECT_TRUE(process_progress().window()->cell().cell_text().endsWith("Current Item"));
    EXPECT_EQ(process_progress().position(), 0);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(calls_named("_readGerbData_error_ret"), (std::vector<std::string>{"_readGerbData_error_ret(ptr)"}));
}

TEST_F(GerberInput, RefusedReadsAndErrorLayersAreReportedAndTheImportGoesOn) {
    add({gtl, drill_txt, gbl});
    // A result of 0 is a refusal. Each one gets a box with the file's path and no parent, and no
    // query about error layers follows it.
    fake.script<X::_readGerbData>(0);
    dova::test::click(*dlg, D::id_import);
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(reads.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes.shown[i].parent, nullptr);
        EXPECT_EQ(boxes.shown[i].caption, "error");
    }
    EXPECT_EQ(boxes.shown[1].text.toStdString(), drill_txt.string());
    EXPECT_TRUE(calls_named("_readGerbData_error_ret").empty());

    boxes.shown.clear();
    // Reads succeed again but an error layer is announced, so the other kind of box appears, this
    // time with the main window as its parent.
    fake.script<X::_readGerbData>(1);
    fake.script<X::_readGerbData_error_ret>(1);
    dova::test::click(*dlg, D::id_import);
    // Only the Gerber reads look for an error layer.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "Lines used dcode is not a regular shape.\nNotice at error layer!");
    EXPECT_EQ(boxes.shown[0].caption, "error");
    EXPECT_EQ(boxes.shown[0].parent, ui::main_window());
    const std::u16string key = u"main_gbr_err_info/line_code";
    // The message is looked up again for each of the two boxes.
    EXPECT_EQ(std::count(lookup.asked.begin(), lookup.asked.end(), key), 2);
}

TEST_F(GerberInput, SecondImportRemovesOnlyTheLayersOfTheFirst) {
    add({gtl, gbl});
    dova::test::click(*dlg, D::id_import);
    EXPECT_EQ(layer_names(), (std::vector<std::string>{"PADS", "ReadyPads", "mixtape", "mixtape"}));
    // Added behind the two imported layers, at index 4, so removing those must shift it without
    // deleting it.
    fake.work(work).layers.emplace_back("Drawn", 0);  // another command's layer

    fake.clear_log();
    dova::test::click(*dlg, D::id_import);
    // Highest index first: removing 2 before 3 would move the other imported layer down and leave
    // 3 pointing at "Drawn".
    EXPECT_EQ(calls_named("_removeLayer"), (std::vector<std::string>{"_removeLayer(ptr,3)", "_removeLayer(ptr,2)"}));
    EXPECT_EQ(layer_names(), (std::vector<std::string>{"PADS", "ReadyPads", "Drawn", "mixtape", "mixtape"}));
    EXPECT_EQ(refreshes, 2 + 1 + 2);  // after each read, and after the removal

    // A layer of the last import that moved keeps its place; the other goes.
    std::swap(fake.work(work).layers[2], fake.work(work).layers[3]);
    // The last import left its layers at 3 and 4, and the swap has put "Drawn" at 3. Kind "Other"
    // makes the next import read nothing, so what follows shows the removal alone.
    choose(D::id_kind, "Other");
    dova::test::click(*dlg, D::id_apply_all);
    fake.clear_log();
    dova::test::click(*dlg, D::id_import);
    EXPECT_TRUE(calls_named("_readGerbData(").empty());
    // Index 4 still holds an imported layer and is removed; 3 now holds another command's layer
    // and is kept.
    EXPECT_EQ(calls_named("_removeLayer"), (std::vector<std::string>{"_removeLayer(ptr,4)"}));
    EXPECT_EQ(layer_names(), (std::vector<std::string>{"PADS", "ReadyPads", "mixtape", "Drawn"}));
    EXPECT_TRUE(boxes.shown.empty());

    // Nothing of the dialog's is left to remove.
    fake.clear_log();
    dova::test::click(*dlg, D::id_import);
    // The import that read nothing also left nothing remembered, so the "mixtape" still at index 2
    // no longer counts as the dialog's.
    EXPECT_TRUE(calls_named("_removeLayer").empty());
}

TEST_F(GerberInput, ReadsOfAnEmptyBoardNeverRemoveThePadLayers) {
    // The board starts with no layer at all, so the first read makes three at once, of which only
    // index 2 comes from the file.
    fake.work(work).layers.clear();
    // A lambda without captures converts to the table's function pointer; it therefore reaches the
    // fake through instance().
    core._readGerbData = [](void* w, const void*, boardcore_progress_fn, int32_t, void*) noexcept -> int32_t {
        // boardcore puts the pad layers in front of a board's first layer.
        fake_boardcore::instance().work(w).layers = {{"PADS", 580}, {"ReadyPads", 581}, {"top", 11}};
        return 1;
    };
    add({gtl});
    dova::test::click(*dlg, D::id_import);
    dova::test::click(*dlg, D::id_import);
    // Taking every layer that appeared during the first import as its own would have removed 0 and
    // 1 as well.
    EXPECT_EQ(calls_named("_removeLayer"), (std::vector<std::string>{"_removeLayer(ptr,2)"}));
}

TEST_F(GerberInput, CommandReplacesTheDialogUnlessTheEditCentreIsOpen) {
    QWidget main_window;
    const auto links = [this] {
        D::links l;
        l.core = &core;
        l.outside = &detectors;
        l.types = &types;
        l.folders = &folders;
        return l;
    };
    // QPointer turns null when its object is deleted, which is how the test sees that a replaced
    // dialog is gone. The dialog is a child of main_window, so the last one is deleted along with
    // it.
    QPointer<D> first = ShowGerberInputDialog(&main_window, links(), false);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->parentWidget(), &main_window);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centred on the screen, not on main_window, within two pixels.
    EXPECT_LE(std::abs(first->frameGeometry().center().x() - screen.center().x()), 2);
    EXPECT_LE(std::abs(first->frameGeometry().center().y() - screen.center().y()), 2);

    QPointer<D> second = ShowGerberInputDialog(&main_window, links(), false);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(GerberInputDialog(), second.data());
    // The last argument says the edit centre is open: the command then returns null and leaves the
    // existing dialog as it is.
    EXPECT_EQ(ShowGerberInputDialog(&main_window, links(), true), nullptr);
    EXPECT_EQ(GerberInputDialog(), second.data());

    // Esc hides it; it stays until the next command.
    QTest::keyClick(second.data(), Qt::Key_Escape);
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(GerberInputDialog(), second.data());
}

TEST_F(GerberInput, TheCommandOpensItOverTheMainWindow) {
    main_settings settings;
    CdovaDlg window({&core, 230});
    dova::tools::tool_manager tools(core, settings);
    command_dispatcher commands(tools, root.path() / "clip.bn");
    AddGerberInputCommand(commands, window, tools, dova::test::program_readers(), types, lookup.fn());
    ASSERT_TRUE(commands.has_handler(import_gerber_drill_command));
    commands.DoCommand(import_gerber_drill_command);
    QPointer<D> shown = GerberInputDialog();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown->parentWidget(), &window);
    EXPECT_TRUE(shown->isVisible());

    // The flag is read when the command runs, so setting it after registration is enough.
    tools.edit_centre_open = true;
    commands.DoCommand(import_gerber_drill_command);
    EXPECT_EQ(GerberInputDialog(), shown.data());
    // Deletes the dialog and clears the folder memory's pointer to core. It has to run while
    // window, tools and core are alive, since the process-wide dialog and folder memory would
    // otherwise keep links to this test's objects.
    RemoveGerberInputCommand();
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(process_folder_memory().links().core, nullptr);
}

}  // namespace
