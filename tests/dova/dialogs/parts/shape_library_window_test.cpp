// The shape library, its merge and the named lists as windows over the
// recording boardcore and a temporary library folder: library files made,
// filtered, refused, renamed and deleted; templates listed, filtered,
// sorted, deleted, stored and matched; libraries merged; named objects
// deleted, renamed and cleared.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/pads/shape_libraries.h"
#include "dialogs/parts/library_merge.h"
#include "dialogs/parts/named_list.h"
#include "dialogs/parts/shape_library_dialog.h"
#include "fs/fs.h"
#include "scripted_library.h"
#include "services/edited_library.h"
#include "services/ini_store.h"
#include "test_support.h"
#include "ui/check_list.h"
#include "ui/report_list.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;

namespace {

using dova::test::scripted_library;
using D = CDialog_LibShape_table;

// Returns the third text of a lookup, so the windows show the wording the checks below spell out,
// whatever the language setting.
std::u16string english(std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); }

// Takes the rows from top to bottom, so a comparison with it checks the order as well as the
// names.
std::vector<std::string> list_texts(const QListWidget& l) {
    std::vector<std::string> out;
    for (int r = 0; r < l.count(); ++r) out.push_back(l.item(r)->text().toStdString());
    return out;
}

// A directory iterator gives no fixed order, hence the sort before two listings are compared.
std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Keys as the user types them: press and release on the focused widget.
void key_on(QWidget& w, Qt::Key k) {
    w.setFocus();
    QTest::keyClick(&w, k);
}

// The windows under test keep pointers to the members here and lambdas that capture this. Members
// are destroyed in reverse order, so the window comes last and goes first, while all it points to
// is still alive. A new member that the window uses belongs above it.
class ShapeLibraryWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The two recorders are singletons that outlive a test, so calls and scripts left by the
        // test before must be cleared here.
        dova::test::fake_boardcore::instance().reset();
        scripted_library::instance().reset();
        scripted_library::install(core);
        // The sort key lives outside the window and the fixture. Without this, a heading clicked
        // in one test would order the rows of the next.
        ShapeTableSortKey() = -2;
        fs::create_directories(libs_folder);
        // The settings file lies in the temporary folder, so a filter stored by one test cannot
        // turn up in another.
        settings.Load(folder.path() / "env_dova.ini");
        // The order matters to the layer box: rows 0 and 1 are PADS and ReadyPads, rows 2 and 3
        // the layers that a find accepts as auxiliary.
        for (const char* n : {"PADS", "ReadyPads", "top", "silk"})
            dova::test::fake_boardcore::instance().work(&work).layers.emplace_back(n, 0);
    }
    // Kept out of SetUp because the window lists the folder as it opens, so each test first makes
    // its library files and scripts its templates. A failed ASSERT here leaves only this function,
    // not the test that called it.
    void open() {
        shape_library_links l;
        l.core = &core;
        l.work = [this] { return static_cast<void*>(&work); };
        l.libraries = &libraries;
        l.settings = &settings;
        // A thousand shown units make one stored unit: a precision typed as 2 reaches boardcore as
        // 0.002.
        l.unit_factor = [] { return 1000.0; };
        l.preview_index = &preview;
        l.display = &display;
        l.load_part_display_settings = [this] { ++display_loads; };
        l.redraw_board = [this] { ++redraws; };
        l.refill_layer_list = [this] { ++layer_refills; };
        // Plays the name prompt: each question takes the next queued name, and an empty queue
        // answers false, like a cancelled prompt.
        l.ask_library_name = [this](std::u16string, std::u16string& name) {
            if (typed.empty()) return false;
            name = typed.front();
            typed.pop_front();
            return true;
        };
        l.lookup = english;
        d = std::make_unique<D>(std::move(l));
        d->show();
        d->activateWindow();
        // Keyboard focus needs an active window, and the key tests depend on it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    }
    // Writes one byte, so a file made here has size 1 and can be told from a new library, which
    // has size 0.
    void touch(const char* name) { std::ofstream(libs_folder / name) << "x"; }
    std::vector<std::string>& sent() { return scripted_library::instance().sent; }
    QString cell(int row, int column) { return d->templates().topLevelItem(row)->text(column); }
    std::vector<std::string> column(int c) {
        std::vector<std::string> out;
        for (int r = 0; r < d->templates().topLevelItemCount(); ++r) out.push_back(cell(r, c).toStdString());
        return out;
    }
    // Emits the header's signal directly, so the test does not depend on where the heading is
    // drawn.
    void click_heading(int c) { emit d->templates().header()->sectionClicked(c); }
    void select_row(int r) {
        // Cleared first so that exactly one row is selected even if the list allows several.
        d->templates().clearSelection();
        d->templates().topLevelItem(r)->setSelected(true);
    }
    // QLineEdit::setText emits textChanged but not textEdited, so the filters react here only
    // through the former.
    void set_filter(int id, const QString& t) { qobject_cast<QLineEdit*>(d->item(id))->setText(t); }

    dova::platform::temp_folder folder = dova::test::make_test_folder();
    fs::path libs_folder = folder.path() / "userfiles";
    ShapeLibraryList libraries{libs_folder};
    BoardcoreExportTable core;
    int work = 0;
    CIni settings;
    // Neither a template index nor the -1 written for no row, so a preview that was never set
    // stands out.
    int32_t preview = -7;
    part_display_settings display;
    int display_loads = 0, redraws = 0, layer_refills = 0;
    std::deque<std::u16string> typed;
    dova::test::scripted_box box;
    // Puts the scripted box in place of real message boxes for the fixture's lifetime. It must
    // follow the box it refers to and precede the window, which may still ask something while it
    // closes.
    ui::scoped_message_box use_box{box};
    std::unique_ptr<D> d;
};

