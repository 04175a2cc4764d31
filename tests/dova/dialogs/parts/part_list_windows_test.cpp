// The component list and the reference designator list as windows over
// the scripted board of parts: clicks edit cells, keys move the editor,
// buttons send their changes, headings sort and typing finds. Both lists
// keep working after boardcore replaced the arrays they were filled from.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chosen_path.h"
#include "dialogs/parts/designator_list.h"
#include "dialogs/parts/part_list_dialog.h"
#include "fs/fs.h"
#include "scripted_parts.h"
#include "services/gbk_text.h"
#include "services/xy_list.h"
#include "test_support.h"
#include "ui/report_list.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

using dova::test::make_part;
using dova::test::scripted_parts;
using D = CDialog_get_pn_list;
using V = CDialog_pns_v_f;

std::u16string english(std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); }

class PartListWindow : public ::testing::Test {
protected:
    void SetUp() override {
        dova::test::fake_boardcore::instance().reset();
        scripted_parts::install(core);
        scripted_parts::instance().reset({make_part("C1", "0603", 1, 0.1, 0.2, 90.0),
                                          make_part("C2", "0603", 1, 0.3, 0.2, 0.0),
                                          make_part("U1", "qfn", 2, 1.0, 1.0, 270.0, 1)});
        settings.Load(folder.path() / "env_dova.ini");
        part_list_links l;
        l.core = &core;
        l.work = [this] { return static_cast<void*>(&work); };
        l.unit_factor = [] { return 1.0; };
        l.settings = &settings;
        l.redraw_board = [this] { ++redraws; };
        l.show_part_layout = [this] { ++layouts; };
        d = std::make_unique<D>(l, [] { return std::vector<std::u16string>{u"PADS", u"top", u"drill"}; }, english);
        d->show();
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    }
    std::vector<std::string>& sent() { return scripted_parts::instance().sent; }
    QString cell(int row, int column) { return d->list().topLevelItem(row)->text(column); }
    void click_cell(int row, int column) {
        const QRect r = d->list().cell_rect(row, column);
        ASSERT_FALSE(r.isEmpty());
        QTest::mouseClick(d->list().viewport(), Qt::LeftButton, {}, r.center());
    }
    void key(int k) { QTest::keyClick(&d->cell_editor(), static_cast<Qt::Key>(k)); }

    dova::platform::temp_folder folder = dova::test::make_test_folder();
    BoardcoreExportTable core;
    int work = 0;
    CIni settings;
    int redraws = 0;
    int layouts = 0;
    std::unique_ptr<D> d;
};

