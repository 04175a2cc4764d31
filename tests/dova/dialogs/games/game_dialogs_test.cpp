// The two game windows offscreen: the falling-blocks window's score, level
// and fall timer, the cell game window's buttons, run timer and cells file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "dialogs/games/cell_game_dialog.h"
#include "dialogs/games/falling_blocks.h"
#include "test_support.h"
#include "ui_test_support.h"

namespace {

using namespace dova::games;

void click(ui::dlg_base& d, int id) { QTest::mouseClick(d.item(id), Qt::LeftButton); }

uint32_t zero() { return 0; }

TEST(FallingBlocksWindow, StartRunsTheFallTimerAtTheLevelsInterval) {
    falling_blocks_game game(zero);
    int focus = 0;
    auto d = std::make_unique<falling_blocks_dialog>(game, game_window_links{{}, [&focus] { ++focus; }}, text_lookup{});
    d->show();
    EXPECT_EQ(d->text(falling_blocks_dialog::id_score), QStringLiteral("0"));
    EXPECT_EQ(d->text(falling_blocks_dialog::id_level), QStringLiteral("1"));
    EXPECT_FALSE(d->timer_interval(falling_blocks_dialog::fall_timer));

    click(*d, falling_blocks_dialog::id_start);
    EXPECT_TRUE(game.running());
    EXPECT_EQ(d->timer_interval(falling_blocks_dialog::fall_timer), 1000);
    EXPECT_EQ(focus, 1);

    // The fastest level's 2 ms run at the window timers' 10 ms, and the
    // timer goes on while the window is hidden.
    game.set_score(1400);
    game.UpdateLevel();
    EXPECT_EQ(d->text(falling_blocks_dialog::id_level), QStringLiteral("18"));
    EXPECT_EQ(d->text(falling_blocks_dialog::id_score), QStringLiteral("1400"));
    EXPECT_EQ(d->timer_interval(falling_blocks_dialog::fall_timer), 10);
    click(*d, 2);
    EXPECT_FALSE(d->isVisible());
    const int32_t row = game.row();
    QTest::qWait(60);
    EXPECT_LT(game.row(), row);

    // Gone with its window: the game stays, and no longer reaches the window.
    d.reset();
    game.set_score(0);
    game.UpdateLevel();
    game.Start();
    game.Tick();
    EXPECT_TRUE(game.running());
}

TEST(FallingBlocksWindow, AGameThatEndsStopsTheTimer) {
    falling_blocks_game game(zero);
    falling_blocks_dialog d(game, {}, text_lookup{});
    click(d, falling_blocks_dialog::id_start);
    for (int i = 0; i < 500 && game.running(); ++i) game.KeyDown(vk_down);
    EXPECT_FALSE(game.running());
    EXPECT_FALSE(d.timer_interval(falling_blocks_dialog::fall_timer));
}

class CellGameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        if (old) saved_ = old;
        had_ = old != nullptr;
        setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    }
    void TearDown() override {
        if (had_) setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }
    std::unique_ptr<cell_game_dialog> make() {
        return std::make_unique<cell_game_dialog>(games, game_window_links{[this] { ++redraws; }, {}},
                                                  life_cells_file(), text_lookup{});
    }

    dova::platform::temp_folder folder = dova::test::make_test_folder();
    board_games games{zero};
    int redraws = 0;

private:
    std::string saved_;
    bool had_ = false;
};

TEST_F(CellGameWindow, ButtonsStartStepRunAndSaveIntoTheUserFilesFolder) {
    // A 20-byte file from an earlier run: two cells.
    std::filesystem::create_directories(folder.path() / "dova");
    std::ofstream(folder.path() / "dova" / "cs.bn", std::ios::binary)
        << std::string("\x01\0\0\0\x01\0\0\0\x02\0\0\0\x01\0\0\0\x03\0\0\0", 20);
    auto d = make();
    d->show();
    EXPECT_EQ(games.cells.cells(), (std::vector<life_cell>{{1, 1}, {2, 1}}));
    EXPECT_TRUE(d->checked(cell_game_dialog::id_red));

    games.cells.ToggleAt({0.3, 0.1}, 0.1);
    EXPECT_EQ(games.cells.cells().size(), 2u);
    click(*d, cell_game_dialog::id_start);
    EXPECT_EQ(redraws, 1);
    games.cells.ToggleAt({0.3, 0.1}, 0.1);  // a blinker across
    click(*d, cell_game_dialog::id_step);
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(games.cells.cells(), (std::vector<life_cell>{{2, 0}, {2, 1}, {2, 2}}));

    // "100" runs the generations every 10 ms, hidden too, until pressed again.
    click(*d, cell_game_dialog::id_run);
    EXPECT_EQ(d->timer_interval(cell_game_dialog::run_timer), 10);
    d->hide();
    QTest::qWait(60);
    EXPECT_GT(redraws, 3);
    click(*d, cell_game_dialog::id_run);
    EXPECT_FALSE(d->timer_interval(cell_game_dialog::run_timer));
    EXPECT_FALSE(games.cells.running());

    // Save: the user-files folder's file, nothing in the working folder.
    const std::filesystem::path cwd = std::filesystem::current_path();
    const bool stray_before = std::filesystem::exists(cwd / "cs.bn");
    games.cells.set_cells({{5, -6}});
    click(*d, cell_game_dialog::id_save);
    EXPECT_EQ(read_life_cells(folder.path() / "dova" / "cs.bn"), (std::vector<life_cell>{{5, -6}}));
    EXPECT_EQ(std::filesystem::exists(cwd / "cs.bn"), stray_before);
    games.cells.set_cells({});
    click(*d, cell_game_dialog::id_save);
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "dova" / "cs.bn"), 0u);
    // Another window loads the empty file: no cells.
    games.cells.set_cells({{1, 1}});
    d = make();
    EXPECT_TRUE(games.cells.cells().empty());
}

TEST_F(CellGameWindow, SaveMakesTheUserFilesFolderAndClosingStopsTheRun) {
    auto d = make();
    EXPECT_TRUE(games.cells.cells().empty());  // no file: no cells
    games.cells.set_cells({{7, 8}});
    click(*d, cell_game_dialog::id_save);
    EXPECT_EQ(read_life_cells(folder.path() / "dova" / "cs.bn"), (std::vector<life_cell>{{7, 8}}));

    // The blue side: the program opens in the centre; Start lets cells be set.
    d->set_checked(cell_game_dialog::id_blue, true);
    click(*d, cell_game_dialog::id_start);
    EXPECT_EQ(games.position.at(8, 8), five_in_a_row::red);
    EXPECT_TRUE(games.cells.editing());

    click(*d, cell_game_dialog::id_run);
    ASSERT_TRUE(games.cells.running());
    d.reset();
    EXPECT_FALSE(games.cells.running());
}

}  // namespace
