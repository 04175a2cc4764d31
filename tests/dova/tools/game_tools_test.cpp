// The game tools over the recording host: the cell tool hands its clicks to
// the cell game and makes the board anew, the falling-blocks tool hands
// every key to the game, and the right button in either leaves the game.
#include <gtest/gtest.h>

#include "tool_fixture.h"
#include "tools/tool_roster.h"

namespace {

using dova::test::call_journal;
using dova::tools::tool_id;

class GameTools : public dova::test::tool_fixture {
protected:
    int count(const std::string& line) const { return static_cast<int>(std::count(journal.begin(), journal.end(), line)); }
};

TEST_F(GameTools, TheCellToolTogglesAtTheBoardPointAndRebuildsThePicture) {
    for (bool tips : {false, true}) {
        SCOPED_TRACE(tips);
        settings.g_show_dotip = tips ? 1 : 0;
        manager.gobang_mode = true;
        journal.clear();
        manager.MakeCurrent(tool_id::addround_Gobang);
        EXPECT_EQ(count("SetInfoText(Gobang ...)"), tips ? 1 : 0);
        fake.clear_log();
        journal.clear();
        manager.current().OnLButtonUp({10, 20}, {0.25, -0.5}, false, false);
        EXPECT_EQ(count("ToggleLifeCell(0.250000,-0.500000)"), 1);
        EXPECT_EQ(count("SetInfoText(Gobang ...)"), tips ? 1 : 0);
        // A cleared cell leaves the picture only when it is drawn anew.
        EXPECT_EQ(fake_calls_named("_clearImage").size(), 1u);
        EXPECT_EQ(count("SyncLayerList()"), 1);
    }
}

TEST_F(GameTools, TheCellToolsCircleIsAStoneAcrossAtTheCursor) {
    manager.grid_step_x = 0.25;
    manager.MakeCurrent(tool_id::addround_Gobang);
    manager.current().OnMouseMove({100, 80}, board_of(100, 80), false, false);
    // Half the grid step is 0.125 in, 16 pixels at 128 pixels an inch.
    const std::string circle = "arc" + dova::test::point_text({100, 80}) + ",16,";
    int arcs = 0;
    for (const std::string& f : overlay.live()) arcs += f.rfind(circle, 0) == 0 ? 1 : 0;
    EXPECT_EQ(arcs, 2);
}

TEST_F(GameTools, KeysGoToTheGameAndTheRightButtonLeavesEitherGame) {
    manager.tetris_mode = true;
    manager.MakeCurrent(tool_id::Tetris);
    journal.clear();
    for (uint32_t key : {0x25u, 0x26u, 0x28u, 0x41u}) manager.current().OnKeyDown(key, false, key == 0x41u);
    EXPECT_EQ(journal, (call_journal{"FallingBlocksKeyDown(37,0,0)", "FallingBlocksKeyDown(38,0,0)",
                                     "FallingBlocksKeyDown(40,0,0)", "FallingBlocksKeyDown(65,0,1)"}));
    EXPECT_FALSE(manager.current().OnKeyUp(0x25, false, false));

    for (tool_id game : {tool_id::Tetris, tool_id::addround_Gobang}) {
        SCOPED_TRACE(static_cast<int>(game));
        manager.tetris_mode = game == tool_id::Tetris;
        manager.gobang_mode = !manager.tetris_mode;
        manager.grid_visible = true;
        manager.MakeCurrent(game);
        fake.clear_log();
        journal.clear();
        manager.current().OnRButtonUp({1, 1}, {0.0, 0.0}, false, false);
        EXPECT_TRUE(manager.is_current(tool_id::select));
        EXPECT_FALSE(manager.tetris_mode || manager.gobang_mode);
        EXPECT_EQ(count("DrawTetrisBoard()"), 0);
        EXPECT_EQ(fake_calls_named("_clearImage").size(), 1u);
        EXPECT_FALSE(fake_calls_named("_draw_grid_xydis").empty());
    }
}

}  // namespace
