// The main window's answers to the game tools and the tool manager over the
// recording boardcore: the falling-blocks picture as one _draw_objs list,
// the live cells as the stones, the cell tool's click and the game keys.
#include <gtest/gtest.h>

#include "dialogs/games/board_games.h"
#include "fake_boardcore.h"
#include "services/main_settings.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"

namespace {

std::vector<draw_obj_record> drawn;
int draw_calls = 0;
void keep_draw_objs(void*, const draw_obj_record* records, int32_t n) {
    ++draw_calls;
    drawn.assign(records, records + n);
}

class GameHost : public ::testing::Test {
protected:
    void SetUp() override {
        dova::test::fake_boardcore::instance().reset();
        dova::test::fill_boardcore_table(table);
        table._draw_objs = keep_draw_objs;
        draw_calls = 0;
        dlg.SetWork(&work_token);
    }
    BoardcoreExportTable table;
    main_settings settings;
    int work_token = 0;
    CdovaDlg dlg{{&table, 230}};
    dova::tools::tool_manager manager{table, settings};
    dova::games::board_games games{[] { return 0u; }};
};

TEST_F(GameHost, WithoutGamesTheWindowAnswersNothing) {
    dlg.DrawTetrisBoard();
    dlg.ToggleLifeCell({0.1, 0.1});
    dlg.FallingBlocksKeyDown(dova::games::vk_down, false, false);
    EXPECT_EQ(draw_calls, 0);
    EXPECT_TRUE(dlg.GobangStones().empty());
}

TEST_F(GameHost, TheWellIsOneListAndTheCellsAreTheStones) {
    dlg.AttachGames(&games);
    dova::games::falling_blocks_game& fb = games.falling_blocks;
    fb.Init();
    dlg.DrawTetrisBoard();
    ASSERT_EQ(draw_calls, 1);
    EXPECT_EQ(drawn.size(), 11u + 21u + 5u + 5u + 16u + 200u);  // not running: no piece
    fb.Start();
    for (int i = 0; i < 3; ++i) dlg.FallingBlocksKeyDown(dova::games::vk_down, false, false);
    EXPECT_EQ(fb.row(), 14);
    dlg.DrawTetrisBoard();
    ASSERT_EQ(drawn.size(), 258u + 4u);
    EXPECT_DOUBLE_EQ(drawn[258].x1, 6.5 / 2.54);
    EXPECT_DOUBLE_EQ(drawn[258].y1, 17.5 / 2.54);

    // The click goes to the cell at the tools' grid step, once editing is on.
    dlg.AttachTools(&manager);
    manager.grid_step_x = 0.25;
    games.cells.StartEditing();
    dlg.ToggleLifeCell({0.5, -0.13});
    dlg.ToggleLifeCell({-0.25, 1.0});
    const std::vector<dova::tools::game_stone> stones = dlg.GobangStones();
    ASSERT_EQ(stones.size(), 2u);
    EXPECT_EQ(stones[0].column, 2);
    EXPECT_EQ(stones[0].row, -1);
    EXPECT_EQ(stones[1].column, -1);
    EXPECT_EQ(stones[1].row, 4);
}

}  // namespace
