// The games on the road: the main window offscreen over the built
// boardcore.so. The falling-blocks command, Start and the arrow keys show
// the well with a piece, the right button gives the board back; the
// five-in-a-row command, Start, clicks on the grid and "one step" show the
// next generation of cells.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialogs/games/cell_game_dialog.h"
#include "dialogs/games/falling_blocks.h"
#include "placement_road.h"
#include "shell/commands/handler_commands.h"
#include "shell/commands/view_commands.h"
#include "shell/launch/game_windows.h"
#include "shell/view/image_view.h"
#include "tools/tool_manager.h"
#include "tools/tool_roster.h"

namespace {

using dova::games::life_cell;
using dova::tools::tool_id;

constexpr double cm = 1 / 2.54;  // [inches]

class GamesRoad : public dova::test::placement_road {
protected:
    void SetUp() override {
        placement_road::SetUp();
        if (HasFatalFailure()) return;
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_config_ = old;
        setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
        handlers = AddHandlerCommands(commands, dlg, {});
        view_command_links links;
        links.parent = &dlg;
        links.focus_board_view = [this] { dlg.FocusBoardView(); };
        links.show_falling_blocks = [this] { handlers->launchers->ShowFallingBlocksGame(); };
        AddViewCommands(commands, std::move(links));
        AddGameWindows(dlg, tools, games, {});
        tools.grid_visible = true;
        tools.RedrawBoard();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // The game windows go before the games they drive.
        handlers.reset();
        for (QWidget* w : dlg.findChildren<ui::dlg_base*>()) delete w;
        RemoveGameWindows();
        if (saved_config_.empty()) unsetenv("XDG_CONFIG_HOME");
        else setenv("XDG_CONFIG_HOME", saved_config_.c_str(), 1);
        placement_road::TearDown();
    }
    QImage view_image() const { return dlg.board_view()->grab().toImage(); }
    QRgb at(const QImage& image, geo_point board) const {
        const dova::tools::device_point d = tools.to_device(board);
        return image.pixel(d.x, d.y);
    }
    void key(Qt::Key k) {
        QWidget* view = dlg.board_view();
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(type, k, Qt::NoModifier);
            e.setTimestamp(++stamp);
            QApplication::sendEvent(view, &e);
        }
    }
    void click(geo_point board, Qt::MouseButton button) {
        const dova::tools::device_point d = tools.to_device(board);
        QTest::mouseClick(dlg.board_view(), button, Qt::NoModifier, QPoint(d.x, d.y));
    }
    void save(QWidget& w, const char* name) {
        const std::filesystem::path dir(DOVA_SCREENSHOTS_DIR);
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(w.grab().save(QString::fromStdString((dir / name).string())));
    }

    // Every piece a red square, so the picture is the same at every run.
    dova::games::board_games games{[] { return 0u; }};
    std::shared_ptr<handler_commands> handlers;
    quint64 stamp = 1000;

private:
    std::string saved_config_;
};