TEST_F(ShapeLibraryWindow, NewLibraryIsAnEmptyFileAndFiltersOrderByStart) {
    open();
    EXPECT_EQ(list_texts(d->libraries()), std::vector<std::string>{"defaultlib"}) << "an empty folder gets one";
    // The prompt is answered with the bare name; the window adds the folder and the .gsp
    // extension.
    typed = {u"newLib"};
    dova::test::click(*d, D::id_new_library);
    ASSERT_TRUE(fs::is_regular_file(libs_folder / "newLib.gsp"));
    EXPECT_EQ(fs::file_size(libs_folder / "newLib.gsp"), 0u);
    EXPECT_EQ(d->current_library(), u"newLib");
    EXPECT_EQ(list_texts(d->libraries()), (std::vector<std::string>{"defaultlib", "newLib"}));
}

TEST_F(ShapeLibraryWindow, FilterListsNamesThatBeginWithItFirst) {
    for (const char* n : {"ab-lib.gsp", "lib1.gsp", "xlib.gsp"}) touch(n);
    open();
    set_filter(D::id_library_filter, "LIB");
    // The match ignores case. Only lib1 begins with the filter, so it comes first; ab-lib and xlib
    // merely contain it and follow in name order.
    EXPECT_EQ(list_texts(d->libraries()), (std::vector<std::string>{"lib1", "ab-lib", "xlib"}));

    // A filter that matches nothing empties the libraries and keeps the
    // templates of the library loaded before.
    scripted_library::instance().templates = {{"R1", 2, 1}};
    // The template was scripted after the window opened, so the one row appears only if changing
    // the filter loads the library again.
    set_filter(D::id_library_filter, "lib1");
    ASSERT_EQ(d->templates().topLevelItemCount(), 1);
    set_filter(D::id_library_filter, "nothing");
    EXPECT_EQ(d->libraries().count(), 0);
    EXPECT_EQ(d->templates().topLevelItemCount(), 1);
    EXPECT_EQ(cell(0, D::col_name), "R1");
}

TEST_F(ShapeLibraryWindow, RefusedNamesMakeNoFile) {
    open();
    const std::vector<std::string> before = files_in(libs_folder);
    // A way out of the folder, a separator, a leading dot and an overlong name: each must be
    // refused before a file is made.
    for (const std::u16string& name : {std::u16string(u"../x"), std::u16string(u"a/b"), std::u16string(u".x"),
                                       std::u16string(65, u'n')}) {
        SCOPED_TRACE(QString::fromStdU16String(name).toStdString());
        typed = {name};
        // The answer has to be queued before the click, because the refusal is shown and answered
        // while the click is being handled.
        box.expect(ui::id_ok);
        dova::test::click(*d, D::id_new_library);
        EXPECT_EQ(files_in(libs_folder), before);
        // The name ../x would land one level above the library folder, where the listing just
        // compared does not look.
        EXPECT_FALSE(fs::exists(folder.path() / "x.gsp"));
    }
    EXPECT_EQ(box.texts.size(), 4u) << "each refusal is told";
}

