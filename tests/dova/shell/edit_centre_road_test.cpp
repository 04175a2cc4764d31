// The edit centre's work layer on the road: the main window offscreen over
// the built boardcore.so (polycalc, polyclip, boardpaint and gerberread
// beside it). Pads read from a Gerber go to PADS (60031); four of them
// opened in the edit centre (60027) wait on the work layer "tmp" that the
// layer panel lists, and the window's cancel (op 31) brings them back; the
// pads move on to ReadyPads (60032); two rectangles become flashes of
// custom apertures (60090). Without the window's maker nothing changes.
#include <gtest/gtest.h>

#include <QDialog>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "common/layer_para_ex.h"
#include "common/selection_records.h"
#include "dialogs/layers/layer_list_view_box.h"
#include "placement_road.h"
#include "shell/commands/edit_commands.h"
#include "shell/commands/handler_commands.h"
#include "shell/launch/edit_centre.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

constexpr int32_t to_pads_command = 60031, to_ready_command = 60032, edit_centre_command_id = 60027,
                  to_apertures_command = 60090, cancel_button = 80009;
constexpr int32_t gerber_file_type = 1;
// _EDIT_sellectObjectRect: flashes and tracks inside the box.
constexpr int32_t rect_inside = int32_t((1u << 16) | (1u << 17) | (1u << 18));

// Four round pads of 1 mm in a row, and two rectangular pads above them.
constexpr char four_pads[] =
    "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,1.000000*%\n%ADD11R,2.000000X1.000000*%\nD10*\n"
    "X000000000Y000000000D03*\nX003000000Y000000000D03*\nX006000000Y000000000D03*\nX009000000Y000000000D03*\n"
    "D11*\nX000000000Y010000000D03*\nX005000000Y010000000D03*\nM02*\n";

}  // namespace

// The edit centre's window as the test plays it: its cancel button ends the
// edit as the real window does (op 31, the layer panel refreshed, then
// closing).
class scripted_edit_centre : public QDialog {
    Q_OBJECT
public:
    scripted_edit_centre(QWidget* parent, const BoardcoreExportTable& core, void* work,
                         std::function<void()> refresh)
        : QDialog(parent), core_(core), work_(work), refresh_(std::move(refresh)) {
        resize(240, 160);
    }
    int cancels = 0;

public slots:
    void FillLibraryList() {}
    void ShowPadEditorSettings() {}
    int ClassifyEditSelection() { return 0; }
    void SetActivePage(int) {}
    int CurrentPage() { return 0; }
    void SetCommandButtons(bool, const QString&) {}
    void ShowMeasuredValues() {}
    void OnBnClickedCancel() {
        ++cancels;
        core_._d_select_netobj_s(work_, 0, nullptr, 31, nullptr, 0.0, 0.0, 0.0, 0.0);
        refresh_();
        reject();
    }

private:
    const BoardcoreExportTable& core_;
    void* work_;
    std::function<void()> refresh_;
};

namespace {

class EditCentreRoad : public dova::test::placement_road {
protected:
    void SetUp() override {
        placement_road::SetUp();
        state = AddHandlerCommands(commands, dlg, {});
        edit_command_links edit;
        edit.lookup = [](std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); };
        AddEditCommands(commands, std::move(edit));
        ui::dialogs().add_modeless(edit_centre_template, [this](QWidget* parent) {
            window = new scripted_edit_centre(parent, library.table, work, [this] { dlg.RefreshAfterLayerChange(); });
            return window;
        });
        const std::filesystem::path gerber = folder.path() / "four_pads.gbr";
        std::ofstream(gerber, std::ios::binary) << four_pads;
        const std::u16string wide = gerber.u16string();
        ASSERT_NE(library.table._readGerbData(work, wide.c_str(), nullptr, gerber_file_type, nullptr), 0);
        dlg.RegisterNewLayers();
        dlg.RefreshAfterLayerChange();
    }
    void TearDown() override {
        ui::dialogs().add_modeless(edit_centre_template, {});
        state.reset();
        placement_road::TearDown();
    }
    // Selects what lies inside the box [in] on the active layers, as a
    // rubber band does, and lets the tools count it.
    void select_box(double x1, double y1, double x2, double y2) {
        std::array<int32_t, 7> counts{};
        int32_t code = 0;
        const double box[] = {x1, y1, x2, y2};
        library.table._EDIT_sellectObjectRect(0, work, 0, box, rect_inside, counts.data(), &code);
        tools.ShowSelectionInfo();
    }
    void select_round_pads() { select_box(-0.05, -0.05, 0.4, 0.05); }
    int32_t items_on(int32_t layer) { return library.table._getLayerObjN(work, layer); }
    // The layers' names, read as the panel reads them: boardcore's record
    // cursor runs to its end, so the panel's next reading starts afresh.
    std::vector<std::string> layer_names() {
        std::vector<std::string> out;
        layer_para_ex p;
        while (library.table._getLayerParaEx(work, &p) != 0) out.push_back(p.name ? p.name : "");
        return out;
    }
    bool panel_lists(const char* name) {
        const std::vector<std::string> texts = panel_texts();
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(name) != t.npos; });
    }
    // The pads of the file layer on PADS, the file layer then locked so
    // that later boxes pick on PADS alone.
    void pads_to_pads_layer() {
        select_round_pads();
        commands.DoCommand(to_pads_command);
        ASSERT_EQ(items_on(0), 4);
        library.table._setLayerEdit(work, 2, 0);
    }

    std::shared_ptr<handler_commands> state;
    scripted_edit_centre* window = nullptr;
    dova::test::scripted_box boxes;
    ui::scoped_message_box use_boxes{boxes};
};

