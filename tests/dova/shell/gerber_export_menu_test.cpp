// "Export Gerber" as a user runs it: the main window offscreen with its
// shipped menus over the recording boardcore, the layer export dialog and
// its format dialog made by the program's makers and played by a script;
// what the writer is handed is what the user chose.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/layers/gerber_format.h"
#include "dialogs/layers/layer_export.h"
#include "export_fixture.h"
#include "layer_dialog_test_support.h"
#include "services/definition_files.h"
#include "services/language_table.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/files/recent_projects.h"
#include "shell/output/export_commands.h"
#include "shell/output/gerber_output.h"
#include "shell/output/layer_export_maker.h"
#include "shell/window/main_menus.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"

namespace {

namespace fs = std::filesystem;
using dlg = CForm_expert_sel_lay_path;
using fmt = CGBR_Out_fmt_form;
using dova::test::click;
using dova::test::script;

const std::string saved_box = "owned \xe6\x8f\x90\xe7\xa4\xba: \xe6\x88\x90\xe5\x8a\x9f\xe8\xbe\x93\xe5\x87\xba" "gbr!";

// Runs the real command path: a triggered menu action reaches the window's command handler, which
// passes its id to the dispatcher, whose export command opens the dialog and ends in the writer.
// Dialog scripts are queued on the runner before the trigger, because the dialogs are played
// inside it; the recorded calls and boxes are compared afterwards.
class GerberExportMenu : public dova::test::ExportFixture {
protected:
    GerberExportMenu() {
        out = folder.path() / "out";
        fs::create_directory(out);
        make_board({"PADS", "ReadyPads", "top.art", "bottom"});
        dlg_.SetWork(&work_token);
        dlg_.SetCommandHandler([this](int32_t id) { commands.DoCommand(id); });
        // Reports success and stores nothing, so the recent project list can save its settings
        // without touching a file.
        menu_settings.SetWriter([](const fs::path&, std::string_view) { return true; });
        records = LoadToolbarAndMenuDefinitions(DOVA_RESOURCES_DIR);
        dlg_.BuildMenusAndToolbars(records, texts, recent, {});
        dlg_.RegisterNewLayers();
        export_links l = WindowExportLinks(dlg_, table, settings, ini, links.lookup, [] { return std::string(); });
        l.folders = folders.get();
        // Must come before AddExportCommands, which takes the same links by move and leaves l
        // unusable.
        AddLayerExportDialog(l);
        AddExportCommands(commands, std::move(l));
        dlg_.resize(790, 740);
        dlg_.show();
    }
    // The destructor body runs before any member or the base fixture is destroyed, so the
    // registered dialog maker is gone before the window and settings its links were built from.
    ~GerberExportMenu() override { RemoveLayerExportDialog(); }

    QAction* menu_action(int32_t id) {
        // findChildren searches recursively, so actions inside nested submenus are found too. An
        // action that itself opens a submenu is skipped; an id with no match gives nullptr.
        for (QAction* a : dlg_.menu_bar()->findChildren<QAction*>())
            if (CommandOf(a) == id && a->menu() == nullptr) return a;
        return nullptr;
    }
    // The format dialog: Metric, integer "3", decimal "4", OK.
    void expect_metric_3_4() {
        runner.expect([](QDialog& shown) {
            // Casting to a reference throws std::bad_cast when another dialog turns up, so a wrong
            // order of dialogs cannot pass unnoticed.
            auto& f = dynamic_cast<fmt&>(shown);
            click(f, fmt::id_metric);
            for (auto [id, text] : {std::pair{fmt::id_int_digits, "3"}, std::pair{fmt::id_dec_digits, "4"}}) {
                auto* box = qobject_cast<QComboBox*>(f.item(id));
                const int at = box->findText(text);
                box->setCurrentIndex(at);
                // Qt emits activated only for a user's pick, not for setCurrentIndex, so the
                // script emits it by hand to reach what listens for it.
                emit box->activated(at);
            }
            click(f, 1);
        });
    }
    // Builds the line the recording writer should log: call(2, "top.art", 0, "1 1 3 3 4 0") gives
    // "_si_out_gbr(2,<out>/top.art,1 1 3 3 4 0,oblong 0,mode 0,X005000Y-002500)". The oblong flag
    // and the coordinate text are the same for every expected call.
    std::string call(int layer, const std::string& name, int mode, const char* format) const {
        return "_si_out_gbr(" + std::to_string(layer) + "," + (out / name).string() + "," + format +
               ",oblong 0,mode " + std::to_string(mode) + ",X005000Y-002500)";
    }

