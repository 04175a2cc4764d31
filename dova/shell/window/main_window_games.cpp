// The main window's part in the two games: the board view draws them and
// the game tools' input reaches them here.
#include "dialogs/games/board_games.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"

std::vector<dova::tools::game_stone> CdovaDlg::GobangStones() const {
    std::vector<dova::tools::game_stone> stones;
    if (games_ == nullptr) return stones;
    for (const dova::games::life_cell& c : games_->cells.cells()) stones.push_back({c.x, c.y});
    return stones;
}

void CdovaDlg::DrawTetrisBoard() {
    if (games_ == nullptr || env_.core == nullptr) return;
    const std::vector<draw_obj_record> list = dova::games::falling_blocks_drawing(games_->falling_blocks);
    env_.core->_draw_objs(work_, list.data(), static_cast<int32_t>(list.size()));
}

void CdovaDlg::ToggleLifeCell(geo_point board) {
    if (games_ == nullptr || tools_ == nullptr) return;
    games_->cells.ToggleAt(board, tools_->grid_step_x);
}

void CdovaDlg::FallingBlocksKeyDown(uint32_t virtual_key, bool, bool) {
    if (games_ != nullptr) games_->falling_blocks.KeyDown(virtual_key);
}
