// The drawing tools in the offscreen main window, driven by mouse events on
// the board view: on an empty board a circle and a polygon become two shapes
// of the first pad layer, and a rubber rounded rectangle shows on the view.
// Over the recording boardcore with a picture from a fake canvas, and over
// the built boardcore.so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <filesystem>
#include <string>

#include "fake_boardcore.h"
#include "fs/fs.h"
#include "services/gbk_text.h"
#include "services/library_bindings.h"
#include "tool_window.h"

namespace dova::test {
namespace {

// Draws a circle, then a triangle closed by the right button.
void draw_circle_and_polygon(draw_window& w) {
    w.command(60010);
    w.click({200, 200});
    w.click({260, 200});
    w.command(60020);
    w.click({400, 150});
    w.click({500, 150});
    w.click({450, 250});
    w.click({450, 250}, Qt::RightButton);
}

// A rubber rounded rectangle left on the view, the mouse at its corner;
// corner radius in inches.
void leave_rubber_rounded_rectangle(draw_window& w, double corner_radius) {
    w.command(60021);
    // Typed into the line-width panel, in the start-up unit (mm).
    ASSERT_NE(w.dlg().LineWidthPanel().panel(), nullptr);
    w.dlg().LineWidthPanel().panel()->SetAddPadWidthText(corner_radius * 25.4);
    w.click({150, 350});
    w.move({420, 520});
    QApplication::processEvents();
}

class draw_tools_window : public ::testing::Test {
protected:
    draw_tools_window() {
        fake.reset();
        fill_boardcore_table(table);
    }
    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    int work_token = 0;
};

TEST_F(draw_tools_window, ShapesDrawnWithTheMouseReachTheFirstPadLayerOfAnEmptyBoard) {
    fake.work(&work_token).view = {0, 0, 1.0 / 100, 0.0, 0.0};
    draw_window w(table, &work_token);
    fake.clear_log();
    draw_circle_and_polygon(w);
    EXPECT_EQ(fake.count_calls("_addLayer(ptr,\"tmplayer\",0)"), 1);
    EXPECT_EQ(fake.calls_named("_EDIT_bmp_gbr_add("),
              (std::vector<std::string>{"_EDIT_bmp_gbr_add(ptr,10,ptr,2,1,1)", "_EDIT_bmp_gbr_add(ptr,10,ptr,3,6,1)"}));
    for (const fake_layer& l : fake.work(&work_token).layers) EXPECT_NE(l.name, "tmplayer");
    EXPECT_TRUE(w.tools().is_current(tools::tool_id::addpolygon));
}

TEST_F(draw_tools_window, ARubberRoundedRectangleShowsOverTheBoardPicture) {
    fake.work(&work_token).view = {0, 0, 1.0 / 100, 0.0, 0.0};
    // A board-like picture: copper squares on a dark ground.
    raster_canvas* c = fake.make_canvas(&work_token, screen_side, screen_side);
    uint8_t* palette = c->info + raster_palette_offset;
    palette[4 * 0 + 0] = 60, palette[4 * 0 + 1] = 30, palette[4 * 0 + 2] = 10;    // entry 0 dark blue (B, G, R)
    palette[4 * 1 + 0] = 40, palette[4 * 1 + 1] = 160, palette[4 * 1 + 2] = 200;  // entry 1 copper
    for (int32_t y = 0; y < screen_side; ++y)
        for (int32_t x = 0; x < screen_side; ++x)
            c->bits[std::size_t(y) * std::size_t(c->stride) + std::size_t(x)] = ((x / 64 + y / 64) % 2 == 0) ? 1 : 0;
    draw_window w(table, &work_token);
    w.tools().RedrawBoard();
    const QImage before = w.dlg().board_view()->screen_image().copy();
    leave_rubber_rounded_rectangle(w, 0.3);
    const QImage& after = w.dlg().board_view()->screen_image();
    ASSERT_EQ(after.size(), before.size());
    // The rubber band inverts the view along the rectangle's sides and
    // nowhere inside it.
    const QPoint first(150, 350);
    const QPoint mid_top(285, 350), mid_left(150, 435), inside(285, 435);
    for (QPoint p : {mid_top, mid_left})
        EXPECT_EQ(after.pixel(p) & 0xFFFFFF, ~before.pixel(p) & 0xFFFFFF) << p.x() << "," << p.y();
    EXPECT_EQ(after.pixel(inside), before.pixel(inside));
    // The corner itself is cut by the rounding.
    EXPECT_EQ(after.pixel(first), before.pixel(first));
    save_screenshot(*w.dlg().board_view(), "draw_tools_fake_board.png");
}

// Each tool's rubber band, the mouse held at its last point, over the same
// picture: one cell per tool in screenshots/draw_tools_figures.png.
TEST_F(draw_tools_window, EveryToolsRubberBandShowsAndGoesWithTheRightButton) {
    fake.work(&work_token).view = {0, 0, 1.0 / 100, 0.0, 0.0};
    raster_canvas* c = fake.make_canvas(&work_token, screen_side, screen_side);
    uint8_t* palette = c->info + raster_palette_offset;
    palette[0] = 70, palette[1] = 35, palette[2] = 15;  // entry 0 dark blue (B, G, R)
    draw_window w(table, &work_token);
    w.tools().RedrawBoard();
    const QImage clean = w.dlg().board_view()->screen_image().copy();
    const struct row {
        const char* name;
        int32_t command;
        std::vector<QPoint> clicks;
        QPoint cursor;
    } rows[] = {
        {"circle", 60010, {{200, 180}}, {260, 220}},
        {"width circle", 60011, {}, {200, 180}},
        {"3-point circle", 60012, {{120, 180}, {200, 110}}, {280, 180}},
        {"rectangle", 60013, {{110, 100}}, {290, 260}},
        {"obround across", 60014, {{100, 140}}, {300, 220}},
        {"obround upright", 60014, {{160, 80}}, {240, 280}},
        {"rounded rectangle", 60021, {{110, 100}}, {290, 260}},
        {"polygon", 60020, {{110, 250}, {200, 90}, {290, 250}}, {200, 200}},
        {"round line", 60015, {{100, 250}}, {290, 110}},
        {"wide line", 60017, {{100, 250}}, {290, 110}},
        {"3-point arc", 60018, {{110, 200}, {290, 200}}, {200, 120}},
        {"centre and angle arc", 60019, {{200, 200}, {290, 200}}, {140, 110}},
    };
    constexpr int cell_w = 300, cell_h = 260, columns = 4;
    QImage sheet(cell_w * columns, cell_h * 3, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    int i = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        w.command(r.command);
        if (QWidget* panel = w.dlg().LineWidthPanel().panel(); panel && panel->isVisible())
            w.dlg().LineWidthPanel().panel()->SetAddPadWidthText(0.3 * 25.4);
        for (QPoint p : r.clicks) w.click(p);
        w.move(r.cursor);
        QApplication::processEvents();
        const QImage shown = w.dlg().board_view()->screen_image().copy();
        EXPECT_NE(shown, clean);
        QPainter(&sheet).drawImage(QPoint((i % columns) * cell_w, (i / columns) * cell_h), shown,
                                   QRect(50, 50, cell_w, cell_h));
        ++i;
        // The right button leaves the tool and the repaint takes its
        // figures; the polygon's closes it first, and a second click at the
        // same spot leaves.
        w.click(r.cursor, Qt::RightButton);
        if (r.command == 60020) w.click(r.cursor, Qt::RightButton);
        EXPECT_TRUE(w.tools().is_current(tools::tool_id::select));
    }
    // Only the polygon adds, at the right button.
    EXPECT_EQ(fake.count_calls("_EDIT_bmp_gbr_add("), 1);
    const std::filesystem::path folder = DOVA_SCREENSHOTS_DIR;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(sheet.save(QString::fromStdString((folder / "draw_tools_figures.png").string())));
}

TEST(draw_tools_real_boardcore, ACircleAndAPolygonOnAnEmptyBoardAreTwoItemsUndoneByTwoUndos) {
    LibraryBindings bindings(WideToGbk(dova::platform::program_folder().u16string()), [](std::string_view) {});
    const boardcore_bind_result bound = bindings.BindBoardcoreLibrary({});
    ASSERT_EQ(bound.code, boardcore_bound) << bound.missing_required.size() << " required entries missing";
    const BoardcoreExportTable& core = bindings.boardcore();
    const dova::env_color_table env = main_settings::default_env_colors();
    int32_t status = -1;
    void* work = core._ssgetWorkO2(screen_side, screen_side, &status, &env, 1);
    ASSERT_NE(work, nullptr);
    {
        draw_window w(core, work);
        ASSERT_EQ(core._getLayerNum(work), 0);
        draw_circle_and_polygon(w);
        EXPECT_EQ(core._getLayerObjNum(work, 0, nullptr), 2);
        // The layer records one by one, bounded by the layer count.
        const int32_t layers = core._getLayerNum(work);
        EXPECT_GE(layers, 1);
        layer_para_ex record{};
        for (int32_t i = 0; i < layers && core._getLayerParaEx(work, &record) != 0; ++i)
            EXPECT_STRNE(record.name, "tmplayer");
        leave_rubber_rounded_rectangle(w, 0.2);
        save_screenshot(*w.dlg().board_view(), "draw_tools.png");
        w.click({420, 520}, Qt::RightButton);
        core._EDIT_UNDO(work);
        core._EDIT_UNDO(work);
        EXPECT_EQ(core._getLayerObjNum(work, 0, nullptr), 0);
    }
    core._destroyObj(work);
}

}  // namespace
}  // namespace dova::test
