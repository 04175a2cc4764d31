#include "tools/game_tools.h"

#include "tools/tool_manager.h"

namespace dova::tools {

namespace {

void leave_game(tool_manager& m) {
    m.SelectDefaultTool();
    m.RedrawBoard();
}

}  // namespace

void dova_doing_addround_Gobang::OnLButtonUp(device_point, geo_point board, bool, bool) {
    manager().host().ToggleLifeCell(board);
    // A cleared cell must leave the picture: it is made again.
    manager().RedrawBoard();
}

void dova_doing_addround_Gobang::OnRButtonUp(device_point, geo_point, bool, bool) { leave_game(manager()); }

void dova_doing_Tetris::OnKeyDown(uint32_t virtual_key, bool ctrl, bool shift) {
    manager().host().FallingBlocksKeyDown(virtual_key, ctrl, shift);
}

void dova_doing_Tetris::OnRButtonUp(device_point, geo_point, bool, bool) { leave_game(manager()); }

}  // namespace dova::tools