TEST_F(GamesRoad, FallingBlocksTakeTheKeysAndTheRightButtonGivesTheBoardBack) {
    const QImage before = view_image();
    commands.DoCommand(81002);
    auto* window = dlg.findChild<falling_blocks_dialog*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(tools.tetris_mode);
    ASSERT_TRUE(tools.is_current(tool_id::Tetris));
    QTest::mouseClick(window->item(falling_blocks_dialog::id_start), Qt::LeftButton);
    ASSERT_TRUE(games.falling_blocks.running());
    // Stop the clock's own falls so that the keys alone move the piece.
    window->kill_timer(falling_blocks_dialog::fall_timer);
    for (int i = 0; i < 6; ++i) key(Qt::Key_Down);
    for (int i = 0; i < 3; ++i) key(Qt::Key_Left);
    key(Qt::Key_Up);
    EXPECT_EQ(games.falling_blocks.row(), 17 - 6);
    EXPECT_EQ(games.falling_blocks.column_offset(), -4);
    QCoreApplication::processEvents();

    // The square's four cells in the well's columns 2 and 3, rows 13 and 14,
    // all of one colour that an empty cell of the well does not have.
    const QImage image = view_image();
    const QRgb piece = at(image, {3.5 * cm, 14.5 * cm});
    for (geo_point p : {geo_point{4.5 * cm, 14.5 * cm}, geo_point{3.5 * cm, 15.5 * cm}, geo_point{4.5 * cm, 15.5 * cm}})
        EXPECT_EQ(at(image, p), piece);
    EXPECT_NE(at(image, {7.5 * cm, 5.5 * cm}), piece);
    EXPECT_NE(image, before);
    save(dlg, "falling_blocks.png");

    // The right button: the select tool, no game mode, the board and its grid again.
    click({3 * cm, 3 * cm}, Qt::RightButton);
    EXPECT_TRUE(tools.is_current(tool_id::select));
    EXPECT_FALSE(tools.tetris_mode);
    QCoreApplication::processEvents();
    const QImage after = view_image();
    EXPECT_NE(at(after, {3.5 * cm, 14.5 * cm}), piece);
    // The grid's dots are back at its points (a tenth of an inch apart), not between them.
    const QRgb dot = at(after, {1.0, 1.0});
    EXPECT_EQ(at(after, {1.5, 2.0}), dot);
    EXPECT_NE(at(after, {1.05, 1.05}), dot);
    EXPECT_NE(at(image, {1.0, 1.0}), dot);
    // Hidden, the game goes on; the keys no longer reach it.
    const int32_t row = games.falling_blocks.row();
    key(Qt::Key_Down);
    EXPECT_EQ(games.falling_blocks.row(), row);
}

TEST_F(GamesRoad, CellGameClicksOnTheGridAndOneStepShowTheNextGeneration) {
    commands.DoCommand(81001);
    auto* window = dlg.findChild<cell_game_dialog*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // At the main window's right edge, 30 pixels below its top.
    EXPECT_EQ(window->frameGeometry().right(), dlg.frameGeometry().right());
    EXPECT_EQ(window->frameGeometry().top(), dlg.frameGeometry().top() + 30);
    EXPECT_TRUE(tools.gobang_mode);
    ASSERT_TRUE(tools.is_current(tool_id::addround_Gobang));
    const double s = tools.grid_step_x;

    // Before Start the clicks set nothing.
    click({10 * s, 10 * s}, Qt::LeftButton);
    EXPECT_TRUE(games.cells.cells().empty());
    QTest::mouseClick(window->item(cell_game_dialog::id_start), Qt::LeftButton);
    for (int x : {10, 11, 12}) click({x * s, 10 * s}, Qt::LeftButton);
    ASSERT_EQ(games.cells.cells(), (std::vector<life_cell>{{10, 10}, {11, 10}, {12, 10}}));
    QCoreApplication::processEvents();
    // A cell's colour a quarter step off its grid point, clear of the grid's dot.
    const auto cell = [this, s](const QImage& image, int x, int y) { return at(image, {(x + 0.25) * s, (y + 0.25) * s}); };
    const QImage row_image = view_image();
    const QRgb live = cell(row_image, 10, 10);
    EXPECT_EQ(cell(row_image, 12, 10), live);
    EXPECT_NE(cell(row_image, 11, 11), live);

    QTest::mouseClick(window->item(cell_game_dialog::id_step), Qt::LeftButton);
    EXPECT_EQ(games.cells.cells(), (std::vector<life_cell>{{11, 9}, {11, 10}, {11, 11}}));
    QCoreApplication::processEvents();
    const QImage column_image = view_image();
    for (int y : {9, 10, 11}) EXPECT_EQ(cell(column_image, 11, y), live);
    // The cells that died are gone from the picture.
    EXPECT_NE(cell(column_image, 10, 10), live);
    EXPECT_NE(cell(column_image, 12, 10), live);
    save(dlg, "cell_game.png");

    // Save puts the cells into the user-files folder.
    QTest::mouseClick(window->item(cell_game_dialog::id_save), Qt::LeftButton);
    EXPECT_EQ(dova::games::read_life_cells(folder.path() / "dova" / "cs.bn"), games.cells.cells());

    // The right button ends the mode; the cells stay for the next time.
    click({3 * s, 3 * s}, Qt::RightButton);
    EXPECT_TRUE(tools.is_current(tool_id::select));
    EXPECT_FALSE(tools.gobang_mode);
    EXPECT_EQ(games.cells.cells().size(), 3u);
}

}  // namespace
