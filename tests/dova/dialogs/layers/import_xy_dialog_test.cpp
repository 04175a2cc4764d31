// The placement import dialog offscreen, driven by control id and by its
// column header menu, with scripted boxes and open dialog; the import is
// recorded, not run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/layers/import_xy_dialog.h"
#include "fs/fs.h"
#include "recorded_lookup.h"
#include "services/profile_file.h"
#include "services/xy_list.h"
#include "test_support.h"
#include "ui_test_support.h"
#include "xy_import_test_support.h"

namespace {

namespace fs = std::filesystem;
using dlg = CImportXYDialog;
using dova::test::click;

// A name's position is its role number and its entry in the header menu; the last entry, "(none)",
// takes a role away.
const std::vector<std::u16string> role_names{u"X",    u"Y",    u"Angle",  u"Designator", u"Package",
                                             u"Side", u"Mount", u"Number", u"Text 2",     u"(none)"};

// Owns copies of what the import was given, because the spans passed in do not own their elements
// and the checks run after the call.
struct import_call {
    std::vector<PlacementRow> rows;
    int32_t reuse;
    std::vector<int32_t> rejected;
    int32_t listed;
};

class ImportXyDialog : public ::testing::Test {
protected:
    // The role names are shared by the whole program and one test empties them, so they are set
    // again for each test. The lambdas reach layers and calls through this, which lets a test
    // change the layer count while the dialog is open.
    ImportXyDialog() {
        // The names every list of this program shows (the menu is made once).
        xy_column_role_names() = role_names;
        links.lookup = texts.fn();
        links.defaults_file = folder.path() / xy_defaults::file_name;
        links.report_file = folder.path() / "report.txt";
        links.layer_count = [this] { return layers; };
        links.import = [this](std::span<const PlacementRow> rows, int32_t reuse, std::span<const int32_t> rejected,
                              int32_t listed) {
            calls.push_back({{rows.begin(), rows.end()}, reuse, {rejected.begin(), rejected.end()}, listed});
        };
    }
    // The menu is shared between dialogs, so one left open would still be showing in the next
    // test.
    ~ImportXyDialog() override {
        if (QMenu* menu = CxyListCtrl::role_menu()) menu->hide();
    }

    // Pending events are handled before returning, so the header has its geometry when a test
    // clicks on it.
    std::unique_ptr<dlg> open() {
        auto d = std::make_unique<dlg>(links);
        d->show();
        QCoreApplication::processEvents();
        return d;
    }
    // Uses EXPECT, as a function with a return value cannot use gtest's fatal ASSERT.
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path p = folder.path() / name;
        EXPECT_TRUE(dova::platform::save_file_atomically(p, bytes));
        return p;
    }
    // Queues the answer before the click, since the open dialog is answered during it.
    void load(dlg& d, const fs::path& file) {
        files.answers.push_back(QString::fromStdString(file.string()));
        click(d, dlg::id_file);
    }
    // A user's role choice: the column's header clicked, the menu entry taken.
    void give_role(dlg& d, int column, int entry) {
        QHeaderView* head = d.list().header();
        // A point 5 pixels inside the section; the viewport position allows for scrolling. The
        // click goes to the viewport, which is the widget that receives the header's mouse events.
        const QPoint at(head->sectionViewportPosition(column) + 5, head->height() / 2);
        QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, at);
        QMenu* menu = CxyListCtrl::role_menu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->isVisible());
        // Triggering the action from code does not close the popup, so it is hidden by hand.
        menu->actions()[entry]->trigger();
        menu->hide();
    }
    // Column 0 holds the row number and is skipped, so index 0 here is column 1.
    std::vector<QString> titles(const dlg& d) const {
        std::vector<QString> out;
        for (int c = 1; c < d.list().columnCount(); ++c) out.push_back(d.list().headerItem()->text(c));
        return out;
    }
    QString cell(const dlg& d, int row, int column) const { return d.list().topLevelItem(row)->text(column); }

    dova::platform::temp_folder folder = dova::test::make_test_folder();
    dova::test::recorded_lookup texts;
    dlg::links links;
    int32_t layers = 2;
    std::vector<import_call> calls;
    dova::test::scripted_box boxes;
    ui::scoped_message_box use_boxes{boxes};
    dova::test::scripted_open_file files;
    ui::scoped_file_dialogs use_files{files};
};