TEST_F(PartListWindow, ClicksEditCellsAndKeysMoveTheEditor) {
    d->RefreshPartList(part_list_edit::mode_all);
    ui::report_list& list = d->list();
    ASSERT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(d->windowTitle(), "PNs ( 3 / 3 )");
    EXPECT_EQ(d->property("part_count").toInt(), 3);
    EXPECT_EQ(cell(0, 2), "C1");
    EXPECT_EQ(cell(0, 3), "90.0");
    EXPECT_EQ(cell(1, 4), "0.300");
    EXPECT_EQ(cell(2, 6), "THT");
    EXPECT_EQ(cell(0, 6), "SMD");
    dova::test::save_screenshot(*d, "parts/part_list_dialog");

    // A click on the rotation edits it; elsewhere the name. Each selects the part.
    click_cell(1, 3);
    EXPECT_TRUE(d->cell_editor().isVisible());
    EXPECT_EQ(d->edit_row(), 1);
    EXPECT_EQ(d->edit_column(), 3);
    EXPECT_EQ(d->cell_editor().text(), "0.0");
    EXPECT_EQ(sent().back(), "select 2");
    click_cell(0, 5);
    EXPECT_EQ(d->edit_column(), 2);
    EXPECT_EQ(d->cell_editor().text(), "C1");

    // Enter commits the name and edits the next row's.
    sent().clear();
    d->cell_editor().setText("R7");
    key(Qt::Key_Return);
    EXPECT_EQ(sent().front(), "name 1 R7");
    EXPECT_EQ(cell(0, 2), "R7");
    EXPECT_EQ(d->edit_row(), 1);
    EXPECT_EQ(d->edit_column(), 2);
    // Tab commits and goes to the rotation of the same row.
    d->cell_editor().setText("R8");
    key(Qt::Key_Tab);
    EXPECT_EQ(d->edit_row(), 1);
    EXPECT_EQ(d->edit_column(), 3);
    EXPECT_EQ(cell(1, 2), "R8");
    // A rotation commit sends one decimal; Tab goes to the next row's name.
    sent().clear();
    d->cell_editor().setText("45.26");
    key(Qt::Key_Tab);
    ASSERT_FALSE(sent().empty());
    EXPECT_EQ(sent().front(), "rotation 2 45.299999999999997");
    EXPECT_EQ(cell(1, 3), "45.3");
    EXPECT_EQ(d->edit_row(), 2);
    EXPECT_EQ(d->edit_column(), 2);
    // Up and Down move without committing.
    sent().clear();
    d->cell_editor().setText("lost");
    key(Qt::Key_Up);
    EXPECT_EQ(d->edit_row(), 1);
    key(Qt::Key_Down);
    EXPECT_EQ(d->edit_row(), 2);
    for (const std::string& s : sent()) EXPECT_EQ(s.rfind("name", 0), std::string::npos) << s;
    // Enter on the last row commits and closes the editor.
    d->cell_editor().setText("U9");
    key(Qt::Key_Return);
    EXPECT_EQ(cell(2, 2), "U9");
    EXPECT_FALSE(d->cell_editor().isVisible());
    EXPECT_EQ(d->edit_row(), -1);
    EXPECT_GE(redraws, 5);

    // Enter, Escape and Space never reach a control: the window stays.
    for (Qt::Key k : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space}) QTest::keyClick(&list, k);
    EXPECT_TRUE(d->isVisible());

    // The board keeps the names: a refill shows them.
    d->RefreshPartList(part_list_edit::mode_all);
    EXPECT_EQ(cell(0, 2), "R7");
    EXPECT_EQ(cell(1, 3), "45.3");
}

