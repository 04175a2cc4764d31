// The laser output settings and the part display settings on the road: the
// main window offscreen over the built boardcore.so. Command 20015 on a
// board whose ready pads hold items asks for the file, then shows the laser
// settings, whose Cancel writes nothing; command 60081 shows the part
// display settings, a click on a swatch opens the colour picker, and OK
// writes the set, which the command hands to boardcore again.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs/checks/laser_settings.h"
#include "dialogs/layers/layer_color_box.h"
#include "dialogs/layers/layer_type_table.h"
#include "dialogs/parts/part_display.h"
#include "export_fixture.h"
#include "placement_road.h"
#include "services/part_display_settings.h"
#include "shell/commands/handler_commands.h"
#include "shell/launch/laser_settings_maker.h"
#include "shell/launch/part_display_maker.h"
#include "shell/output/export_commands.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t export_lmd_command = 20015;
constexpr int32_t part_display_command = 60081;
constexpr int32_t gerber_file_type = 1;
constexpr int32_t move_selection_into_layer = 1006;
constexpr int32_t select_layer_items = -4;
constexpr int32_t clear_selection = 0;

// Answers with the third argument, the default text, whatever the first two ask for, so the
// captions the tests compare depend on no language file.
const text_lookup defaults = [](std::u16string_view, std::u16string_view, std::u16string_view d) {
    return std::u16string(d);
};

class LaserPartRoad : public dova::test::placement_road {
protected:
    void SetUp() override {
        placement_road::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the links below would be built over a window or library that is not ready.
        if (HasFatalFailure()) return;
        env.Load(folder.path() / "env_dova.ini");
        export_links l = WindowExportLinks(dlg, library.table, settings, env, defaults, [] { return std::string(); });
        AddExportCommands(commands, std::move(l));
        // The operation is recorded before it is passed on to the real boardcore, so a test can
        // compare the order of the calls while they still take effect. Both lambdas capture this
        // fixture, which is why TearDown has to replace the links with empty ones.
        SetPartDisplayLinks({&env,
                             [this](int32_t op, int32_t* ints, double* doubles) {
                                 ops.push_back(op);
                                 library.table._all_funs_type(nullptr, op, ints, doubles, nullptr);
                             },
                             [this] { return settings.g_xy_txt_height; }});
        handler_command_links h;
        h.load_part_display_settings = [] { LoadPartDisplaySettings(); };
        state = AddHandlerCommands(commands, dlg, std::move(h));
        AddLaserSettingsDialog(env, settings, folder.path(), defaults);
        AddPartDisplayDialog(env, types, defaults);
    }
    // Undoes what outlives one test: the two registered dialogs, the links that capture this
    // fixture and the shared part display set, which would otherwise carry a picked colour into
    // the next test. The handler state goes before the base TearDown because it was made from the
    // base's commands and window.
    void TearDown() override {
        RemoveLaserSettingsDialog();
        RemovePartDisplayDialog();
        SetPartDisplayLinks({});
        PartDisplaySettings() = part_display_settings{};
        // The checks of a scripted window sit inside its callback, so a window that never opened
        // would otherwise pass silently.
        EXPECT_TRUE(runner.done()) << "a scripted window was never run";
        state.reset();
        placement_road::TearDown();
    }

    // Four pads read as a Gerber layer and moved onto the ready pads.
    void ready_pads() {
        const fs::path gerber = folder.path() / "pads.gtp";
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before boardcore reads them. With four decimals in inches, X1000 is 0.1 in, which puts
        // the 0.060 by 0.030 in pads at 0.1 and 0.2 in on both axes.
        std::ofstream(gerber, std::ios::binary) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10R,0.060X0.030*%\nD10*\n"
                                                   "X1000Y1000D03*\nX2000Y1000D03*\nX1000Y2000D03*\nX2000Y2000D03*\n"
                                                   "M02*\n";
        const std::u16string wide = gerber.u16string();
        ASSERT_NE(library.table._readGerbData(work, wide.c_str(), nullptr, gerber_file_type, nullptr), 0);
        dlg.RegisterNewLayers();
        // The layer just read is the last one, hence the count less one.
        const int32_t layer = library.table._getLayerNum(work) - 1;
        library.table._get_findpads(work, -1, select_layer_items, layer, 0, 0, nullptr, nullptr, 0, 0);
        const double ready = 1.0;
        // The move acts on the current selection, so it must follow the select call and precede
        // the clear. The target layer index travels as a double, here 1.0 for layer 1.
        library.table._EDIT_sellecDO(work, move_selection_into_layer, &ready, 0);
        library.table._EDIT_sellecDO(work, clear_selection, nullptr, 0);
        dlg.SyncLayerList();
        dlg.RefillLayerList();
        // The output asks before writing a job of an empty ready layer.
        const layer_para_ex* ready_record = dlg.LayerPanel().record(1);
        ASSERT_NE(ready_record, nullptr);
        ASSERT_GT(ready_record->item_count, 0);
    }