    fs::path out;
    CIni menu_settings;
    language_table texts;
    definition_records records;
    recent_project_list recent{menu_settings};
    CdovaDlg dlg_{{&table, 230}};
    // Declared before commands, which is constructed from it, and so destroyed after it.
    dova::tools::tool_manager tools{table, settings};
    command_dispatcher commands{tools, folder.path() / "clip.bn"};
};

TEST_F(GerberExportMenu, ExportGerberWritesTheCheckedLayersUnderTheTypedNamesInTheChosenFormat) {
    runner.expect([this](QDialog& shown) {
        auto& d = dynamic_cast<dlg&>(shown);
        EXPECT_EQ(dova::test::row_texts(d.list()), (std::vector<QString>{"PADS", "ReadyPads", "top.art", "bottom"}));
        dova::test::tick(d.list(), 2);
        dova::test::tick(d.list(), 3);
        // Only row 3 is renamed: the typed "bot" reaches the writer as "bot.gbr", while row 2
        // keeps its own name "top.art" with no second extension.
        dova::test::select(d.list(), 3);
        QTest::keyClicks(&d.editor(), "bot");
        QTest::keyClick(&d.editor(), Qt::Key_Return);
        // The answer for the folder dialog has to be in place before the browse click asks for it.
        dialogs.folders = {QString::fromStdString(out.string())};
        click(d, dlg::id_browse);
        // Queued before the format click, since that click runs the format dialog to its end
        // before returning.
        expect_metric_3_4();
        click(d, dlg::id_format);
        dova::test::save_screenshot(d, "gerber_export_menu");
        click(d, 1);
    });
    QAction* item = menu_action(export_gerber_command);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Export Gerber");
    item->trigger();
    // Against the default "1 0 3 3 5 0" of the other test, the second number turns 1 and the fifth
    // turns 4, which shows that the choices in the format dialog arrived.
    EXPECT_EQ(script().calls, (std::vector<std::string>{call(2, "top.art", 0, "1 1 3 3 4 0"),
                                                         call(3, "bot.gbr", 0, "1 1 3 3 4 0")}));
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{saved_box}));
    // The browsed folder is also remembered in the settings.
    EXPECT_EQ(ini.Lookup("DOVA_EXP", "gbr_path"), out.string());
}

TEST_F(GerberExportMenu, TheOtherTwoLayerCommandsPassTheirModesAndCancelWritesNothing) {
    for (auto [id, mode] : {std::pair{export_gerber_selected_command, 1}, std::pair{export_gerber_to1_command, 2}}) {
        SCOPED_TRACE(id);
        // Both passes share one fixture and compare whole lists, so leftovers of the first would
        // fail the second.
        script().calls.clear();
        boxes.shown.clear();
        // On the first pass there is no such file; remove then just returns false.
        fs::remove(out / "PADS.gbr");  // the recording writer made it
        runner.expect([this](QDialog& shown) {
            auto& d = dynamic_cast<dlg&>(shown);
            dova::test::tick(d.list(), 0);
            d.set_text(dlg::id_folder, QString::fromStdString(out.string()));
            click(d, 1);
        });
        QAction* item = menu_action(id);
        ASSERT_NE(item, nullptr);
        item->trigger();
        // The first layer's oblong flag is the settings' (0 here); the
        // format is the defaults'.
        EXPECT_EQ(script().calls, std::vector<std::string>{call(0, "PADS.gbr", mode, "1 0 3 3 5 0")});
        EXPECT_EQ(boxes.shown, (std::vector<std::string>{saved_box}));
    }

    script().calls.clear();
    boxes.shown.clear();
    runner.expect([](QDialog& shown) {
        auto& d = dynamic_cast<dlg&>(shown);
        // Every layer is ticked before Cancel, so the empty call list comes from cancelling and
        // not from an empty choice.
        click(d, dlg::id_select_all);
        click(d, 2);
    });
    menu_action(export_gerber_command)->trigger();
    EXPECT_TRUE(script().calls.empty());
    EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
