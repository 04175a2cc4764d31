// The checks on the road: the main window offscreen over the built
// boardcore.so. A generated Gerber of pads 0.15 mm apart goes through the
// clearance check command (60042) with its window scripted to 0.2 mm: the
// findings' layers join the layer panel and their markers show. A real
// ODB++ job with parts then has its origin set at the cursor (60044): pads
// and parts move together.
#include <gtest/gtest.h>

#include <QDialog>
#include <QVariant>

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/layer_para_ex.h"
#include "common/part_pin_record.h"
#include "common/selection_records.h"
#include "dialogs/layers/layer_list_view_box.h"
#include "placement_road.h"
#include "services/gbk_text.h"
#include "shell/commands/edit_commands.h"
#include "shell/commands/handler_commands.h"
#include "shell/view/image_view.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

constexpr int32_t clearance_command = 60042;
constexpr int32_t set_origin_command = 60044;
constexpr int32_t gerber_file_type = 1;
constexpr int32_t odb_file_type = 5;
constexpr double inches_per_mm = 1 / 25.4;

// Round pads of 1 mm: a pair 0.15 mm apart, and a pad far from both.
constexpr char close_pads[] =
    "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,1.000000*%\nD10*\n"
    "X010000000Y010000000D03*\nX011150000Y010000000D03*\nX015000000Y012000000D03*\nM02*\n";

class ChecksRoad : public dova::test::placement_road {
protected:
    void SetUp() override {
        placement_road::SetUp();
        state = AddHandlerCommands(commands, dlg, {});
        edit_command_links edit;
        edit.lookup = [](std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); };
        edit.cursor_in_view = [this] { return cursor; };
        AddEditCommands(commands, std::move(edit));
        // The check's window is the test's: a bare dialog the runner fills.
        ui::dialogs().add_modeless(launched_template::clearance_check, [](QWidget* parent) { return new QDialog(parent); });
    }
    void TearDown() override {
        ui::dialogs().add_modeless(launched_template::clearance_check, {});
        EXPECT_TRUE(runner.done()) << "a scripted window was never run";
        state.reset();
        placement_road::TearDown();
    }
    void read(const std::string& path, int32_t type) {
        const std::u16string wide = std::filesystem::path(path).u16string();
        if (type == gerber_file_type)
            ASSERT_NE(library.table._readGerbData(work, wide.c_str(), nullptr, type, nullptr), 0);
        else
            ASSERT_NE(library.table._readGerbData(work, path.c_str(), nullptr, type, nullptr), 0);
        dlg.RegisterNewLayers();
        dlg.RefreshAfterLayerChange();
    }
    const layer_para_ex* find_layer(const std::vector<layer_para_ex>& layers, const char* name) {
        for (const layer_para_ex& l : layers)
            if (l.name && std::string(l.name) == name) return &l;
        return nullptr;
    }
    // Pixels of the shown board in the colour 0x00BBGGRR.
    int pixels_of(uint32_t colour) {
        const QImage image = dlg.board_view()->screen_image();
        const QRgb wanted = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == wanted;
        return n;
    }
    // The pad positions of the first layer with pads [in].
    std::vector<geo_point> pad_positions() {
        std::vector<geo_point> out;
        for (int32_t i = 0; out.empty() && i < library.table._getLayerNum(work); ++i) {
            pad_info_record* rows = nullptr;
            const int32_t n = library.table._getPadsInfo(work, &rows, i);
            for (int32_t k = 0; rows && k < n; ++k) out.push_back({rows[k].x, rows[k].y});
        }
        return out;
    }
    void save(const char* name) {
        const std::filesystem::path file = std::filesystem::path(DOVA_SCREENSHOTS_DIR) / name;
        std::filesystem::create_directories(file.parent_path());
        EXPECT_TRUE(dlg.grab().save(QString::fromStdString(file.string())));
    }

    std::shared_ptr<handler_commands> state;
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    std::optional<dova::tools::device_point> cursor;
};

