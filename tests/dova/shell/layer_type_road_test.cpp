// The layer-type settings as a user reaches them: the program started over
// the built libraries on an offscreen screen, Settings -> Program settings
// -> layer type recognition; "CMP" taught to top copper with a new colour;
// then a Gerber file named board.cmp opened through File -> Open is read as
// top copper in that colour.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/layers/layer_type_color_box.h"
#include "dialogs/layers/layer_type_settings.h"
#include "dialogs/layers/layer_type_table.h"
#include "fs/fs.h"
#include "gerber_input_test_support.h"
#include "services/image_pack.h"
#include "services/main_settings.h"
#include "services/settings_dialog.h"
#include "services/settings_files.h"
#include "services/shortcut_table.h"
#include "shell/files/import_file_list.h"
#include "shell/startup/dova_start.h"
#include "shell/window/main_menus.h"
#include "shell/window/main_window.h"
#include "test_support.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;

// Runs the whole program in a temporary folder, with scripts in place of the user. The fixture
// lays out the libraries, menu files and ini file for the start and owns the settings objects,
// which it hands over through a startup_context; the test then looks into those objects to see
// what the dialogs changed. Dialog steps and the file choice are queued before the menu action
// that sets them off, because triggering it is what uses them. The second half depends on the
// first: the opened file is recognised through the pattern saved there.
constexpr int32_t program_settings_command = 60051;
// Zero-based index, both in the dialog's list and in layer_types.rows. The ini sections count from
// one, so row 8 is stored under LAYER_TYPE_STRING9. The row is not the type number, which is 11
// here.
constexpr int top_copper_row = 8;
constexpr int32_t top_copper_type = 11;
constexpr uint32_t new_colour = 0xC04020;  // 0x00BBGGRR
// The same colour as above with red first: 0xC04020 splits into blue C0, green 40 and red 20.
const QColor new_qt_colour(0x20, 0x40, 0xC0);

// The stream is a temporary that closes at the end of its statement, so the bytes are written out
// before the function returns. Binary mode keeps the line ends exactly as given.
void write_file(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Passes over an action that opens a submenu even if its command number matches, so the result is
// an item that can be triggered. Returns null when nothing matches; callers assert on that first.
QAction* menu_action(CdovaDlg& dlg, int32_t id) {
    for (QAction* a : dlg.menu_bar()->findChildren<QAction*>())
        if (CommandOf(a) == id && a->menu() == nullptr) return a;
    return nullptr;
}

class LayerTypeRoad : public ::testing::Test {
protected:
    // Has to finish before StartDova, which works from this folder. copy_file throws when a source
    // is missing or the target already exists, so a library that was not built fails the test here
    // and not somewhere in the start.
    void SetUp() override {
        const fs::path built = dova::platform::program_folder();
        for (const char* name : {"boardcore.so", "polycalc.so", "polyclip.so", "boardpaint.so", "gerberread.so",
                                 "drillread.so"})
            fs::copy_file(built / name, program() / name);
        const fs::path resources = DOVA_RESOURCES_DIR;
        for (const char* name : {"dova_menu.bn", "dova_btn_tps.bn", "dova_btn_lps.bn"})
            fs::copy_file(resources / name, program() / name);
        write_file(program() / "userfiles" / "env_dova.ini", "[DOVA_MAIN]\r\nVIEW_TIP=0\r\n");
        // SetUp puts no lay_type.ini into the folder, so the entry read back from this path at the
        // end of the test comes from the run itself.
        layer_ini.SetMakeFolderOnSave(true);
        layer_ini.Load(program() / "userfiles" / "lay_type.ini");
    }
    const fs::path& program() const { return folder.path(); }

    // The picture callback captures this, so the fixture must outlive the session. It does,
    // because the session is a local of the test body.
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
            .open_files = {},
            .add_command_handlers = {},
            .end_process = [](int) {},
            .load_bom_match_database = {},
            .list_lmd_jobs = {},
            .load_part_display_settings = {},
        };
    }

    // Declared first because files and pictures build their paths from it in their initialisers.
    // Members are destroyed in reverse order, so the folder also goes last.
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    definition_records records;
    shortcut_tables shortcuts;
    main_settings settings;
    settings_files files{service_folders{folder.path(), folder.path()}};
    CIni layer_ini;
    layer_type_table layer_types;
    image_pack pictures{image_pack_places{folder.path() / "picpack.so", DOVA_IMAGES_DIR}};
};