TEST_F(EditCentreRoad, PadsWaitOnTheWorkLayerAndComeBackOnCancel) {
    ASSERT_EQ(layer_names(), (std::vector<std::string>{"PADS", "ReadyPads", "four_pads.gbr"}));
    ASSERT_EQ(items_on(2), 6);
    pads_to_pads_layer();

    select_round_pads();
    ASSERT_EQ(tools.selected_count, 4);
    commands.DoCommand(edit_centre_command_id);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(tools.edit_centre_open);
    EXPECT_EQ(layer_names().back(), "tmp");
    EXPECT_EQ(items_on(0), 0) << "the pads wait on the work layer";
    EXPECT_EQ(items_on(3), 4);
    EXPECT_TRUE(panel_lists("tmp"));
    EXPECT_EQ(dlg.layer_list()->count(), 4) << "every layer listed, the work layer last";
    const std::filesystem::path shot = std::filesystem::path(DOVA_SCREENSHOTS_DIR) / "edit_centre" / "net_layer.png";
    std::filesystem::create_directories(shot.parent_path());
    EXPECT_TRUE(dlg.grab().save(QString::fromStdString(shot.string())));

    commands.DoCommand(cancel_button);
    EXPECT_EQ(window->cancels, 1);
    EXPECT_FALSE(tools.edit_centre_open);
    EXPECT_EQ(layer_names(), (std::vector<std::string>{"PADS", "ReadyPads", "four_pads.gbr"}));
    EXPECT_EQ(items_on(0), 4) << "back on PADS";
    EXPECT_FALSE(panel_lists("tmp"));

    // On to ReadyPads.
    select_round_pads();
    commands.DoCommand(to_ready_command);
    EXPECT_EQ(items_on(0), 0);
    EXPECT_EQ(items_on(1), 4);
}

TEST_F(EditCentreRoad, WithoutTheWindowTheBoardStaysAsItWas) {
    pads_to_pads_layer();
    ui::dialogs().add_modeless(edit_centre_template, {});
    select_round_pads();
    boxes.expect(ui::id_ok);  // "not available in this version"
    commands.DoCommand(edit_centre_command_id);
    EXPECT_FALSE(tools.edit_centre_open);
    EXPECT_EQ(layer_names(), (std::vector<std::string>{"PADS", "ReadyPads", "four_pads.gbr"}));
    EXPECT_EQ(items_on(0), 4);
    EXPECT_FALSE(panel_lists("tmp"));
}

TEST_F(EditCentreRoad, RectanglesBecomeFlashesOfCustomApertures) {
    select_box(-0.1, 0.35, 0.3, 0.45);
    ASSERT_EQ(tools.selected_count, 2);
    commands.DoCommand(to_apertures_command);
    ASSERT_EQ(items_on(2), 6);
    // The layer's table lists the two new apertures from 1001.
    static std::vector<int32_t> numbers;
    numbers.clear();
    library.table._getDcodeViews(work, 2, [](int32_t dcode, const char*, int32_t, double, double) {
        numbers.push_back(dcode);
    });
    std::vector<int32_t> custom;
    std::copy_if(numbers.begin(), numbers.end(), std::back_inserter(custom), [](int32_t d) { return d >= 1001; });
    EXPECT_EQ(custom, (std::vector<int32_t>{1001, 1002}));
    // Flashes still stand at the rectangles' centres.
    pad_info_record* rows = nullptr;
    const int32_t n = library.table._getPadsInfo(work, &rows, 2);
    ASSERT_EQ(n, 6);
    int at_centres = 0;
    for (int32_t i = 0; i < n; ++i)
        if (std::fabs(rows[i].y - 10 / 25.4) < 1e-6 &&
            (std::fabs(rows[i].x) < 1e-6 || std::fabs(rows[i].x - 5 / 25.4) < 1e-6))
            ++at_centres;
    EXPECT_EQ(at_centres, 2);
}

}  // namespace

#include "edit_centre_road_test.moc"