TEST_F(ImportXyDialog, OpensWithTheFirstRunDefaultsAndTranslatedTexts) {
    xy_column_role_names().clear();
    auto d = open();
    EXPECT_EQ(texts.keys(u"CImportXYDialog"),
              dova::test::template_keys(9, 5, {u"CComboBox11", u"CComboBox12", u"xycoltype1"}));
    EXPECT_TRUE(xy_column_role_names().empty());  // the defaults end the list at once
    xy_column_role_names() = role_names;

    EXPECT_EQ(d->text(dlg::id_separator), ",");
    EXPECT_EQ(d->text(dlg::id_unit), "mm");
    EXPECT_EQ(d->cur_sel(dlg::id_angle_unit), 0);
    EXPECT_EQ(d->text(dlg::id_angle_unit), QString::fromUtf8("角度"));
    EXPECT_EQ(d->text(dlg::id_xy_multiplier), "");  // as the fresh file holds it
    EXPECT_TRUE(d->checked(dlg::id_top));
    EXPECT_TRUE(d->item(dlg::id_top)->isVisible());
    EXPECT_EQ(d->list().columnCount(), 10);
    EXPECT_EQ(d->list().columnWidth(0), 35);
    EXPECT_EQ(d->list().columnWidth(1), d->list().width() / 10);
    // The defaults went back into the file.
    EXPECT_EQ(IniReadIntA(links.defaults_file, xy_defaults::section, "_COMBOxyspc", 7), 1);
}

TEST_F(ImportXyDialog, RolesFromTheHeaderMenu) {
    auto d = open();
    load(*d, write("a.csv", "R1,1,2,top\r\n"));
    // Four fields and the row number column.
    ASSERT_EQ(d->list().columnCount(), 5);
    give_role(*d, 1, xy_role_designator);
    // A role belongs to one column at a time: giving it to column 3 takes it from column 1, whose
    // role becomes -1.
    give_role(*d, 3, xy_role_designator);
    EXPECT_EQ(titles(*d), (std::vector<QString>{"", "", "Designator", ""}));
    EXPECT_EQ(d->list().column_roles[3], xy_role_designator);
    EXPECT_EQ(d->list().column_roles[1], -1);
    // The side radios go while a column holds the side.
    give_role(*d, 4, xy_role_side);
    EXPECT_FALSE(d->item(dlg::id_top)->isVisible());
    EXPECT_FALSE(d->item(dlg::id_bottom)->isVisible());
    // Entry 9, "(none)", frees the side, and the side radios come back.
    give_role(*d, 4, static_cast<int>(role_names.size()) - 1);
    EXPECT_TRUE(d->item(dlg::id_bottom)->isVisible());
    EXPECT_EQ(titles(*d), (std::vector<QString>{"", "", "Designator", ""}));
    // A second file replaces the rows; the roles stay.
    load(*d, write("b.csv", "C1,5,6\r\nC2,7,8\r\n"));
    EXPECT_EQ(d->list().topLevelItemCount(), 2);
    // Three fields a row still reach column 3, so its role has a heading to show; column 4 is
    // gone.
    EXPECT_EQ(titles(*d), (std::vector<QString>{"", "", "Designator"}));
    EXPECT_EQ(files.asked, (std::vector<std::string>{"Open X/Y |All Files (*)", "Open X/Y |All Files (*)"}));
}

TEST_F(ImportXyDialog, UnreadableAndOversizedFilesAreNamedAndTheRowsStay) {
    auto d = open();
    load(*d, write("a.csv", "R1,1,2\n"));
    boxes.expect(ui::id_ok);
    load(*d, folder.path() / "missing.csv");
    const fs::path big = folder.path() / "big.csv";
    { std::ofstream(big) << "R1"; }
    // The block above has closed the stream, so nothing is written after the resize. The file ends
    // up one byte over the limit.
    fs::resize_file(big, dlg::max_file_bytes + 1);
    boxes.expect(ui::id_ok);
    load(*d, big);
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_TRUE(boxes.texts[0].contains("missing.csv"));
    EXPECT_TRUE(boxes.texts[1].contains("big.csv"));
    ASSERT_EQ(d->list().topLevelItemCount(), 1);
    EXPECT_EQ(cell(*d, 0, 1), "R1");
}