    CIni env;
    layer_type_table types;
    std::vector<int32_t> ops;
    std::shared_ptr<handler_commands> state;
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    dova::test::scripted_box boxes;
    ui::scoped_message_box use_boxes{boxes};
    dova::test::scripted_save_dialogs files;
    ui::scoped_file_dialogs use_files{files};
};

TEST_F(LaserPartRoad, TheLmdOutputAsksForItsSettingsAfterTheFileAndCancelWritesNothing) {
    ready_pads();
    // The assertions in ready_pads leave only that helper, so the test has to stop itself.
    if (HasFatalFailure()) return;
    const fs::path out = folder.path() / "out" / "job";
    // Only the parent folder is made; "job" is the file name chosen. The folder starts empty, so
    // finding it empty afterwards shows that nothing was written under any extension.
    fs::create_directories(out.parent_path());
    files.answers.push_back(QString::fromStdString(out.string()));
    // Runs while DoCommand is still inside the dialog, so the one recorded file request proves
    // that the file was asked for first.
    runner.expect([this](QDialog& d) {
        auto* laser = qobject_cast<c_dialog_lmd_config_exp*>(&d);
        ASSERT_NE(laser, nullptr) << "the laser settings are the program's";
        EXPECT_EQ(files.asked.size(), 1u) << "the file is chosen first";
        EXPECT_EQ(laser->text(c_dialog_lmd_config_exp::id_spot), QStringLiteral("0.03"));
        dova::test::save_screenshot(*laser, "laser_job_dialog");
        dova::test::click(*laser, 2);
    });
    commands.DoCommand(export_lmd_command);
    EXPECT_TRUE(fs::is_empty(out.parent_path()));
    EXPECT_FALSE(env.Lookup("dialog_lmd_config_exp", "selectjob"));
}

TEST_F(LaserPartRoad, ThePartDisplayCommandPicksAColourAndOkWritesTheSet) {
    runner.expect([this](QDialog& d) {
        auto* parts = qobject_cast<CDialog_Part_View_setting*>(&d);
        ASSERT_NE(parts, nullptr) << "the part display settings are the program's";
        dova::test::save_screenshot(*parts, "part_display");
        // The picker's script is added from within the outer one because the picker opens during
        // the mouse click below, before this callback returns.
        runner.expect([](QDialog& picker) {
            ASSERT_NE(qobject_cast<QColorDialog*>(&picker), nullptr);
            EXPECT_EQ(picker.windowTitle(), QStringLiteral("Select Color : "));
            static_cast<QColorDialog&>(picker).setCurrentColor(QColor(0, 128, 255));
            picker.done(ui::id_ok);
        });
        // The row's rectangle is used in viewport coordinates. The click lands half a row height
        // past a 14 pixel indent, on the swatch and not on the row's text.
        const QRect row = parts->list().item_rect(3);
        QTest::mouseClick(parts->list().viewport(), Qt::LeftButton, {},
                          QPoint(row.left() + 14 + row.height() / 2, row.center().y()));
        dova::test::click(*parts, 1);
    });
    commands.DoCommand(part_display_command);
    // Colours are stored with red in the lowest byte: 0, 128, 255 becomes 0 + 128 * 256 + 255 *
    // 65536 = 0xFF8000, written in decimal as 16744448.
    EXPECT_EQ(env.Lookup("DOVA_ENV_PIN_color", "PartName"), std::to_string(0xFF8000));
    // This colour was not touched, so its presence shows that OK writes the whole set and not just
    // the changed row; 8388863 is 0x8000FF, red 255, green 0, blue 128.
    EXPECT_EQ(env.Lookup("DOVA_ENV_PIN_color", "PinColor"), "8388863");
    EXPECT_EQ(env.Lookup("DOVA_ENV_PIN_show", "showangle"), "1");
    // The command hands the set to boardcore after the dialog.
    EXPECT_EQ(ops, (std::vector<int32_t>{part_view_operation, xy_text_height_operation}));
    // The set in memory must agree with the file: row 3 of the list is entry 3 of the colours,
    // saved under PartName.
    EXPECT_EQ(PartDisplaySettings().colours[3], 0xFF8000);
}

}  // namespace
