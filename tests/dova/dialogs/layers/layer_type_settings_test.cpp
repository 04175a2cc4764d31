// The layer-type recognition settings offscreen over a layer-type file of
// its own, the colour picker answered by a script.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "dialogs/layers/layer_type_color_box.h"
#include "dialogs/layers/layer_type_settings.h"
#include "dialogs/layers/layer_type_settings_edit.h"
#include "fs/fs.h"
#include "recorded_lookup.h"
#include "services/gbk_text.h"
#include "services/language_table.h"
#include "test_support.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using dlg = C_Dialog_get_lay_type_strs;

// These indexes count from zero, as table.rows and the list do, while the file's sections count
// from one: index 8 is LAYER_TYPE_STRING9.
constexpr int top_copper = 8;       // row 9
constexpr int board_material = 10;  // row 11

// The two conversions are not exact inverses. Going to a list drops empty lines and puts a comma
// after each pattern; going to lines keeps an empty pattern as an empty line. So "A,,B" becomes
// "A\n\nB\n", which would come back as "A,B,".
TEST(LayerTypeSettingsEdit, PatternLinesAndAliasLists) {
    struct row {
        const char* name;
        const char* lines;
        const char* list;
    };
    // Both tables share one struct, so the text of lines stands before the list in each row,
    // whichever of the two is the input. In the CR case "TL\rx" gives "TL": what follows the CR up
    // to the line feed is dropped.
    const row to_list[] = {
        {"lines with an empty one between", "GTL\n\nCMP", "GTL,CMP,"},
        {"CR LF lines, a CR ending its line's text", "GTL\r\nTL\rx\r\n\r\n", "GTL,TL,"},
        {"nothing", "", ""},
        {"one line without its break", "TOP", "TOP,"},
    };
    for (const row& r : to_list) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(LinesToAliasList(r.lines), r.list);
    }
    const row to_lines[] = {
        {"the built-in top copper", "GTL\nTL\nCS\nTOP\n", "GTL,TL,CS,TOP"},
        {"a closing comma starts no pattern", "GTL\nCMP\n", "GTL,CMP,"},
        {"empty patterns give empty lines", "A\n\nB\n", "A,,B"},
        {"no list", "", ""},
    };
    for (const row& r : to_lines) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(AliasListToLines(r.list), r.lines);
    }
    // Any length: far beyond a settings line of the old file format.
    const std::string many(9000, 'A');
    EXPECT_EQ(LinesToAliasList(many + "\n" + many), many + "," + many + ",");
}

// One dialog over a layer-type file loaded as at start-up.
struct session {
    // The order matters: the table is filled from the ini and the language table, so both are
    // loaded first. Loading also stores the built-in rows, so the layer-type file is on disk by
    // the time a case runs, and a case may edit its bytes before it opens the dialog.
    session() {
        ini.SetMakeFolderOnSave(true);
        ini.Load(file());
        languages.Load(folder.path() / "english.ini");
        LoadLayerTypeTable(table, ini, languages);
    }
    fs::path file() const { return folder.path() / "userfiles" / "lay_type.ini"; }

    // The dialog works on the session's own table and ini, so the cases can look for its edits in
    // s.table. The lookup is set before the dialog is shown so that the text requests are
    // recorded, and the events are processed so that the row rectangles are settled before a click
    // is aimed at them.
    dlg& open() {
        dialog = std::make_unique<dlg>(table, ini);
        dialog->lookup = texts.fn();
        dialog->move(800, 200);  // room for the picker left of the swatches
        dialog->show();
        QCoreApplication::processEvents();
        return *dialog;
    }
    CxLayerColorBox& list() const { return dialog->list(); }
    // The middle of a row lies right of the check area and between the two swatches, so a click
    // there selects the row without toggling its check or opening the picker.
    QPoint text_of(int row) const { return list().item_rect(row).center(); }
    void click(QPoint pos) const { QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, pos); }
    void select(int row) const { click(text_of(row)); }
    QString patterns() const { return dialog->text(dlg::id_patterns); }
    void type_patterns(const char* utf8) const { dialog->set_text(dlg::id_patterns, QString::fromUtf8(utf8)); }
    void close() const { dova::test::click(*dialog, ui::id_ok); }
    // Reads the file anew instead of asking the session's ini, so a value counts as stored only
    // once it is on disk. A missing key gives nullopt, which differs from a key stored with an
    // empty value.
    std::optional<std::string> stored(int row, const char* key) const {
        CIni fresh;
        fresh.Load(file());
        return fresh.Lookup("LAYER_TYPE_STRING" + std::to_string(row + 1), key);
    }
    std::string bytes() const { return dova::platform::read_file(file()).value_or(""); }

    // Members are destroyed in reverse order. The dialog comes last so that it goes first, while
    // the table, the ini and the lookup recorder it was given still exist. The runner and the
    // boxes likewise stand before the scoped objects that refer to them.
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni ini;
    language_table languages;
    layer_type_table table;
    dova::test::recorded_lookup texts;
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    dova::test::scripted_box boxes;
    ui::scoped_message_box use_boxes{boxes};
    std::unique_ptr<dlg> dialog;
};