TEST_F(PartListWindow, ButtonsSendTheirChanges) {
    d->RefreshPartList(part_list_edit::mode_last_group);
    auto* packages = qobject_cast<QComboBox*>(d->item(D::id_package));
    EXPECT_EQ(packages->count(), 2);
    EXPECT_EQ(packages->currentText(), "qfn");
    EXPECT_EQ(d->list().topLevelItemCount(), 1);
    EXPECT_EQ(d->windowTitle(), "PNs ( 1 / 3 )");

    // Mount type of the listed rows.
    d->RefreshPartList(part_list_edit::mode_all);
    qobject_cast<QComboBox*>(d->item(D::id_mount))->setCurrentIndex(0);
    dova::test::click(*d, D::id_set_mount);
    EXPECT_EQ(sent(), (std::vector<std::string>{"mount 1 0", "mount 2 0", "mount 3 0"}));
    EXPECT_EQ(cell(0, 6), "SMT");
    EXPECT_EQ(cell(2, 6), "SMT");

    // Through-hole by the chosen layer: the row count and one, the layer first.
    sent().clear();
    qobject_cast<QComboBox*>(d->item(D::id_layer))->setCurrentIndex(1);
    dova::test::click(*d, D::id_tht_by_layer);
    EXPECT_EQ(sent(), std::vector<std::string>{"tht 1 0 1 2"});
    EXPECT_EQ(cell(1, 6), "THT");

    // Rotation buttons over every row.
    sent().clear();
    d->set_text(D::id_angle, "270");
    dova::test::click(*d, D::id_add_angle);
    EXPECT_EQ(cell(0, 3), "0.0");
    EXPECT_EQ(cell(2, 3), "180.0");
    dova::test::click(*d, D::id_modulo_180);
    EXPECT_EQ(cell(2, 3), "0.0");
    EXPECT_EQ(sent().size(), 6u);

    // Batch naming: the prefix cut to 100 characters.
    d->set_text(D::id_prefix, QString(130, 'P'));
    dova::test::click(*d, D::id_batch_name);
    EXPECT_EQ(sent().back(), "prefix " + std::string(100, 'P'));
    d->set_text(D::id_prefix, "LED-");
    dova::test::click(*d, D::id_batch_name);
    EXPECT_EQ(cell(2, 2), "LED-3");

    // Find, then break apart the shown rows.
    d->set_text(D::id_pattern, "LED-2");
    dova::test::click(*d, D::id_find);
    ASSERT_EQ(d->list().topLevelItemCount(), 1);
    dova::test::click(*d, D::id_break_apart);
    EXPECT_EQ(sent().back(), "to_cad 5009 1 -1");
    EXPECT_EQ(d->list().topLevelItemCount(), 2);

    // The name check; the part layout shows the array window.
    dova::test::click(*d, D::id_check);
    EXPECT_EQ(d->list().topLevelItemCount(), 0);
    dova::test::click(*d, D::id_part_layout);
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(d->list().topLevelItemCount(), 2);

    // The row of a part picked on the board.
    d->SelectPart(1);
    EXPECT_EQ(d->list().currentItem(), d->list().topLevelItem(1));
    EXPECT_EQ(sent().back(), "select 2");
    dova::test::click(*d, D::id_close);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(PartListWindow, CsvIsWrittenWhereTheUserChose) {
    d->RefreshPartList(part_list_edit::mode_all);
    dova::test::chosen_path dialogs(QString::fromStdString((folder.path() / "placement").string()));
    ui::scoped_file_dialogs use_dialogs{dialogs};
    dova::test::scripted_box box;
    ui::scoped_message_box use_box{box};
    box.expect(ui::id_ok);
    dova::test::click(*d, D::id_write_csv);
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(box.texts[0], "CSV file saved.");
    ASSERT_EQ(dialogs.captions.size(), 1u);
    EXPECT_TRUE(dialogs.captions[0].startsWith("Save csv | csv Files(*.csv)"));
    std::ifstream in(folder.path() / "placement.csv", std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "C1,0.1000,0.2000,90.00,0603\r");
    EXPECT_EQ(settings.GetString("DOVA_MAIN", "csv_save_path", ""), (folder.path() / "placement").string());

    // An extended name that exists is asked about again; No writes nothing.
    box.expect(ui::id_no);
    dova::test::click(*d, D::id_write_csv);
    ASSERT_EQ(box.texts.size(), 2u);
    EXPECT_TRUE(box.texts[1].contains("already exists"));

    // A folder that is not there: the open error.
    dialogs.path = QString::fromStdString((folder.path() / "gone" / "x.csv").string());
    box.expect(ui::id_ok);
    dova::test::click(*d, D::id_write_csv);
    ASSERT_EQ(box.texts.size(), 3u);
    EXPECT_EQ(box.texts[2], "open file error");
}

// Placement records and their texts, owned here as boardcore owns its own.
struct placement_list {
    std::vector<std::string> names{"R2", "C1", "R10", "c3"};
    std::vector<xy_record> records;
    placement_list() {
        const double xs[] = {0.2, 0.4, 0.1, 0.3};
        for (std::size_t i = 0; i < names.size(); ++i) {
            xy_record r;
            r.label = names[i].c_str();
            r.label2 = "0402";
            r.x = xs[i];
            r.y = 1.0 - xs[i];
            r.angle = 90.0 * static_cast<double>(i);
            r.bottom = i == 3 ? 1 : 0;
            records.push_back(r);
        }
    }
};

TEST(DesignatorListWindow, SortsFindsAndShowsParts) {
    designator_sort_state sort;
    std::vector<int32_t> shown;
    int homes = 0;
    V v(sort, [&shown](int32_t part) { shown.push_back(part); }, [] { return 25.4; }, english);
    v.home_key_up = [&homes] { ++homes; };
    {
        auto list = std::make_unique<placement_list>();
        v.setProperty("part_list", QVariant::fromValue(static_cast<void*>(list->records.data())));
        v.setProperty("part_count", static_cast<int>(list->records.size()));
        v.FillPartList();
        // boardcore replaces the list: its texts and records are gone.
        for (std::string& n : list->names) n.assign(n.size(), 'Z');
    }
    v.show();
    CxyvfListCtrl& l = v.list();
    ASSERT_EQ(l.topLevelItemCount(), 4);
    EXPECT_EQ(l.headerItem()->text(4), "Shape");
    EXPECT_EQ(l.topLevelItem(0)->text(5), "5.080");
    EXPECT_EQ(l.topLevelItem(3)->text(3), "BOT");

    // The first click on X: largest first; ID keeps counting from the top.
    emit l.header()->sectionClicked(5);
    EXPECT_EQ(l.topLevelItem(0)->text(1), "C1");
    EXPECT_EQ(l.topLevelItem(3)->text(1), "R10");
    EXPECT_EQ(l.topLevelItem(0)->text(0), "1");

    // Typing selects the best name and shows its part every keystroke.
    QTest::keyClicks(v.item(V::id_find_text), "r1");
    EXPECT_EQ(l.currentItem()->text(1), "R10");
    EXPECT_EQ(l.selectedItems().size(), 1);
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 2})) << "r: R2 first; r1: R10";

    // A click on a row shows its part.
    const QRect row = l.visualItemRect(l.topLevelItem(1));
    QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(shown.back(), 3);

    // Enter and Esc leave it open; Home released reaches the main window.
    for (Qt::Key k : {Qt::Key_Escape, Qt::Key_Return}) QTest::keyClick(&l, k);
    EXPECT_TRUE(v.isVisible());
    QTest::keyClick(&l, Qt::Key_Home);
    EXPECT_EQ(homes, 1);
    const std::size_t before = shown.size();
    dova::test::save_screenshot(v, "parts/designator_list_dialog");

    // A fill without a list empties it.
    v.setProperty("part_list", QVariant::fromValue(static_cast<void*>(nullptr)));
    v.setProperty("part_count", 0);
    v.FillPartList();
    EXPECT_EQ(l.topLevelItemCount(), 0);
    v.FindPart();
    EXPECT_EQ(shown.size(), before);
}

