// Layers made from layers on the road: the main window offscreen over the
// built boardcore.so. A real board's outline file (kind 60 from its name)
// is read; the real-board view (62107) shows the board material in the
// outline layer's colour and hides it again. Then an ODB++ panel job is
// imported twice through 20010, the board step chosen first and the panel
// second: the panel shows its copies of the board.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/layers/layer_type_recognition.h"
#include "dialogs/layers/layer_type_table.h"
#include "document/work/pcb_work.h"
#include "panel_job.h"
#include "placement_road.h"
#include "project_fixture.h"
#include "services/gbk_text.h"
#include "shell/commands/view_commands.h"
#include "shell/files/odb_step_choice.h"
#include "shell/files/project_commands.h"
#include "shell/view/image_view.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

constexpr int32_t real_board_view_command = 62107;
constexpr int32_t gerber_file_type = 1;
constexpr uint32_t outline_kind = 60;

class BoardMaterialRoad : public dova::test::placement_road {
protected:
    void SetUp() override {
        placement_road::SetUp();
        AddViewCommands(commands, {});
        project_links p;
        p.core = &library.table;
        p.work = [this] { return work; };
        p.parent = &dlg;
        p.lookup = [](std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); };
        p.layer_count = [this] { return library.table._getLayerNum(work); };
        p.refresh_layer_panel = [this] { dlg.RefreshAfterLayerChange(); };
        p.ask_clear_board = [] { return true; };
        p.history_reset = [this] { commands.HistoryReset(); };
        p.redraw_board = [this] { tools.RedrawBoard(); };
        AddProjectCommands(commands, std::move(p));
    }
    void TearDown() override {
        SetOdbStepForm({});
        placement_road::TearDown();
    }
    // The board's outline file read as the import list reads it: its kind
    // and colours from its name.
    void read_outline(const std::filesystem::path& file) {
        // The program's layer types with every key at its default.
        layer_type_table types;
        for (int n = 1; n <= layer_type_row_count; ++n) types.rows.push_back(builtin_layer_type(n));
        GerberReadOptions o;
        o.layer_kind = RecognizeLayerType(types, file.filename().string(), &o.colour, &o.draw_flag);
        ASSERT_EQ(o.layer_kind, static_cast<int32_t>(outline_kind)) << "the name gives the outline kind";
        const std::u16string wide = file.u16string();
        ASSERT_NE(library.table._readGerbData(work, wide.c_str(), nullptr, gerber_file_type, &o), 0);
        dlg.RegisterNewLayers();
        dlg.RefreshAfterLayerChange();
    }
    // A pixel near the middle of the fitted board, off the lines of the
    // cursor cross (drawn inverted over the view).
    QRgb centre_pixel() {
        tools.RedrawBoard();
        const QImage& image = dlg.board_view()->screen_image();
        return image.pixel(image.width() / 2 + 13, image.height() / 2 + 11);
    }
    static QRgb rgb_of(uint32_t colour) { return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }
    void save(const char* name) {
        const std::filesystem::path file = std::filesystem::path(DOVA_SCREENSHOTS_DIR) / name;
        std::filesystem::create_directories(file.parent_path());
        EXPECT_TRUE(dlg.grab().save(QString::fromStdString(file.string())));
    }

    dova::test::scripted_file_dialogs dialogs;
    ui::scoped_file_dialogs use_dialogs{dialogs};
};