TEST_F(ImportXyDialog, SeparatorsSpacesDeletionAndPaste) {
    auto d = open();
    load(*d, write("fixed.txt", "R1  10.0  5.0\r\nC12 2.5   7.25\r\n"));
    EXPECT_EQ(d->list().columnCount(), 2);  // "," finds one field a row
    click(*d, dlg::id_split_by_spaces);
    // A run of blanks counts as one separator here: "R1  10.0  5.0" gives three fields, plus the
    // number column.
    ASSERT_EQ(d->list().columnCount(), 4);
    EXPECT_EQ(cell(*d, 1, 1), "C12");
    EXPECT_EQ(cell(*d, 1, 3), "7.25");

    auto* sep = qobject_cast<QComboBox*>(d->item(dlg::id_separator));
    sep->setCurrentIndex(xy_import_edit::space_separator);
    // Setting the index from code does not emit activated, which Qt sends only for a user's
    // choice, so the test emits it.
    emit sep->activated(xy_import_edit::space_separator);
    EXPECT_EQ(cell(*d, 0, 2), "10.0");

    // Deleting keeps the numbers of the rows left.
    d->list().topLevelItem(0)->setSelected(true);
    click(*d, dlg::id_delete);
    ASSERT_EQ(d->list().topLevelItemCount(), 1);
    EXPECT_EQ(cell(*d, 0, 0), "2");

    QGuiApplication::clipboard()->setText(QString::fromUtf8("\xEF\xBB\xBF" "R9 1 2\nR10 3 4"));
    click(*d, dlg::id_paste);
    // Two rows, not three: a paste replaces what was listed, and it is split at spaces, the
    // separator still chosen.
    ASSERT_EQ(d->list().topLevelItemCount(), 2);
    EXPECT_EQ(cell(*d, 0, 1), "R9");
}

TEST_F(ImportXyDialog, AWideRowIsCutAtTheLastColumnWithANotice) {
    auto d = open();
    std::string row = "c1";
    for (int i = 2; i <= 200; ++i) row += ",c" + std::to_string(i);
    boxes.expect(ui::id_ok);
    load(*d, write("wide.csv", row + "\n"));
    // Of 128 columns one is the row number, so 127 of the 200 fields fit and 73 are dropped, the
    // count the notice gives.
    EXPECT_EQ(d->list().columnCount(), 128);
    EXPECT_EQ(cell(*d, 0, 127), "c127");
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].contains("73"));
}

TEST_F(ImportXyDialog, ImportStaysOpenAndEnterAndEscDoNothing) {
    auto d = open();
    load(*d, write("a.csv", "Ref,X,Y\r\nR1,1,2\r\nR2,3,4\r\n"));
    // Without the roles it may not import.
    boxes.expect(ui::id_ok);
    click(*d, dlg::id_import);
    EXPECT_TRUE(calls.empty());
    give_role(*d, 1, xy_role_designator);
    give_role(*d, 2, xy_role_x);
    give_role(*d, 3, xy_role_y);
    // A multiplier that is not a number is named; nothing is imported.
    d->set_text(dlg::id_xy_multiplier, "2,5");
    boxes.expect(ui::id_ok);
    click(*d, dlg::id_import);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(boxes.texts.back().contains("2,5"));
    // An empty multiplier is accepted, so from here only the missing package column stands in the
    // way.
    d->set_text(dlg::id_xy_multiplier, "");
    // No package column: asked, No stops.
    boxes.expect(ui::id_no);
    click(*d, dlg::id_import);
    EXPECT_TRUE(calls.empty());

    // Stands for an earlier run's report, so the check after the import shows that the old text is
    // gone.
    write("report.txt", "old report");
    d->set_checked(dlg::id_save_defaults, true);
    boxes.expect(ui::id_yes);
    click(*d, dlg::id_import);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rows.size(), 2u);
    EXPECT_EQ(calls[0].rows[1].reference, "R2");
    // Without a package column each row gets the default package, which the import receives in
    // text2.
    EXPECT_EQ(calls[0].rows[1].text2, xy_default_package);
    EXPECT_EQ(calls[0].reuse, 0);
    // Rejected rows are given by one-based number: the heading "Ref,X,Y" is row 1, and with R1 and
    // R2 it makes the 3 listed.
    EXPECT_EQ(calls[0].rejected, std::vector<int32_t>{1});
    EXPECT_EQ(calls[0].listed, 3);
    EXPECT_EQ(dova::platform::read_file(links.report_file), std::optional<std::string>(""));
    EXPECT_EQ(IniReadIntA(links.defaults_file, xy_defaults::section, "col_2", 7), xy_role_x);
    EXPECT_TRUE(d->isVisible());

    // The board grew by the placement layers: the next import refills them.
    layers = 4;
    boxes.expect(ui::id_yes);
    click(*d, dlg::id_import);
    ASSERT_EQ(calls.size(), 2u);
    // There were two layers at the first import and there are four now, so reuse turns from 0 to
    // 1.
    EXPECT_EQ(calls[1].reuse, 1);

    // The keys go both to an edit field and to the dialog itself, since a dialog may act on either
    // by closing or by pressing a default button.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(d->item(dlg::id_xy_multiplier), key);
        QTest::keyClick(d.get(), key);
    }
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(calls.size(), 2u);
    // Leaving reports cancel even after successful imports; those were already handed over one by
    // one.
    click(*d, dlg::id_exit);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), ui::id_cancel);
}

}  // namespace