TEST_F(ShapeLibraryWindow, RenameOntoAnExistingLibraryKeepsBoth) {
    touch("a.gsp");
    touch("b.gsp");
    open();
    ASSERT_EQ(list_texts(d->libraries()), (std::vector<std::string>{"a", "b"}));
    // Return on the list opens the rename editor over the current row, here a.
    key_on(d->libraries(), Qt::Key_Return);
    auto* editor = qobject_cast<QLineEdit*>(d->item(D::id_library_rename));
    ASSERT_TRUE(editor->isVisible());
    editor->setText("b");
    key_on(*editor, Qt::Key_Return);
    // The editor closes even though the name is taken. The refusal shows in the unchanged rows and
    // files.
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(list_texts(d->libraries()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(files_in(libs_folder), (std::vector<std::string>{"a.gsp", "b.gsp"}));
    EXPECT_TRUE(d->isVisible()) << "Enter closes nothing";

    // A free name renames the file and the row, and a new library of that
    // name finds the file instead of making it anew.
    key_on(d->libraries(), Qt::Key_Return);
    editor->setText("c");
    key_on(*editor, Qt::Key_Return);
    // The renamed row keeps its place, so c stands above b; the window does not sort again. The
    // file listing below is sorted by the helper and so has them the other way round.
    EXPECT_EQ(list_texts(d->libraries()), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(files_in(libs_folder), (std::vector<std::string>{"b.gsp", "c.gsp"}));
    typed = {u"c"};
    dova::test::click(*d, D::id_new_library);
    // The file still holds the byte written by touch. Had the button made the library anew, the
    // size would be 0.
    EXPECT_EQ(fs::file_size(libs_folder / "c.gsp"), 1u) << "the renamed library keeps its content";
}

TEST_F(ShapeLibraryWindow, DeletingTheOnlyLibraryLeavesDefaultlib) {
    touch("only.gsp");
    open();
    // The first question is answered No and the second Yes, so the same button is seen both to
    // keep and to delete.
    box.expect(ui::id_no);
    dova::test::click(*d, D::id_delete_library);
    EXPECT_TRUE(fs::exists(libs_folder / "only.gsp")) << "No keeps the file";
    box.expect(ui::id_yes);
    dova::test::click(*d, D::id_delete_library);
    EXPECT_FALSE(fs::exists(libs_folder / "only.gsp"));
    // Once the last file is gone the folder is empty, and the window makes defaultlib just as it
    // does when it opens on an empty folder.
    EXPECT_EQ(list_texts(d->libraries()), std::vector<std::string>{"defaultlib"});
    EXPECT_EQ(d->current_library(), u"defaultlib");
    ASSERT_EQ(box.texts.size(), 2u);
    // The question names the library, so the user sees which file is about to go.
    EXPECT_TRUE(box.texts[0].contains("only"));
}

TEST_F(ShapeLibraryWindow, KeysNeverCloseOkStoresTheFilterTheCloseBoxDoesNot) {
    touch("lib1.gsp");
    open();
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Escape}) {
        // The keys go to the dialog itself, where a plain QDialog would take Escape as reject and
        // close.
        QTest::keyClick(d.get(), k);
        EXPECT_TRUE(d->isVisible());
    }
    set_filter(D::id_library_filter, "li");
    d->close();
    EXPECT_FALSE(d->isVisible());
    // The dash is the default passed in, so getting it back means that the key was never written.
    EXPECT_EQ(settings.GetString("CDialog_LibShape_table", "tmpkeyname", "-"), "-");
    EXPECT_EQ(display_loads, 1) << "the user's part display comes back";
    d->show();
    set_filter(D::id_library_filter, "lib");
    // Item 1 is the OK button. Unlike the close box, it writes the filter to the settings before
    // the window goes.
    dova::test::click(*d, 1);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(settings.GetString("CDialog_LibShape_table", "tmpkeyname", "-"), "lib");
    // Shown again, the window takes the stored filter.
    set_filter(D::id_library_filter, "");
    d->show();
    EXPECT_EQ(d->text(D::id_library_filter), "lib");
}

// Only the digits after the last letter count, and leading zeros stay with the front part. C09
// splits into C0 and 9 and gives C010; U0 has nothing left after its zero, so a 1 is appended. 123
// has no letter and X1A no digits after its last one, so both also just gain a 1.
TEST(NextTemplateName, NumberAfterTheLastLetterCountsUp) {
    const struct {
        const char* in;
        const char* out;
    } rows[] = {{"R12", "R13"}, {"R19", "R20"}, {"C09", "C010"}, {"U0", "U01"}, {"ABC", "ABC1"},
                {"X1A", "X1A1"}, {"123", "1231"}, {"R99999999999", "R100000000000"}};
    for (const auto& r : rows) EXPECT_EQ(NextTemplateName(r.in), r.out) << r.in;
}

// Opens the window on a single library with four templates. Each entry gives name, pads and ready
// pads, and its position is the index boardcore knows it by, so {"CAP2", 6, 2} is index 3, shown
// as ID 4 with counts 6-2.
class TemplateList : public ShapeLibraryWindow {
protected:
    void SetUp() override {
        ShapeLibraryWindow::SetUp();
        touch("parts.gsp");
        // Indexes 0 to 3; pads counts give the first order.
        scripted_library::instance().templates = {{"R1", 2, 1}, {"CAP1", 4, 1}, {"R2", 2, 3}, {"CAP2", 6, 2}};
        // Opened last, because the window reads the templates while it loads the library.
        open();
    }
};

TEST_F(TemplateList, FilteredRowsKeepTheirIndexes) {
    // CAP2 has 6 pads and CAP1 has 4. R2 and R1 tie at 2, so their ready pads decide: 3 against 1
    // puts R2 first. The IDs are the indexes plus one.
    EXPECT_EQ(column(D::col_id), (std::vector<std::string>{"4", "2", "3", "1"})) << "most pads, then most ready pads";
    EXPECT_EQ(column(D::col_counts), (std::vector<std::string>{"6-2", "4-1", "2-3", "2-1"}));
    // The preview takes the template's index, not its row or ID: row 0 holds CAP2, which is index
    // 3.
    EXPECT_EQ(preview, 3) << "row 0 previewed";
    set_filter(D::id_template_filter, "none");
    EXPECT_EQ(d->templates().topLevelItemCount(), 0);
    EXPECT_EQ(preview, -1) << "no row, no picture";
    set_filter(D::id_template_filter, "cap");
    // The filter ignores case and keeps the order of the full list. The IDs are unchanged, so a
    // filtered row still leads to the right template.
    EXPECT_EQ(column(D::col_id), (std::vector<std::string>{"4", "2"}));

    select_row(1);
    EXPECT_EQ(preview, 1);
    box.expect(ui::id_no);
    dova::test::click(*d, D::id_delete_template);
    EXPECT_TRUE(sent().empty()) << "No deletes nothing";
    box.expect(ui::id_yes);
    dova::test::click(*d, D::id_delete_template);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_TRUE(sent()[0].starts_with("edit 1 op 0 ")) << sent()[0];
    // Op 0 is sent with the template's index, the library path in GBK bytes and an empty name,
    // which is why the line ends in a space. The rename uses the same call with op 10 and a name.
    EXPECT_EQ(sent()[0], "edit 1 op 0 " + dova::platform::gbk_from_path(libs_folder / "parts.gsp") + " ");
    EXPECT_TRUE(box.texts.back().contains("CAP1")) << "asked by name";
}

TEST_F(TemplateList, SortKeepsTheSelectedTemplate) {
    select_row(2);  // R2, index 2
    ASSERT_EQ(preview, 2);
    const int pn = D::col_name;
    // The first click on the name sorts upwards and the second downwards. R2 goes from row 2 to
    // row 3 and then to row 0, and the selection has to follow it.
    click_heading(pn);
    EXPECT_EQ(column(pn), (std::vector<std::string>{"CAP1", "CAP2", "R1", "R2"}));
    EXPECT_EQ(d->templates().topLevelItem(3)->isSelected(), true) << "R2 stays selected";
    // The preview holds the index, so moving the row must leave it at 2.
    EXPECT_EQ(preview, 2);
    click_heading(pn);
    EXPECT_EQ(column(pn), (std::vector<std::string>{"R2", "R1", "CAP2", "CAP1"}));
    EXPECT_TRUE(d->templates().topLevelItem(0)->isSelected());
    EXPECT_EQ(preview, 2);
}

TEST_F(TemplateList, StoringTheSelectionBuildsPartsThatTheCloseBreaks) {
    scripted_library& s = scripted_library::instance();
    // A part of the board's own, imported: it keeps its name and turn.
    s.parts.resize(1);
    s.parts[0].group = 7;

    box.expect(ui::id_ok);
    dova::test::click(*d, D::id_add_selection);
    ASSERT_EQ(box.texts.size(), 1u);
    // The name is checked before anything else, so boardcore is not called at all, as the count of
    // zero shows.
    EXPECT_EQ(box.texts[0], "give a name pls");
    EXPECT_EQ(dova::test::fake_boardcore::instance().count_calls("_select_Named_Part(ptr, 11"), 0);

    d->set_text(D::id_new_name, "R12");
    // Results 1 and 2 mean that nothing was stored because a layer's selection was lacking; each
    // has its own message.
    for (const auto& [result, message] : {std::pair{1, "select objs in ReadyPads layer"}, {2, "select objs in PADS layer"}}) {
        s.store_result = result;
        box.expect(ui::id_ok);
        dova::test::click(*d, D::id_add_selection);
        EXPECT_EQ(box.texts.back(), message);
    }
    s.store_result = 3;
    // The two refused attempts reached boardcore and were logged, so the log is emptied before the
    // accepted one.
    sent().clear();
    d->set_text(D::id_precision, "2");  // [mil]
    dova::test::click(*d, D::id_add_selection);
    // The order is part of the check: store the template, set up the new part, set its tolerance,
    // then to_cad. The precision 2 divided by the unit factor 1000 gives 0.002.
    EXPECT_EQ(sent(), (std::vector<std::string>{"store R12", "display 60001 1 0 1 0 0 0",
                                                "tolerance op 102 part -1 0.002", "to_cad 5001"}));
    // The name field moves on as NextTemplateName counts, ready for the next template.
    EXPECT_EQ(d->text(D::id_new_name), "R13");
    EXPECT_EQ(column(D::col_name), (std::vector<std::string>{"CAP2", "CAP1", "R2", "R12", "R1"})) << "the list refilled";
    // Three presses were refused and one stored; only that one redraws the board.
    EXPECT_EQ(redraws, 1);

    sent().clear();
    d->close();
    // Part 0 was on the board before the window stored anything, so the close names part 1 alone.
    EXPECT_EQ(sent(), std::vector<std::string>{"to_cad 5009 1"}) << "only the part built here";
    EXPECT_EQ(display_loads, 1);
}

class Matching : public TemplateList {};

// Rows run in list order, indexes 3, 1, 2, 0, and the pads left are asked for before each. After
// the count at the start, three rows find 9 pads and run; the fourth finds 0 and ends the run.
// Calls 601 and 602 enclose the matches, and 6001 follows them.
TEST_F(Matching, FindAllMatchesInListOrderUntilThePadsAreGone) {
    scripted_library& s = scripted_library::instance();
    s.pads_left = {9, 9, 9, 9, 0};  // the first call counts the selection at the start
    s.match_results = {3, 0, 2};
    dova::test::click(*d, D::id_find_all);
    EXPECT_EQ(sent(), (std::vector<std::string>{"code 601", "match 3 mode 0 layer -1", "match 1 mode 0 layer -1",
                                                "match 2 mode 0 layer -1", "code 602", "code 6001"}));
    // Two templates matched, with 3 + 2 = 5 components. The row that found nothing has an empty
    // cell, not a 0.
    EXPECT_EQ(d->windowTitle(), "Matching 2   All 5 components");
    EXPECT_EQ(column(D::col_found), (std::vector<std::string>{"3", "", "2", ""}));
    EXPECT_EQ(preview, 0) << "the row where the run stopped is previewed";
    EXPECT_EQ(layer_refills, 1);

    // Found counts add up over presses; the caption counts one run.
    s.restart_layer_counts();
    s.pads_left = {9};
    s.match_results = {1, 0, 0, 0};
    dova::test::click(*d, D::id_find_all_2);
    // The first run left 3 in this row and this one adds 1, while the caption starts again from
    // zero.
    EXPECT_EQ(column(D::col_found)[0], "4");
    EXPECT_EQ(d->windowTitle(), "Matching 1   All 1 components");
    // A full run ends with four matches, 602 and 6001, six entries in all, so the sixth from the
    // end is the match of the first row.
    EXPECT_TRUE(sent()[sent().size() - 6].starts_with("match")) << "mode 1 runs every row";
    EXPECT_NE(std::find(sent().begin(), sent().end(), "match 3 mode 1 layer -1"), sent().end());
}

// Here the pads never run out; the selection does. It is 4 at the start and 4 before the first
// row, then 0 before the second, so one match is sent and the second scripted result stays unused.
TEST_F(Matching, StopsWhenThePadsSelectedAtTheStartAreUsedUp) {
    scripted_library& s = scripted_library::instance();
    s.pads_left = {9};
    s.selected_left = {4, 4, 0};
    s.match_results = {2, 2};
    dova::test::click(*d, D::id_find_all);
    EXPECT_EQ(sent(), (std::vector<std::string>{"code 601", "match 3 mode 0 layer -1", "code 602", "code 6001"}));
}

TEST_F(Matching, CurrentTemplateAndTheAuxiliaryLayerChoice) {
    scripted_library& s = scripted_library::instance();
    auto* layers = qobject_cast<QComboBox*>(d->item(D::id_layer_box));
    ASSERT_EQ(layers->count(), 5) << "four layers and NULL";
    EXPECT_EQ(layers->itemText(4), "NULL");
    // Each choice, then one find of the current template: the layer passed.
    const struct {
        int choice;
        int layer;
    } rows[] = {{-1, -1}, {0, -1}, {1, -1}, {4, -1}, {2, 2}, {3, 3}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.choice);
        layers->setCurrentIndex(r.choice);
        sent().clear();
        s.match_results = {1};
        dova::test::click(*d, D::id_find_current);
        // Finding one template sends its match and 6001, without the 601 and 602 that enclose a
        // full run.
        EXPECT_EQ(sent(), (std::vector<std::string>{"match 3 mode 0 layer " + std::to_string(r.layer), "code 6001"}));
    }
    // Six finds were made, yet the caption counts only the last press.
    EXPECT_EQ(d->windowTitle(), "Matching 1   All 1 components");
}