TEST_F(BoardMaterialRoad, RealBoardViewThenAPanelReadAfterItsBoard) {
    read_outline(dova::test::fixture("gerber/boards/usbvil/pic18f14k50.gko"));
    const std::vector<layer_para_ex> layers = layer_records();
    const layer_para_ex* outline = nullptr;
    for (const layer_para_ex& l : layers)
        if (l.kind == static_cast<int32_t>(outline_kind)) outline = &l;
    ASSERT_NE(outline, nullptr);
    const QRgb outline_colour = rgb_of(outline->colour);
    // The board is fitted: the view's centre lies inside it, where only the
    // outline's line runs around.
    const QRgb empty = centre_pixel();
    EXPECT_NE(empty, outline_colour);

    commands.DoCommand(real_board_view_command);
    EXPECT_EQ(centre_pixel(), outline_colour) << "the material fills the board in the outline's colour";
    save("board_material_view.png");
    commands.DoCommand(real_board_view_command);
    EXPECT_EQ(centre_pixel(), empty) << "hidden again";

    // The panel job: the board step, then the panel step of the same job.
    const std::filesystem::path job = dova::odb::test::write_panel_job(folder.path());
    const QString path = QString::fromStdString(job.string());
    dialogs.answers = {path, path};
    SetOdbStepForm([] { return 0; });
    commands.DoCommand(import_odb_command);
    SetOdbStepForm([] { return 1; });
    commands.DoCommand(import_odb_command);

    const auto& doc = *static_cast<const dova::boardcore::pcb_work*>(work);
    ASSERT_EQ(doc.steps.size(), 2u) << "the board's step stays for the panel's copies";
    EXPECT_EQ(doc.cur_step, 1);
    int copies = 0;
    for (const auto& l : doc.layers) {
        if (l->name != "top" && l->name != "TOP") continue;
        for (const auto& sub : l->sublayers)
            for (const auto& item : sub->items)
                if (std::abs(item->bounds.x2 - item->bounds.x1 - dova::odb::test::panel_pad_d) < 1e-9) ++copies;
    }
    EXPECT_EQ(copies, 7);
    tools.RedrawBoard();
    save("board_material_panel.png");
}

// The material as boardpaint fills it beside the test's own raster of the
// outline regions filled even-odd: a board of 100 x 80 mm with a window of
// 30 x 30 mm, each a closed line 0.2 mm wide. The regions' contours are the
// board line's inner edge and the window line's two edges, all rectangles.
TEST_F(BoardMaterialRoad, MaterialMatchesAnEvenOddRasterOfTheOutlineRegions) {
    constexpr double mm = 1 / 25.4;
    const std::filesystem::path gerber = folder.path() / "rings.gko";
    std::ofstream(gerber, std::ios::binary)
        << "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.200000*%\nD10*\n"
           "X0Y0D02*\nX100000000Y0D01*\nX100000000Y80000000D01*\nX0Y80000000D01*\nX0Y0D01*\n"
           "X35000000Y25000000D02*\nX65000000Y25000000D01*\nX65000000Y55000000D01*\nX35000000Y55000000D01*\n"
           "X35000000Y25000000D01*\nM02*\n";
    read_outline(gerber);
    const layer_para_ex* outline = nullptr;
    const std::vector<layer_para_ex> layers = layer_records();
    for (const layer_para_ex& l : layers)
        if (l.kind == static_cast<int32_t>(outline_kind)) outline = &l;
    ASSERT_NE(outline, nullptr);
    commands.DoCommand(real_board_view_command);
    tools.RedrawBoard();
    const QImage image = dlg.board_view()->screen_image().copy();
    const QRgb ink = rgb_of(outline->colour);

    struct box {
        double x1, y1, x2, y2;
    };
    const box contours[] = {{0.1 * mm, 0.1 * mm, 99.9 * mm, 79.9 * mm},
                            {34.9 * mm, 24.9 * mm, 65.1 * mm, 55.1 * mm},
                            {35.1 * mm, 25.1 * mm, 64.9 * mm, 54.9 * mm}};
    std::vector<geo_point> points;
    points.reserve(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) points.push_back({double(x), double(y)});
    library.table._DPtoLPx(work, points.data(), static_cast<int32_t>(points.size()));
    int expected_ink = 0, mismatched = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const geo_point p = points[static_cast<size_t>(y) * static_cast<size_t>(image.width()) + static_cast<size_t>(x)];
            int crossings = 0;
            for (const box& b : contours) crossings += p.x > b.x1 && p.x < b.x2 && p.y > b.y1 && p.y < b.y2;
            const bool inside = crossings % 2 == 1;
            expected_ink += inside;
            mismatched += inside != (image.pixel(x, y) == ink);
        }
    ASSERT_GT(expected_ink, 10000) << "the board fills a good part of the view";
    EXPECT_LT(mismatched, expected_ink / 100) << mismatched << " of " << expected_ink << " pixels differ";
    save("board_material_window.png");
}

}  // namespace
