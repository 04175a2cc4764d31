#pragma once

// Placement lists on the road: the rows of a list of the fixtures (columns
// pos_x, pos_y, rotation, side, designator first), as the import dialog
// hands them over, and the main window over the built boardcore.so with
// the placement import command.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/layer_para_ex.h"
#include "dialogs/layers/layer_list_view_box.h"
#include "dialogs/layers/layer_picker.h"
#include "ui/check_list.h"
#include "ui/seams.h"
#include "ui_test_support.h"
#include "road_library.h"
#include "services/bom_user_section.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/files/placement_import.h"
#include "test_support.h"
#include "shell/files/placement_rules.h"

namespace dova::test {

// Positions in mm, as the file gives them; side "bottom" marks the bottom.
inline std::vector<PlacementRow> placement_rows(const std::filesystem::path& csv) {
    std::ifstream in(csv, std::ios::binary);
    std::string line;
    std::getline(in, line);  // the column names
    std::vector<PlacementRow> rows;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string c; std::getline(s, c, ',');) cells.push_back(c);
        if (cells.size() < 5) continue;
        PlacementRow r;
        r.x = std::stod(cells[0]);
        r.y = std::stod(cells[1]);
        r.angle = std::stod(cells[2]);
        r.ints[placement_side_field] = cells[3] == "bottom" ? 1 : 0;
        r.reference = cells[4];
        rows.push_back(r);
    }
    return rows;
}

// A document on the screen-sized canvas shown in the main window, the
// placement import command registered; report.txt goes to the test's folder.
class placement_road : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library.loaded) << "boardcore.so did not load";
        const BoardcoreExportTable& core = library.table;
        side = screen_side();
        work = new_document(core, side);
        ASSERT_NE(work, nullptr);
        attach_window(dlg, tools, clock, work, [this](int32_t id) { commands.DoCommand(id); });
        show_window(dlg, side);
        placement_links links;
        links.core = &core;
        links.work = [this] { return work; };
        links.lookup = [](std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); };
        links.report_folder = folder.path();
        links.refresh_after_layer_change = [this] { dlg.RefreshAfterLayerChange(); };
        AddPlacementImportCommand(commands, std::move(links));
    }
    void TearDown() override {
        if (work != nullptr) library.table._destroyObj(work);
    }
    // Each layer's record, by position. The texts are boardcore's and may
    // be overwritten by the next call.
    std::vector<layer_para_ex> layer_records() {
        std::vector<layer_para_ex> out;
        const int32_t n = library.table._getLayerNum(work);
        for (int32_t i = 0; i < n; ++i) {
            layer_para_ex p;
            p.index = i;
            library.table._getLayerParaEx(work, &p);
            out.push_back(p);
        }
        return out;
    }
    // A Gerber of `pads` pads read into layer 2, then copied to the pads
    // layer as the user copies them (the layer copy command, registered by
    // the test, and its layer chooser); the file's layer hidden again.
    void read_pads_to_pads_layer(const std::string& gerber_text, int32_t pads) {
        const BoardcoreExportTable& core = library.table;
        const std::filesystem::path gerber = folder.path() / "pads.gbr";
        std::ofstream(gerber, std::ios::binary) << gerber_text;
        const std::u16string path = gerber.u16string();
        constexpr int32_t gerber_file_type = 1;
        constexpr int32_t copy_to_layer = 50006;
        ASSERT_NE(core._readGerbData(work, path.c_str(), nullptr, gerber_file_type, nullptr), 0);
        dlg.RegisterNewLayers();
        ASSERT_EQ(core._getLayerNum(work), 3) << "the pads and ready-pads layers before the file's";
        ASSERT_EQ(core._getLayerObjN(work, 2), pads);
        for (int32_t i : {0, 2}) {
            core._setLayerDraw(work, i, 1);
            core._setLayerEdit(work, i, 1);
        }
        scripted_runner runner;
        ui::scoped_modal_runner use_runner{runner};
        core._EDIT_sellectLayObjectAll(work, 2);
        runner.expect([](QDialog& d) {
            auto& picker = dynamic_cast<CSelectALayer&>(d);
            picker.list().set_checked(0, true);
            picker.accept();
        });
        commands.DoCommand(copy_to_layer);
        EXPECT_TRUE(runner.done());
        ASSERT_EQ(core._getLayerObjN(work, 0), pads) << "the copy did not reach the pads layer";
        core._setLayerDraw(work, 2, 0);
    }
    // The texts the layer panel draws.
    std::vector<std::string> panel_texts() {
        std::vector<std::string> texts;
        dlg.layer_list()->set_text_recorder(
            [&texts](int, const QString& t, QPoint, QColor) { texts.push_back(t.toStdString()); });
        dlg.layer_list()->grab();
        dlg.layer_list()->set_text_recorder({});
        return texts;
    }

    road_library& library = road_library::instance();
    int32_t side = 0;
    void* work = nullptr;
    main_settings settings;
    ui::manual_clock clock;
    dova::platform::temp_folder folder = make_test_folder();
    CdovaDlg dlg{{&library.table, 230}};
    dova::tools::tool_manager tools{library.table, settings};
    command_dispatcher commands{tools, folder.path() / "clip.bn"};
};

}  // namespace dova::test