// Runs the merge window over three libraries without opening the library window. The window
// pointer sits in this derived class, so it is destroyed before the core and the library list it
// refers to.
class MergeWindow : public ShapeLibraryWindow {
protected:
    void SetUp() override {
        ShapeLibraryWindow::SetUp();
        for (const char* n : {"A.gsp", "B.gsp", "C.gsp"}) touch(n);
        m = std::make_unique<CDialog_LibShape_table_comp>(
            library_merge_links{&core, [this] { return static_cast<void*>(&work); }, &libraries, english});
        m->show();
    }
    void tick(int row) { m->list().set_checked(row, true); }
    std::string path_of(const char* name) { return dova::platform::gbk_from_path(libs_folder / name); }
    std::unique_ptr<CDialog_LibShape_table_comp> m;
};

// The checks come in a fixed order, each step here passing one more: at least two ticks, a target
// name, then consent to overwrite.
TEST_F(MergeWindow, ChecksBeforeMerging) {
    tick(0);
    box.expect(ui::id_ok);
    dova::test::click(*m, 1);
    EXPECT_EQ(box.texts.back(), "Multiple selected ?");
    tick(1);
    box.expect(ui::id_ok);
    dova::test::click(*m, 1);
    EXPECT_EQ(box.texts.back(), "New Name ?");
    // An existing target answered No: nothing is merged.
    m->set_text(CDialog_LibShape_table_comp::id_target, "C");
    box.expect(ui::id_no);
    dova::test::click(*m, 1);
    EXPECT_EQ(box.texts.back(), "Overwrite file ?");
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(m->isVisible());

    m->set_text(CDialog_LibShape_table_comp::id_target, "A");
    box.expect(ui::id_yes);
    dova::test::click(*m, 1);
    // The target may be one of the sources. A's path is sent first as a source and last as the
    // target.
    EXPECT_EQ(sent(), std::vector<std::string>{"merge " + path_of("A.gsp") + " " + path_of("B.gsp") + " " + path_of("A.gsp")});
    EXPECT_EQ(m->result(), 1);
}