// The picker's step: checks its start colour and place, then answers.
dova::test::scripted_runner::step pick(QColor expected_start, QPoint expected_right_top, std::optional<QColor> answer) {
    // The step runs later, inside the click that opens the picker, so it captures its arguments by
    // value; references to the parameters would dangle by then.
    return [=](QDialog& d) {
        // The cast is to a reference, so a dialog of another kind throws std::bad_cast here
        // instead of being answered as a picker.
        auto& picker = dynamic_cast<QColorDialog&>(d);
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("Select Color : "));
        EXPECT_EQ(picker.currentColor(), expected_start);
        const QRect frame = d.frameGeometry();
        // QRect::right() is left plus width minus one. The corner is therefore computed from the
        // width, which gives the first pixel past the frame.
        EXPECT_EQ(QPoint(frame.left() + frame.width(), frame.top()), expected_right_top);
        if (!answer) {
            d.reject();
            return;
        }
        picker.setCurrentColor(*answer);
        d.accept();
    };
}

// Stored colours hold red in the lowest byte: 0x332211 becomes red 0x11, green 0x22 and blue 0x33.
QColor bgr(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Each case gets a session with a folder of its own, so edits and saved files do not carry over.
// An ASSERT inside a case's lambda leaves just that lambda; the checks after the run still happen.
TEST(LayerTypeSettings, Cases) {
    struct row {
        const char* name;
        std::function<void(session&)> run;
    };
    const row rows[] = {
        {"rows of the built-in table, nothing selected, the hidden controls",
         [](session& s) {
             dlg& d = s.open();
             ASSERT_EQ(s.list().count(), layer_type_row_count);
             EXPECT_EQ(s.list().item(0)->text(),
                       QString::fromUtf8("GTO (正面丝印层): GTO,TO,CK,SILK-TOP,SST001026,SILKTOP,TSS,F_SILKS,F_SILKSCREEN,"
                                         "SILK_SCREEN_TOP,SILKSCREEN_TOP,LEGEND_TOP,TOPSILKSCREENLAYER,TOPSILKLAYER"));
             EXPECT_EQ(s.list().item(board_material)->text(), QStringLiteral("FR4 (FR4): "));
             for (int r = 0; r < layer_type_row_count; ++r) {
                 // The table keeps its text in GBK, so the expected row text is converted to
                 // UTF-16 before it is compared with what the list shows.
                 EXPECT_EQ(s.list().item(r)->text().toStdU16String(), GbkToWide(LayerTypeRowText(s.table.rows[r])));
                 EXPECT_TRUE(s.list().is_checked(r)) << r;
             }
             EXPECT_EQ(d.selected_row(), -1);
             EXPECT_TRUE(d.text(dlg::id_patterns).isEmpty());
             EXPECT_TRUE(d.text(dlg::id_short_name).isEmpty());
             for (int id : {int(dlg::id_automatch), int(dlg::id_show_type_name), int(ui::id_cancel)})
                 EXPECT_TRUE(d.item(id)->isHidden()) << id;
             EXPECT_FALSE(d.checked(dlg::id_automatch));
             EXPECT_TRUE(d.checked(dlg::id_show_type_name));  // stored as 1 by the load
             EXPECT_EQ(s.texts.keys(u"C_Dialog_get_lay_type_strs"), dova::test::template_keys(5, 1));
             // Closing asks every kind's full name of the language table.
             s.close();
             EXPECT_EQ(s.texts.keys(u"LAYER_TYPE_STRING9"), std::vector<std::u16string>{u"FULL_NAME"});
             EXPECT_EQ(s.texts.keys(u"LAYER_TYPE_STRING11"), std::vector<std::u16string>{u"FULL_NAME"});
         }},
        {"selecting top copper shows its patterns one a line and its short name",
         [](session& s) {
             dlg& d = s.open();
             s.select(top_copper);
             EXPECT_EQ(d.selected_row(), top_copper);
             EXPECT_EQ(s.patterns(), QStringLiteral("GTL\nTL\nCS\nTOP\nF_CU\nCOPPER_SIGNAL_TOP\nTOPLAYER\n"));
             EXPECT_EQ(d.text(dlg::id_short_name), QStringLiteral("GTL"));
         }},
        {"<<save stores the non-empty lines, each followed by a comma",
         [](session& s) {
             dlg& d = s.open();
             s.select(top_copper);
             s.type_patterns("GTL\n\nCMP");
             d.set_text(dlg::id_short_name, QStringLiteral("TOPCU"));
             dova::test::click(d, dlg::id_save_row);
             EXPECT_EQ(s.table.rows[top_copper].alias_list, "GTL,CMP,");
             EXPECT_EQ(s.table.rows[top_copper].short_name, "TOPCU");
             EXPECT_EQ(s.list().item(top_copper)->text(), QString::fromUtf8("TOPCU (正面线路层): GTL,CMP,"));
             EXPECT_EQ(d.selected_row(), top_copper);
             // Selecting the row again refills the box from the stored list. The empty line typed
             // above is gone, and the last pattern now ends with a line break.
             s.select(top_copper);
             EXPECT_EQ(s.patterns(), QStringLiteral("GTL\nCMP\n"));
             s.close();
             EXPECT_EQ(s.stored(top_copper, "NAMEMATCH"), "GTL,CMP,");
             EXPECT_EQ(s.stored(top_copper, "NAMESTRING"), "TOPCU");
         }},
        {"an empty box stores an empty list; the next load brings the built-in one back",
         [](session& s) {
             dlg& d = s.open();
             s.select(top_copper);
             s.type_patterns("");
             dova::test::click(d, dlg::id_save_row);
             EXPECT_EQ(s.table.rows[top_copper].alias_list, "");
             s.close();
             EXPECT_EQ(s.stored(top_copper, "NAMEMATCH"), "");
             // A second table and a new ini over the same file stand for the next start. The
             // session's own table still holds the empty list at this point.
             layer_type_table next;
             CIni again;
             again.Load(s.file());
             LoadLayerTypeTable(next, again, s.languages);
             EXPECT_EQ(next.rows[top_copper].alias_list, "GTL,TL,CS,TOP,F_CU,COPPER_SIGNAL_TOP,TOPLAYER");
         }},
        {"the board-material row changes only its short name",
         [](session& s) {
             dlg& d = s.open();
             s.select(board_material);
             d.set_text(dlg::id_short_name, QStringLiteral("BASE"));
             s.type_patterns("X\nY");
             dova::test::click(d, dlg::id_save_row);
             EXPECT_EQ(s.table.rows[board_material].short_name, "BASE");
             // The two patterns typed above are dropped for this row, so its list stays empty as
             // in the built-in table.
             EXPECT_EQ(s.table.rows[board_material].alias_list, "");
         }},
        {"<<save with no row selected changes nothing",
         [](session& s) {
             dlg& d = s.open();
             // This is a copy, not a reference; otherwise the comparison below would check the
             // table against itself.
             const layer_type_table before = s.table;
             s.type_patterns("CMP");
             d.set_text(dlg::id_short_name, QStringLiteral("X"));
             dova::test::click(d, dlg::id_save_row);
             for (int r = 0; r < layer_type_row_count; ++r) {
                 EXPECT_EQ(s.table.rows[r].short_name, before.rows[r].short_name);
                 EXPECT_EQ(s.table.rows[r].alias_list, before.rows[r].alias_list);
             }
         }},
        {"a toggled check survives <<save and is written on close",
         [](session& s) {
             dlg& d = s.open();
             const QRect r = s.list().item_rect(2);
             // Five pixels from the left edge falls in the check area, where a click toggles the
             // check and leaves the selection alone.
             s.click(QPoint(r.left() + 5, r.center().y()));  // the check area
             EXPECT_FALSE(s.list().is_checked(2));
             EXPECT_EQ(d.selected_row(), -1);  // a toggle selects nothing
             s.select(2);
             dova::test::click(d, dlg::id_save_row);
             // The table's draw value is still 1 here, so a save that set the row's check from the
             // table would turn it on again.
             EXPECT_FALSE(s.list().is_checked(2));
             EXPECT_EQ(s.table.rows[2].draw, 1);  // the table takes checks on close
             s.close();
             EXPECT_EQ(s.table.rows[2].draw, 0);
             EXPECT_EQ(s.stored(2, "DRAW"), "0");
             // The neighbouring row shows that the close writes each row's own check and not one
             // value for both.
             EXPECT_EQ(s.stored(3, "DRAW"), "1");
         }},
        {"a click in each swatch picks that colour beside the cursor; between them nothing",
         [](session& s) {
             s.open();
             const int row = 4;
             s.select(row);
             const QRect r = s.list().item_rect(row);
             const int h = r.height();
             // Each swatch is a square as wide as the row is high, the first right after the check
             // area and the second at the right edge. For a row 20 pixels high the first is hit 10
             // pixels past the check area, the second 10 pixels before the right edge.
             const QPoint first(r.left() + ui::check_list::check_area_px + h / 2, r.center().y());
             const QPoint second(r.right() - h / 2, r.center().y());
             // The picker's top right corner is expected 15 pixels left of the clicked point and
             // 10 below it, in screen coordinates.
             const QPoint offset(-15, 10);
             const QPoint first_global = s.list().viewport()->mapToGlobal(first) + offset;
             const QPoint second_global = s.list().viewport()->mapToGlobal(second) + offset;
             // Both start colours are taken before the first pick, since the picks overwrite them
             // in the table.
             const int32_t colour = s.table.rows[row].colour;
             const int32_t second_colour = s.table.rows[row].second_colour;
             // The answer must be queued before the click, because the picker opens and is
             // answered while the click is still being handled.
             s.runner.expect(pick(bgr(colour), first_global, QColor(0x11, 0x22, 0x33)));
             s.click(first);
             EXPECT_EQ(s.table.rows[row].colour, 0x332211);
             s.runner.expect(pick(bgr(second_colour), second_global, QColor(0x44, 0x55, 0x66)));
             s.click(second);
             EXPECT_EQ(s.table.rows[row].second_colour, 0x665544);
             // Cancelled: nothing changes. Between the swatches: no picker.
             s.runner.expect(pick(QColor(0x11, 0x22, 0x33), first_global, std::nullopt));
             s.click(first);
             EXPECT_EQ(s.table.rows[row].colour, 0x332211);
             s.click(r.center());
             // One pixel past the first swatch is already outside it. This click and the one
             // before it have no scripted answer, as no picker may open.
             s.click(QPoint(r.left() + ui::check_list::check_area_px + h + 1, r.center().y()));
             EXPECT_TRUE(s.runner.done());
             // The new colours are drawn at once.
             const QImage shown = s.list().viewport()->grab().toImage();
             EXPECT_EQ(shown.pixelColor(first), QColor(0x11, 0x22, 0x33));
             EXPECT_EQ(shown.pixelColor(second), QColor(0x44, 0x55, 0x66));
             s.close();
             // The file holds colours as decimal numbers: 0x332211 is written as 3351057 and
             // 0x665544 as 6706500.
             EXPECT_EQ(s.stored(row, "COLOR"), std::to_string(0x332211));
             EXPECT_EQ(s.stored(row, "COLORREF"), std::to_string(0x665544));
         }},
        {"arrow keys change nothing",
         [](session& s) {
             dlg& d = s.open();
             s.select(3);
             const QString shown = s.patterns();
             s.list().setFocus();
             // Down followed by Up would cancel out, but End would leave another row selected and
             // Space would clear the check, so a handled key shows in the checks below.
             for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Space}) QTest::keyClick(&s.list(), k);
             EXPECT_EQ(d.selected_row(), 3);
             EXPECT_EQ(s.patterns(), shown);
             EXPECT_TRUE(s.list().is_checked(3));
             EXPECT_TRUE(d.isVisible());
         }},
        {"Esc saves like OK",
         [](session& s) {
             dlg& d = s.open();
             s.select(0);
             s.type_patterns("SILK");
             dova::test::click(d, dlg::id_save_row);
             QTest::keyClick(&d, Qt::Key_Escape);
             EXPECT_FALSE(d.isVisible());
             // Esc ends the dialog with the OK result, not the Cancel one, so the saved row
             // reaches the file.
             EXPECT_EQ(d.result(), ui::id_ok);
             EXPECT_EQ(s.stored(0, "NAMEMATCH"), "SILK,");
             EXPECT_EQ(s.stored(0, "AUTOMATCH"), std::nullopt);  // in its own section
             CIni fresh;
             fresh.Load(s.file());
             // The automatch box starts unchecked, so the close writes 0, and it does so in the
             // section shared by all rows.
             EXPECT_EQ(fresh.Lookup("LAYER_TYPE_STRINGALL", "AUTOMATCH"), "0");
         }},
        {"SHOWTYPENAME and TYPEID keep their bytes",
         [](session& s) {
             std::string text = s.bytes();
             const auto replace = [&text](const std::string& from, const std::string& to) {
                 const std::size_t at = text.find(from);
                 ASSERT_NE(at, std::string::npos) << from;
                 text.replace(at, from.size(), to);
             };
             // 01 and 015 have the same values as 1 and 15 but other bytes. Code that parsed these
             // entries and wrote them back as numbers would lose the leading zero.
             replace("SHOWTYPENAME=1\r\n", "SHOWTYPENAME=01\r\n");
             replace("TYPEID=15\r\n", "TYPEID=015\r\n");
             std::ofstream(s.file(), std::ios::binary | std::ios::trunc) << text;
             // The session's ini was loaded before the edit. Without the reload it would still
             // hold the old text and could write that back on close.
             ASSERT_TRUE(s.ini.Reload());
             dlg& d = s.open();
             EXPECT_TRUE(d.checked(dlg::id_show_type_name));
             s.select(0);
             s.type_patterns("GTO");
             dova::test::click(d, dlg::id_save_row);
             s.close();
             const std::string after = s.bytes();
             EXPECT_NE(after.find("SHOWTYPENAME=01\r\n"), std::string::npos);
             EXPECT_NE(after.find("TYPEID=015\r\n"), std::string::npos);
             EXPECT_NE(after.find("NAMEMATCH=GTO,\r\n"), std::string::npos);
         }},
        {"a layer-type file that cannot be written is shown; the table keeps the edits",
         [](session& s) {
             const fs::path userfiles = s.file().parent_path();
             // Without write permission no file can be created in the folder. The probe then tells
             // whether the permission holds for the user running the test.
             fs::permissions(userfiles, fs::perms::owner_read | fs::perms::owner_exec);
             if (std::ofstream(userfiles / "probe").good()) {
                 // Root writes into read-only folders: a folder in the file's
                 // place makes the save fail the same way.
                 fs::remove(userfiles / "probe");
                 fs::permissions(userfiles, fs::perms::owner_all);
                 fs::remove(s.file());
                 fs::create_directory(s.file());
             }
             dlg& d = s.open();
             s.select(top_copper);
             s.type_patterns("CMP");
             dova::test::click(d, dlg::id_save_row);
             // The message box opens during the close, so its answer has to be queued first.
             s.boxes.expect(ui::id_ok);
             s.close();
             // Write permission is given back before the checks, because an ASSERT that fails
             // below would skip it, and files in a read-only folder cannot be removed.
             fs::permissions(userfiles, fs::perms::owner_all);
             ASSERT_EQ(s.boxes.texts.size(), 1u);
             EXPECT_TRUE(s.boxes.texts[0].contains(QStringLiteral("lay_type.ini"))) << s.boxes.texts[0].toStdString();
             EXPECT_FALSE(d.isVisible());
             // The failed write undoes nothing: the dialog closes and the edit stays in memory.
             EXPECT_EQ(s.table.rows[top_copper].alias_list, "CMP,");
         }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        session s;
        r.run(s);
        EXPECT_TRUE(s.runner.done());
        // Some cases do not press OK and leave their dialog visible, so it is hidden before the
        // session is torn down.
        if (s.dialog) s.dialog->hide();
    }
}

}  // namespace
