// The measurement flag on the road: the main window offscreen over the
// built boardcore.so with the program's flag builder. The command, three
// clicks on the board view and the flag is one pad of a new "measure" layer
// the layer panel shows; the history is empty, so no undo takes the pad
// apart again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "placement_road.h"
#include "services/base64.h"
#include "shell/commands/view_commands.h"
#include "shell/view/image_view.h"
#include "tools/measure_flag_tool.h"
#include "tools/tool_manager.h"
#include "tools/tool_roster.h"
#include "view_mouse.h"

namespace {

using dova::tools::tool_id;

class MeasureFlagRoad : public dova::test::placement_road {
protected:
    void SetUp() override {
        placement_road::SetUp();
        if (HasFatalFailure()) return;
        view_command_links links;
        links.parent = &dlg;
        AddViewCommands(commands, std::move(links));
        tools.RedrawBoard();
        QCoreApplication::processEvents();
    }
    void move(QPoint p) { dova::test::move_over_view(dlg.board_view(), p); }
    void click(QPoint p) { dova::test::click_on_view(dlg.board_view(), p); }
    QImage view_image() const { return dlg.board_view()->grab().toImage(); }
    // Pixels that differ between two pictures inside a box.
    static int changed(const QImage& a, const QImage& b, QRect box) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return n;
    }
};

TEST_F(MeasureFlagRoad, ThreeClicksPutTheFlagOntoTheMeasureLayerAsOnePad) {
    const BoardcoreExportTable& core = library.table;
    const QImage before = view_image();
    commands.DoCommand(63116);
    ASSERT_TRUE(tools.is_current(tool_id::measurepp_addflg));
    const geo_point first = tools.to_board({200, 320});

    click({200, 320});
    click({520, 320});
    move({360, 240});
    // The flag follows the cursor before it is placed.
    QCoreApplication::processEvents();
    const QImage preview = view_image();
    EXPECT_GT(changed(before, preview, QRect(200, 200, 321, 130)), 100);
    click({360, 240});
    EXPECT_TRUE(tools.is_current(tool_id::select));
    // The new layer leaves the view where the user put the flag.
    EXPECT_EQ(tools.to_device(first).x, 200);
    EXPECT_EQ(tools.to_device(first).y, 320);

    // The layer panel shows the new layer, which holds one item: the pad.
    const std::vector<layer_para_ex>& records = dlg.LayerPanel().records();
    int32_t measure = -1, measure_layers = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].kind != dova::tools::measure_layer_kind) continue;
        measure = static_cast<int32_t>(i);
        ++measure_layers;
    }
    ASSERT_EQ(measure_layers, 1) << "one measure layer in the layer panel";
    EXPECT_EQ(core._getLayerNum(work), static_cast<int32_t>(records.size()));
    EXPECT_STREQ(records[static_cast<std::size_t>(measure)].name, "measure");
    EXPECT_EQ(records[static_cast<std::size_t>(measure)].extra_param, 1);
    ASSERT_GT(dlg.layer_list()->count(), measure);
    EXPECT_EQ(dlg.layer_list()->item(measure)->text(), QStringLiteral("measure"));
    int32_t selected = -1;
    EXPECT_EQ(core._getLayerObjNum(work, measure, &selected), 1);

    // The pad carries the flag's record in its label: listed as a flagged
    // flash (pairs of pointers: flash, label).
    const char** flagged = nullptr;
    ASSERT_EQ(core._get_dis_flgs(work, measure, &flagged, nullptr), 1);
    ASSERT_NE(flagged, nullptr);
    const std::string label = flagged[1];
    ASSERT_EQ(label.rfind("dflg:D", 0), 0u) << label;
    std::size_t decoded = 0;
    const std::optional<std::string> bytes = Base64Decode(std::string_view(label).substr(6), decoded);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_EQ(bytes->size(), sizeof(dova::tools::MeasureFlagRecord));
    dova::tools::MeasureFlagRecord record;
    std::memcpy(&record, bytes->data(), sizeof record);
    // Packed fields read into aligned locals.
    const int32_t orientation = record.orientation;
    const geo_point a = record.first;
    const double length = record.measured_length;
    EXPECT_EQ(orientation, 2);  // across, the label above
    EXPECT_EQ(a.x, first.x);
    EXPECT_NEAR(length, tools.to_board({520, 320}).x - first.x, 1e-9);

    // Nothing to undo or redo.
    uint8_t can_undo = 1, can_redo = 1;
    core._EDIT_canUnDoReDo(work, &can_undo, &can_redo);
    EXPECT_EQ(can_undo, 0);
    EXPECT_EQ(can_redo, 0);

    // The board picture shows the flag where the preview showed it.
    tools.RedrawBoard();
    QCoreApplication::processEvents();
    const QImage placed = view_image();
    EXPECT_GT(changed(before, placed, QRect(200, 200, 321, 130)), 100);
    const std::filesystem::path dir = std::filesystem::path(DOVA_SCREENSHOTS_DIR) / "tools";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(dlg.grab().save(QString::fromStdString((dir / "measure_flag.png").string())));

    // A second flag goes onto the same layer as a second pad.
    commands.DoCommand(63116);
    click({240, 420});
    click({240, 560});
    click({300, 480});
    EXPECT_EQ(core._getLayerObjNum(work, measure, &selected), 2);
    EXPECT_EQ(core._getLayerNum(work), static_cast<int32_t>(records.size()));
}

TEST_F(MeasureFlagRoad, WithoutABuilderTheInfoLineSaysSoAndTheSelectToolStays) {
    tools.measure_flag_builder = nullptr;
    const int32_t layers_before = library.table._getLayerNum(work);
    commands.DoCommand(63116);
    EXPECT_TRUE(tools.is_current(tool_id::select));
    const QLabel* info = dlg.findChild<QLabel*>(QStringLiteral("id_1072"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text(), QStringLiteral("Measurement flags are not available in this version"));
    click({200, 320});
    click({520, 320});
    click({360, 240});
    EXPECT_EQ(library.table._getLayerNum(work), layers_before);
}

}  // namespace