TEST_F(MergeWindow, TypingInTheFilterClearsTheTicks) {
    tick(0);
    tick(2);
    m->set_text(CDialog_LibShape_table_comp::id_filter, "");
    // A still matches this filter and loses its tick all the same; C disappears and must come back
    // unticked when the filter is emptied.
    qobject_cast<QLineEdit*>(m->item(CDialog_LibShape_table_comp::id_filter))->setText("a");
    qobject_cast<QLineEdit*>(m->item(CDialog_LibShape_table_comp::id_filter))->setText("");
    for (int r = 0; r < m->list().count(); ++r) EXPECT_FALSE(m->list().is_checked(r)) << r;
}

class NamedList : public ShapeLibraryWindow {
protected:
    // Called after the names are scripted, because the window reads them when it opens.
    void open_list() {
        named_list_links l;
        l.core = &core;
        l.work = [this] { return static_cast<void*>(&work); };
        l.preview_index = &preview;
        l.lookup = english;
        n = std::make_unique<CDialog_Named_table>(std::move(l));
        n->show();
        n->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(n.get()));
    }
    std::unique_ptr<CDialog_Named_table> n;
};

TEST_F(NamedList, DeleteKeepsTheRowAboveCurrent) {
    scripted_library::instance().names = {"C", "B", "A"};
    open_list();
    EXPECT_EQ(list_texts(n->list()), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(preview, 0);
    n->list().setCurrentRow(1);
    dova::test::click(*n, CDialog_Named_table::id_delete);
    EXPECT_EQ(sent(), std::vector<std::string>{"delete 1"});
    EXPECT_EQ(list_texts(n->list()), (std::vector<std::string>{"C", "A"}));
    // The current row moves up to C rather than staying at 1, where A now stands.
    EXPECT_EQ(n->list().currentRow(), 0);
    EXPECT_EQ(preview, 0);
}

TEST_F(NamedList, DeletingTheOnlyEntryLeavesNoPreview) {
    scripted_library::instance().names = {"A"};
    open_list();
    dova::test::click(*n, CDialog_Named_table::id_delete);
    EXPECT_EQ(n->list().count(), 0);
    EXPECT_EQ(preview, -1);
    // With the list empty the button must send nothing, or boardcore would be asked to delete
    // entry 0 once more.
    dova::test::click(*n, CDialog_Named_table::id_delete);
    EXPECT_EQ(sent(), std::vector<std::string>{"delete 0"}) << "nothing left to delete";
}

TEST_F(NamedList, EmptyRenameMovesOnAndKeysNeverClose) {
    scripted_library::instance().names = {"C", "B", "A"};
    open_list();
    n->list().setCurrentRow(1);
    key_on(n->list(), Qt::Key_Return);
    ASSERT_TRUE(n->rename_edit().isVisible());
    EXPECT_EQ(n->rename_edit().text(), "B");
    // An empty name means skip: the entry keeps its name, nothing is sent and the next row becomes
    // current.
    n->rename_edit().setText("");
    key_on(n->rename_edit(), Qt::Key_Return);
    EXPECT_FALSE(n->rename_edit().isVisible());
    EXPECT_EQ(n->list().currentRow(), 2);
    EXPECT_TRUE(sent().empty());

    n->list().setCurrentRow(0);
    key_on(n->list(), Qt::Key_Return);
    n->rename_edit().setText("Z");
    key_on(n->rename_edit(), Qt::Key_Return);
    EXPECT_EQ(sent(), std::vector<std::string>{"rename 0 Z"});
    // The new name appears in place. The list keeps boardcore's order and does not sort Z to the
    // end.
    EXPECT_EQ(list_texts(n->list()), (std::vector<std::string>{"Z", "B", "A"}));
    key_on(n->list(), Qt::Key_Escape);
    EXPECT_TRUE(n->isVisible());
}

TEST_F(NamedList, ClearAsksEvenWhenEmpty) {
    open_list();
    box.expect(ui::id_yes);
    dova::test::click(*n, CDialog_Named_table::id_clear);
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(box.texts[0], "Delete all? Unrecoverable!!");
    // The question comes up even with no names, but the Yes then leads to no call.
    EXPECT_TRUE(sent().empty());

    scripted_library::instance().names = {"B", "A"};
    // The window is built anew so that it lists the names scripted since.
    n.reset();
    open_list();
    box.expect(ui::id_no);
    dova::test::click(*n, CDialog_Named_table::id_clear);
    EXPECT_TRUE(sent().empty());
    box.expect(ui::id_yes);
    dova::test::click(*n, CDialog_Named_table::id_clear);
    EXPECT_EQ(sent(), std::vector<std::string>{"clear"});
    EXPECT_EQ(preview, -1);
}

TEST(NamedChoice, OkOnAnEmptyListChoosesNothing) {
    for (const QStringList& names : {QStringList{}, QStringList{"B", "A"}}) {
        CDialog_sel_aname_only c(english);
        c.setProperty("names", names);
        c.show();
        dova::test::click(c, 1);
        // With two names and no row picked, OK gives the first, index 0; with none it gives -1,
        // which a caller must not use as an index.
        EXPECT_EQ(c.property("chosen_index").toInt(), names.isEmpty() ? -1 : 0);
    }
}

}  // namespace