// Both windows show rows while boardcore hands out new arrays and frees
// the old ones: nothing they do afterwards reads a freed record (the
// address sanitizer's build runs this too).
TEST_F(PartListWindow, BothListsOutliveTheArraysTheyWereFilledFrom) {
    d->RefreshPartList(part_list_edit::mode_all);
    designator_sort_state sort;
    std::vector<int32_t> shown;
    V v(sort, [&shown](int32_t part) { shown.push_back(part); }, {}, english);
    {
        auto list = std::make_unique<placement_list>();
        v.setProperty("part_list", QVariant::fromValue(static_cast<void*>(list->records.data())));
        v.setProperty("part_count", static_cast<int>(list->records.size()));
        v.FillPartList();
    }
    v.show();
    // Another window lists the parts: the component list's array is freed.
    int32_t n = 0;
    core._getPtocs(&work, &n);
    scripted_parts::instance().spoil();

    d->set_text(D::id_pattern, "C");
    dova::test::click(*d, D::id_find);
    ASSERT_EQ(d->list().topLevelItemCount(), 2);
    emit d->list().header()->sectionClicked(2);
    click_cell(1, 2);
    d->cell_editor().setText("C9");
    key(Qt::Key_Return);
    EXPECT_EQ(cell(1, 2), "C9");
    EXPECT_EQ(cell(0, 7), "0603");

    emit v.list().header()->sectionClicked(designator_list_edit::col_name);
    // Descending by name: c3, R2, R10, C1; "c" scores c3 and C1 alike.
    QTest::keyClicks(v.item(V::id_find_text), "c");
    EXPECT_EQ(v.list().currentItem()->text(designator_list_edit::col_name), "c3");
    QTest::mouseClick(v.list().viewport(), Qt::LeftButton, {}, v.list().visualItemRect(v.list().topLevelItem(3)).center());
    EXPECT_EQ(v.list().topLevelItem(3)->text(designator_list_edit::col_name), "C1");
    EXPECT_EQ(shown, (std::vector<int32_t>{3, 1}));
}

}  // namespace
