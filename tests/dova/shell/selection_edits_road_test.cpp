// The selection and processing operations end to end: the main window
// offscreen over the built boardcore.so with a real board read. Every
// flash selected by its command; two drawn lines joined by the join
// command with the tolerance typed into its prompt; a polyline drawn on
// "PADS" through points of a circle fitted with arcs; the paste pads given
// openings through the export as the openings dialog calls it.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/pad_opening_params.h"
#include "placement_road.h"
#include "services/small_dialogs.h"
#include "shell/commands/edit_commands.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
constexpr double pi = 3.14159265358979323846;
constexpr double mm = 1.0 / 25.4;
constexpr int32_t gerber_file_type = 1;
constexpr int32_t add_track = 5;           // _EDIT_add's type
constexpr int32_t drawn_polyline = 11;     // _EDIT_bmp_gbr_add's kind: (width, height), then the points
constexpr int32_t mode_first_layer = 10;   // _EDIT_bmp_gbr_add's mode of layer 0
constexpr int32_t pads_layer = 0;          // "PADS", which the first read brings
constexpr int32_t select_all_flashes = 30015, select_all = 30007, join_lines = 81036, fit_arcs = 90001;
constexpr int32_t undo = 30001;

class SelectionEditsRoad : public dova::test::placement_road {
protected:
    void SetUp() override {
        placement_road::SetUp();
        settings.DisplayUnitFactor = 1.0;  // the prompts in inches
        edit_command_links edit;
        edit.lookup = [](std::u16string_view, std::u16string_view, std::u16string_view d) {
            return std::u16string(d);
        };
        AddEditCommands(commands, std::move(edit));
    }
    const BoardcoreExportTable& core() const { return library.table; }
    void read_board(const std::string& board) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dova::test::fixture("gerber/boards/" + board)))
            if (e.path().extension() == ".gbr") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            const std::u16string path = f.u16string();
            ASSERT_NE(core()._readGerbData(work, path.c_str(), nullptr, gerber_file_type, nullptr), 0) << f;
        }
        dlg.RegisterNewLayers();
    }
    int32_t layer_named(const std::string& part) {
        layer_para_ex p;
        int32_t found = -1;
        for (int32_t i = 0; core()._getLayerParaEx(work, &p) != 0; ++i)
            if (p.name && std::string(p.name).find(part) != std::string::npos) found = i;
        return found;
    }
    // Flashes, traces and texts selected.
    std::array<int32_t, 3> counts() {
        std::array<int32_t, 7> c{};
        core()._EDIT_sellectObjectNums(work, c.data());
        return {c[0], c[1], c[2]};
    }
    // The next prompt is given the text and confirmed.
    void answer(std::u16string typed) {
        runner.expect([typed](QDialog& d) {
            auto& dialog = static_cast<CDialog_GetA_String&>(d);
            static_cast<QLineEdit*>(dialog.item(CDialog_GetA_String::id_edit))->setText(QString::fromStdU16String(typed));
            dova::test::click(dialog, 1);
        });
    }
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
};

