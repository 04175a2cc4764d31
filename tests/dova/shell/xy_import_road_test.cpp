// A placement list imported as a user does it: the main window offscreen
// over the built boardcore.so with the shipped menus and English texts,
// "Import XY Placement" chosen, the program's import dialog loading a real
// KiCad placement file, roles given from the column headers' menu, Import
// pressed twice; the placement layers and the report are checked.
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dialogs/layers/import_xy_dialog.h"
#include "fs/fs.h"
#include "placement_road.h"
#include "services/definition_files.h"
#include "services/language_table.h"
#include "services/xy_list.h"
#include "shell/files/recent_projects.h"
#include "shell/files/xy_import_maker.h"
#include "shell/window/main_menus.h"
#include "ui/seams.h"
#include "ui_test_support.h"
#include "xy_import_test_support.h"

namespace {

namespace fs = std::filesystem;
using xy_dialog = CImportXYDialog;
using dova::test::click;

constexpr int rows_in_file = 129;  // the column names and 128 parts
constexpr int columns_in_file = 10;

struct layer_state {
    int32_t index;
    int32_t items;
};

class XyImportRoad : public dova::test::placement_road {
protected:
    void SetUp() override {
        placement_road::SetUp();
        texts.Load(fs::path(DOVA_LANGUAGE_DIR) / "english.ini", folder.path() / "Language" / "english.ini");
        // The command again, over the English texts, and its dialog's maker.
        placement_links links;
        links.core = &library.table;
        links.work = [this] { return work; };
        links.parent = &dlg;
        links.lookup = [this](std::u16string_view s, std::u16string_view k, std::u16string_view d) {
            return texts.GetString(s, k, d);
        };
        links.report_folder = folder.path();
        links.refresh_after_layer_change = [this] { dlg.RefreshAfterLayerChange(); };
        AddPlacementImportCommand(commands, std::move(links));
        AddXyImportDialog();
        menu_settings.SetWriter([](const fs::path&, std::string_view) { return true; });
        records = LoadToolbarAndMenuDefinitions(DOVA_RESOURCES_DIR);
        dlg.BuildMenusAndToolbars(records, texts, recent, {});
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        RemoveXyImportDialog();
        if (QMenu* menu = CxyListCtrl::role_menu()) menu->hide();
        placement_road::TearDown();
    }

    QAction* menu_action(int32_t id) {
        for (QAction* a : dlg.menu_bar()->findChildren<QAction*>())
            if (CommandOf(a) == id && a->menu() == nullptr) return a;
        return nullptr;
    }
    // The role menu of a column's header, as a user opens it, and one entry taken.
    void give_role(xy_dialog& d, int column, int role) {
        QHeaderView* head = d.list().header();
        QTest::mouseClick(head->viewport(), Qt::RightButton, {},
                          QPoint(head->sectionViewportPosition(column) + 5, head->height() / 2));
        QMenu* menu = CxyListCtrl::role_menu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->isVisible());
        ASSERT_GT(menu->actions().size(), role);
        menu->actions()[role]->trigger();
        menu->hide();
    }
    // Layers by name, with their item counts. Boardcore hands the records
    // out by a cursor of its own, which starts again after the walk's end:
    // walked to the end, so the window's next walk starts at the first layer.
    std::map<std::string, layer_state> layers() {
        std::map<std::string, layer_state> out;
        layer_para_ex p;
        while (library.table._getLayerParaEx(work, &p) != 0) out[p.name ? p.name : ""] = {p.index, p.item_count};
        return out;
    }
    std::vector<std::string> report_lines() {
        const std::string bytes = dova::platform::read_file(folder.path() / "report.txt").value_or("");
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(bytes.substr(start, end - start));
        return lines;
    }
    static bool ends_with(const std::string& line, const std::string& tail) { return line.ends_with(tail); }

    language_table texts;
    CIni menu_settings;
    definition_records records;
    recent_project_list recent{menu_settings};
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    dova::test::scripted_box box;
    ui::scoped_message_box use_box{box};
    dova::test::scripted_open_file files;
    ui::scoped_file_dialogs use_files{files};
};