namespace {

TEST_F(TemplateList, TemplateRenamedInPlace) {
    select_row(1);  // CAP1, index 1
    // Qt keeps the selection and the current item apart, and select_row sets only the selection.
    // The current item is therefore set as well before the key opens the editor.
    d->templates().setCurrentItem(d->templates().topLevelItem(1));
    key_on(d->templates(), Qt::Key_Return);
    auto* editor = qobject_cast<QLineEdit*>(d->item(D::id_template_rename));
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), "CAP1");
    editor->setText("C100");
    key_on(*editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(cell(1, D::col_name), "C100");
    EXPECT_EQ(sent(), std::vector<std::string>{"edit 1 op 10 " + dova::platform::gbk_from_path(libs_folder / "parts.gsp") +
                                               " C100"});
    // Esc leaves the name.
    key_on(d->templates(), Qt::Key_Return);
    editor->setText("X");
    key_on(*editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(cell(1, D::col_name), "C100");
    // Still the one call from the rename before, so Esc sent nothing.
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(TemplateList, EditOpensTheTemplateUnlessTheCentreIsOpen) {
    // Rebuilt with the edit centre's links.
    bool centre_open = true;
    int centre_opens = 0;
    // The edit centre's links are handed over at construction, so the fixture's window is replaced
    // by one that has them.
    d.reset();
    shape_library_links l;
    l.core = &core;
    l.work = [this] { return static_cast<void*>(&work); };
    l.libraries = &libraries;
    l.settings = &settings;
    l.preview_index = &preview;
    l.edit_centre_open = [&] { return centre_open; };
    l.open_edit_centre = [&] { ++centre_opens; };
    l.lookup = english;
    d = std::make_unique<D>(std::move(l));
    d->show();
    // This path is global. A known value shows whether Edit wrote to it, and a refused Edit must
    // leave it alone.
    EditedLibraryPath() = u"old";
    box.expect(ui::id_ok);
    dova::test::click(*d, D::id_edit);
    EXPECT_EQ(box.texts.back().toStdU16String(), u"\u8bf7\u5148\u9000\u51fa\u7f16\u8f91\u4e2d\u5fc3");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(EditedLibraryPath(), u"old");

    centre_open = false;
    select_row(2);  // R2, index 2
    scripted_library::instance().open_result = 0;
    dova::test::click(*d, D::id_edit);
    // The path is set and the window hidden before the result matters: both hold even though
    // boardcore answers 0. Only opening the centre depends on the answer.
    EXPECT_EQ(EditedLibraryPath(), (libs_folder / "parts.gsp").u16string());
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(sent(), std::vector<std::string>{"open 2"});
    EXPECT_EQ(centre_opens, 0) << "boardcore opened nothing";
    d->show();
    scripted_library::instance().open_result = 1;
    dova::test::click(*d, D::id_edit);
    EXPECT_EQ(centre_opens, 1);
    // Shown again after the edit, the window keeps its filter.
    set_filter(D::id_library_filter, "par");
    d->show();
    // Edit stored no filter, and showing the window again keeps the text it had; only a close by
    // OK makes the next show read the stored one.
    EXPECT_EQ(d->text(D::id_library_filter), "par");
}

TEST_F(TemplateList, AddSelectionCommandActsOnlyOnAShownWindow) {
    d->set_text(D::id_new_name, "N1");
    d->hide();
    // The method is looked up by name at run time, so renaming it would still compile and fail
    // only here.
    QMetaObject::invokeMethod(d.get(), "AddSelectionToOpenLibrary");
    EXPECT_TRUE(sent().empty());
    d->show();
    QMetaObject::invokeMethod(d.get(), "AddSelectionToOpenLibrary");
    ASSERT_FALSE(sent().empty());
    EXPECT_EQ(sent()[0], "store N1");
}

}  // namespace