TEST_F(SelectionEditsRoad, FlashesJoinedLinesFittedArcsAndOpeningsOnARealBoard) {
    read_board("clockblock");
    std::array<double, 4> board{};
    core()._getPCBDrawLayRect(work, board.data());

    // Every flash of the shown layers, and nothing else; selecting
    // everything finds the same flashes beside the traces.
    commands.DoCommand(select_all_flashes);
    const std::array<int32_t, 3> flashes = counts();
    EXPECT_GT(flashes[0], 100);
    EXPECT_EQ(flashes[1], 0);
    EXPECT_EQ(flashes[2], 0);
    commands.DoCommand(select_all);
    const std::array<int32_t, 3> everything = counts();
    EXPECT_EQ(everything[0], flashes[0]);
    EXPECT_GT(everything[1], 0);
    core()._EDIT_sellectClear(work);

    // Two lines below the board meeting end to end, crossed by one stroke of
    // the line selection, joined with the tolerance typed.
    const int32_t copper = layer_named("F_Cu");
    ASSERT_GE(copper, 2);
    const double x0 = board[0], y = board[1] - 0.3;
    const double first[] = {x0, y, x0 + 0.3, y, 0.01}, second[] = {x0 + 0.3, y, x0 + 0.3, y - 0.2, 0.01};
    core()._EDIT_add(work, copper, 0, first, 0, add_track);
    core()._EDIT_add(work, copper, 0, second, 0, add_track);
    const int32_t items = core()._getLayerObjN(work, copper);
    const geo_point a{x0 + 0.15, y + 0.05}, b{x0 + 0.4, y - 0.1};
    core()._EDIT_sellectClear(work);
    core()._EDIT_sellectLineBound(work, &a, &b);
    ASSERT_EQ(counts()[1], 2);
    answer(u"0.001");
    commands.DoCommand(join_lines);
    EXPECT_TRUE(runner.done());
    EXPECT_EQ(core()._getLayerObjN(work, copper), items - 1);
    core()._EDIT_sellectLineBound(work, &a, &b);
    EXPECT_EQ(counts()[1], 1) << "one path crosses the stroke";
    // A stroke's length is its outline's: twice the centre line and one
    // pen circle.
    const double pen = pi * 0.01;
    EXPECT_NEAR(core()._getObjsLength(work), 2 * 0.5 + pen, 1e-9);
    core()._EDIT_sellectClear(work);

    // A polyline through 73 points of a circle on "PADS", arcs fitted.
    const geo_point centre{board[2] + 0.5, (board[1] + board[3]) / 2};
    const double r = 0.2;
    std::vector<geo_point> drawn{{0.01, 0.0}};
    for (int k = 0; k <= 72; ++k) drawn.push_back({centre.x + r * std::cos(k * pi / 36), centre.y + r * std::sin(k * pi / 36)});
    core()._setLayerDraw(work, pads_layer, 1);
    core()._EDIT_bmp_gbr_add(work, mode_first_layer + pads_layer, drawn.data(), static_cast<int32_t>(drawn.size()),
                             drawn_polyline, 0);
    core()._EDIT_sellectLayObjectAll(work, pads_layer);
    const double chords = core()._getObjsLength(work);
    EXPECT_LT(chords, 2 * (2 * pi * r) + pen - 1e-4);
    commands.DoCommand(fit_arcs);
    core()._EDIT_sellectLayObjectAll(work, pads_layer);
    EXPECT_NEAR(core()._getObjsLength(work), 2 * (2 * pi * r) + pen, 1e-5) << "the arcs follow the circle, not its chords";
    uint8_t can_undo = 1, can_redo = 1;
    core()._EDIT_canUnDoReDo(work, &can_undo, &can_redo);
    EXPECT_EQ(can_undo, 0) << "the program resets the history after fitting";
    core()._setLayerDraw(work, pads_layer, 0);
    core()._EDIT_sellectClear(work);

    // Openings in the paste pads, the record filled as the openings dialog
    // fills it: round openings of 0.3 mm with 0.15 mm gaps, no keep-out.
    const int32_t paste = layer_named("F_Paste");
    ASSERT_GE(paste, 2);
    core()._EDIT_sellectLayObjectAll(work, paste);
    const double area = core()._lay_objects_Area(work, paste);
    pad_opening_params request;
    request.pad_area = area;
    request.opening_kind = 1;
    request.opening_size = 0.3 * mm;
    request.opening_gap = 0.15 * mm;
    request.keepout_layer = -1;
    request.layer_name = "newlay";
    EXPECT_EQ(core()._get_pol_xor(work, &request), 0);
    EXPECT_EQ(request.source_layer, paste);
    const double opened = core()._lay_objects_Area(work, paste);
    EXPECT_LT(opened, 0.6 * area);
    EXPECT_GT(opened, 0.05 * area);
    EXPECT_GT(core()._getLayerObjN(work, paste), 100);

    // The paste layer alone, zoomed to half an inch about the board's centre.
    const int32_t layers = core()._getLayerNum(work);
    for (int32_t i = 0; i < layers; ++i) core()._setLayerDraw(work, i, i == paste);
    dlg.RefreshAfterLayerChange();
    const double cx = (board[0] + board[2]) / 2, cy = (board[1] + board[3]) / 2;
    const double middle[] = {cx - 0.25, cy - 0.25, cx + 0.25, cy + 0.25};
    core()._zoom_areas(work, middle);
    tools.RedrawBoard();
    QCoreApplication::processEvents();
    const fs::path shots = DOVA_SCREENSHOTS_DIR;
    fs::create_directories(shots);
    EXPECT_TRUE(dlg.grab().save(QString::fromStdString((shots / "selection_edits_openings.png").string())));

    // One step: undo gives the pads back.
    commands.DoCommand(undo);
    EXPECT_NEAR(core()._lay_objects_Area(work, paste), area, 1e-12);
}

}  // namespace