TEST_F(XyImportRoad, AKiCadPlacementListBecomesTheTopPlacementLayer) {
    const fs::path csv = dova::test::fixture("xy/openrpncalc-main/main.kicad_pcb_positions.csv");
    files.answers.push_back(QString::fromStdString(csv.string()));

    runner.expect([&](QDialog& shown) {
        auto* d = dynamic_cast<xy_dialog*>(&shown);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Import XY Placement");
        click(*d, xy_dialog::id_file);
        CxyListCtrl& list = d->list();
        ASSERT_EQ(list.topLevelItemCount(), rows_in_file);
        // The column names and the parts alike fill ten columns: the byte
        // order mark is gone and empty fields keep their places.
        ASSERT_EQ(list.columnCount(), 1 + columns_in_file);
        EXPECT_EQ(list.topLevelItem(0)->text(1), "pos_x");
        EXPECT_EQ(list.topLevelItem(0)->text(10), "mount_type");
        EXPECT_EQ(list.topLevelItem(1)->text(5), "BT1");
        EXPECT_EQ(list.topLevelItem(1)->text(6), "");
        EXPECT_EQ(list.topLevelItem(1)->text(8), "BAT_BC-2013");
        EXPECT_EQ(list.topLevelItem(1)->text(10), "smt");

        give_role(*d, 1, xy_role_x);
        give_role(*d, 2, xy_role_y);
        give_role(*d, 3, xy_role_angle);
        give_role(*d, 4, xy_role_side);
        give_role(*d, 5, xy_role_designator);
        give_role(*d, 8, xy_role_package);
        give_role(*d, 10, xy_role_mount);
        const QTreeWidgetItem* head = list.headerItem();
        EXPECT_EQ(head->text(1), "X");
        EXPECT_EQ(head->text(5), "Designator");
        EXPECT_EQ(head->text(8), "Package");
        EXPECT_EQ(head->text(6), "");
        EXPECT_FALSE(d->item(xy_dialog::id_top)->isVisible());
        dova::test::save_screenshot(*d, "xy_import_dialog");

        click(*d, xy_dialog::id_import);
        auto after = layers();
        ASSERT_TRUE(after.count("top x/y 1"));
        ASSERT_TRUE(after.count("bot x/y 1"));
        const int32_t layers_after = library.table._getLayerNum(work);
        const layer_state top = after["top x/y 1"];
        EXPECT_EQ(top.items, 128);
        EXPECT_EQ(after["bot x/y 1"].items, 0);
        double box_in[4] = {};
        library.table._getPCBLayRect(work, box_in, top.index, top.index);
        // The outermost parts' positions, widened by at most a pad [mm].
        constexpr double pad_mm = 2.0, exact = 1e-6;
        EXPECT_LE(box_in[0] * 25.4, 51.0 + exact);
        EXPECT_GE(box_in[0] * 25.4, 51.0 - pad_mm);
        EXPECT_GE(box_in[2] * 25.4, 105.974 - exact);
        EXPECT_LE(box_in[2] * 25.4, 105.974 + pad_mm);
        EXPECT_LE(box_in[1] * 25.4, -169.5 + exact);
        EXPECT_GE(box_in[1] * 25.4, -169.5 - pad_mm);
        EXPECT_GE(box_in[3] * 25.4, -43.0 - exact);
        EXPECT_LE(box_in[3] * 25.4, -43.0 + pad_mm);

        // The report: rows to read, imported, discarded, and the header's row.
        const std::vector<std::string> lines = report_lines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_TRUE(ends_with(lines[0], "129")) << lines[0];
        EXPECT_TRUE(ends_with(lines[1], "128")) << lines[1];
        EXPECT_TRUE(ends_with(lines[2], "1")) << lines[2];
        EXPECT_EQ(lines[3], "    1");

        // Again, with the dialog still open: the same pair is refilled.
        click(*d, xy_dialog::id_import);
        auto again = layers();
        EXPECT_EQ(library.table._getLayerNum(work), layers_after);
        EXPECT_FALSE(again.count("top x/y 2"));
        EXPECT_EQ(again["top x/y 1"].items, 128);
        EXPECT_EQ(again["bot x/y 1"].items, 0);
        EXPECT_EQ(report_lines().size(), 4u);
        EXPECT_TRUE(d->isVisible());
        click(*d, xy_dialog::id_exit);
    });
    QAction* item = menu_action(import_xy_command);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Import XY Placement");
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_TRUE(runner.done());
    EXPECT_EQ(files.asked, std::vector<std::string>{"Open X/Y |All Files (*)"});
    EXPECT_TRUE(box.texts.empty()) << box.texts.front().toStdString();
    // The layer list and the board show the placements once the dialog is closed.
    std::vector<std::string> listed;
    for (const layer_para_ex& r : dlg.LayerPanel().records()) listed.push_back(r.name ? r.name : "");
    EXPECT_EQ(listed, (std::vector<std::string>{"PADS", "ReadyPads", "top x/y 1", "bot x/y 1"}));
    dlg.FitViewToBoard();
    const fs::path shots = fs::path(DOVA_SCREENSHOTS_DIR) / "xy_import_road";
    fs::create_directories(shots);
    EXPECT_TRUE(dlg.grab().save(QString::fromStdString((shots / "placement_layers.png").string())));
}

}  // namespace