TEST_F(LayerTypeRoad, CmpTaughtToTopCopperTypesAndColoursTheOpenedFile) {
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    dova::test::scripted_box boxes;
    ui::scoped_message_box use_boxes{boxes};
    dova::test::scripted_file_choice choice;
    ui::scoped_file_dialogs use_choice{choice};

    start_result started = StartDova(context(), {}, "/");
    ASSERT_NE(started.session, nullptr);
    CdovaDlg& dlg = started.session->window();
    QAction* settings_item = menu_action(dlg, program_settings_command);
    ASSERT_NE(settings_item, nullptr);
    // Triggering a disabled action does nothing, so without this check the failure would show up
    // only later, as scripted dialogs that never ran.
    ASSERT_TRUE(settings_item->isEnabled());

    // The scripts run in the order queued: this one opens the layer-type dialog from the settings
    // dialog, and the next one plays that dialog. A failed ASSERT inside a script leaves only the
    // lambda, not the test.
    runner.expect([](QDialog& d) {
        ASSERT_STREQ(d.metaObject()->className(), "CDialog_setting");
        dova::test::click(static_cast<ui::dlg_base&>(d), CDialog_setting::id_layer_types);
        dova::test::click(static_cast<ui::dlg_base&>(d), ui::id_ok);
    });
    runner.expect([&runner](QDialog& d) {
        auto* types = dynamic_cast<C_Dialog_get_lay_type_strs*>(&d);
        ASSERT_NE(types, nullptr);
        CxLayerColorBox& list = types->list();
        const QRect row = list.item_rect(top_copper_row);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row.center());
        ASSERT_EQ(types->text(C_Dialog_get_lay_type_strs::id_patterns), QStringLiteral("GTL\nTL\nCS\nTOP\nF_CU\nCOPPER_SIGNAL_TOP\nTOPLAYER\n"));
        // The box holds one pattern per line, while the stored form ends each pattern with a
        // comma: these five lines become "GTL,TL,CS,TOP,CMP,". The row has to be selected first,
        // as the patterns shown and saved are those of the selected row.
        types->set_text(C_Dialog_get_lay_type_strs::id_patterns, QStringLiteral("GTL\nTL\nCS\nTOP\nCMP\n"));
        dova::test::click(*types, C_Dialog_get_lay_type_strs::id_save_row);

        // Centre of a square as wide as the row is high, lying just right of the check area. This
        // click must be queued for after the row's patterns are saved, and the picker's script
        // must be in place before it, since the click opens the picker.
        const QPoint swatch(row.left() + ui::check_list::check_area_px + row.height() / 2, row.center().y());
        runner.expect([](QDialog& picker) {
            dynamic_cast<QColorDialog&>(picker).setCurrentColor(new_qt_colour);
            picker.accept();
        });
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, swatch);
        // The list shows the new colour in the row's left swatch.
        const QImage shot = d.grab().toImage();
        dova::test::save_picture(shot, "layer_type_settings");
        // The swatch point is in viewport coordinates but the picture covers the whole dialog, so
        // it is mapped before the pixel is read.
        const QPoint in_dialog = list.viewport()->mapTo(&d, swatch);
        EXPECT_EQ(shot.pixelColor(in_dialog), new_qt_colour);
        const QPoint other_row = list.viewport()->mapTo(&d, QPoint(swatch.x(), list.item_rect(0).center().y()));
        EXPECT_EQ(shot.pixelColor(other_row), QColor(0x80, 0x00, 0xFF));  // top silkscreen's 0xFF0080
        dova::test::click(*types, ui::id_ok);
    });
    settings_item->trigger();
    EXPECT_TRUE(runner.done());
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(layer_types.rows[top_copper_row].alias_list, "GTL,TL,CS,TOP,CMP,");
    EXPECT_EQ(static_cast<uint32_t>(layer_types.rows[top_copper_row].colour), new_colour);
    CIni stored;
    stored.Load(program() / "userfiles" / "lay_type.ini");
    EXPECT_EQ(stored.Lookup("LAYER_TYPE_STRING9", "NAMEMATCH"), "GTL,TL,CS,TOP,CMP,");

    // File -> Open with a copper layer under a name only the new pattern knows.
    const fs::path board = folder.path() / "boards" / "board.cmp";
    fs::create_directories(board.parent_path());
    fs::copy_file(dova::test::fixture("gerber/boards/core/core.GTL"), board);
    QAction* open_item = menu_action(dlg, import_auto_command);
    ASSERT_NE(open_item, nullptr);
    choice.answer({board});
    open_item->trigger();
    QElapsedTimer clock;
    clock.start();
    // The file may still be loading when trigger returns, so events are pumped until a third layer
    // appears or 60 seconds have passed. The assertion after the loop tells the two apart.
    while (dlg.LayerPanel().count() < 3 && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(dlg.LayerPanel().count(), 3) << "board.cmp was not read";
    const layer_para_ex* read = dlg.LayerPanel().record(2);
    ASSERT_NE(read, nullptr);
    // The fixture's own name ends in GTL, but the copy is called board.cmp, so type 11 shows that
    // the new pattern matched, and that it did so regardless of case.
    EXPECT_EQ(read->kind, top_copper_type);
    EXPECT_EQ(read->colour, new_colour);
    EXPECT_TRUE(boxes.texts.empty());
    dova::test::save_screenshot(dlg, "layer_type_settings_board");
}

}  // namespace