TEST_F(ChecksRoad, ClearanceCheckMarksThePadsTooClose) {
    const std::filesystem::path gerber = folder.path() / "close_pads.gbr";
    std::ofstream(gerber, std::ios::binary) << close_pads;
    read(gerber.string(), gerber_file_type);
    const int32_t copper = library.table._getLayerNum(work) - 1;

    runner.expect([copper](QDialog& d) {
        d.setProperty("distance", 0.2 * inches_per_mm);
        d.setProperty("check_kind", copper);
        d.setProperty("variant", 0);
        d.done(ui::id_ok);
    });
    commands.DoCommand(clearance_command);

    const std::vector<layer_para_ex> layers = layer_records();
    const layer_para_ex* markers = find_layer(layers, "safecheck");
    const layer_para_ex* cuts = find_layer(layers, "safecut");
    ASSERT_NE(markers, nullptr);
    ASSERT_NE(cuts, nullptr);
    EXPECT_EQ(layers.size(), static_cast<size_t>(copper + 3));
    // The panel lists them.
    const std::vector<std::string> texts = panel_texts();
    const auto listed = [&](const char* name) {
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(name) != t.npos; });
    };
    EXPECT_TRUE(listed("safecheck"));
    EXPECT_TRUE(listed("safecut"));
    // Zoomed in on the pair: the cut line lies across the gap, over the
    // marker between the nearest points, which shows once the cut layer is
    // hidden.
    const double pair_box[4] = {9.2 * inches_per_mm, 9.0 * inches_per_mm, 11.95 * inches_per_mm,
                                11.0 * inches_per_mm};
    library.table._zoom_areas(work, pair_box);
    tools.RedrawBoard();
    EXPECT_GT(pixels_of(cuts->colour), 0) << "the cut line shows";
    const uint32_t marker_colour = markers->colour;
    const int32_t cut_layer = library.table._getLayerNum(work) - 1;
    library.table._setLayerDraw(work, cut_layer, 0);
    tools.RedrawBoard();
    EXPECT_GT(pixels_of(marker_colour), 0) << "the marker shows";
    save("checks/clearance_markers.png");
    library.table._setLayerDraw(work, cut_layer, 1);
    tools.RedrawBoard();
    save("checks/clearance.png");
}

TEST_F(ChecksRoad, SettingTheOriginMovesPadsAndPartsTogether) {
    read(dova::platform::gbk_from_path(dova::test::fixture("odb/switch-board-altium26/Switch_Board_ODB.zip")),
         odb_file_type);
    int32_t pins = 0;
    const part_pin_record* list = library.table._getPartPins(work, &pins);
    ASSERT_GT(pins, 40);
    const std::vector<part_pin_record> before(list, list + pins);
    const std::vector<geo_point> pads_before = pad_positions();
    ASSERT_GT(pads_before.size(), 10u);

    // The cursor in the middle of the view names the new origin.
    const QSize view = dlg.board_view()->size();
    cursor = dova::tools::device_point{view.width() / 2, view.height() / 2};
    geo_point origin{static_cast<double>(cursor->x), static_cast<double>(cursor->y)};
    library.table._DPtoLPx(work, &origin, 1);
    commands.DoCommand(set_origin_command);

    list = library.table._getPartPins(work, &pins);
    ASSERT_EQ(static_cast<size_t>(pins), before.size());
    for (int32_t i = 0; i < pins; ++i) {
        EXPECT_NEAR(list[i].x, before[static_cast<size_t>(i)].x - origin.x, 1e-9);
        EXPECT_NEAR(list[i].y, before[static_cast<size_t>(i)].y - origin.y, 1e-9);
    }
    const std::vector<geo_point> pads_after = pad_positions();
    ASSERT_EQ(pads_after.size(), pads_before.size());
    for (size_t i = 0; i < pads_after.size(); ++i) {
        EXPECT_NEAR(pads_after[i].x, pads_before[i].x - origin.x, 1e-9);
        EXPECT_NEAR(pads_after[i].y, pads_before[i].y - origin.y, 1e-9);
    }
    uint8_t can_undo = 1, can_redo = 1;
    library.table._EDIT_canUnDoReDo(work, &can_undo, &can_redo);
    EXPECT_EQ(can_undo, 0) << "the shift cannot be undone";
    save("checks/origin.png");
}

}  // namespace
