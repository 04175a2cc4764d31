#include "tools/game_tools.h"

#include <string_view>

#include "tools/tool_manager.h"

namespace dova::tools {

namespace {

// The info line's text while the cell tool is current, when tips are on;
// it is the same in every language.
constexpr std::u16string_view gobang_tip = u"Gobang ...";

bool show_tip(tool_manager& m) {
    if (!m.tips_on()) return false;
    m.host().SetInfoText(gobang_tip);
    return true;
}

void leave_game(tool_manager& m) {
    m.SelectDefaultTool();
    m.RedrawBoard();
}

}  // namespace

figure_marker& dova_doing_addround_Gobang::marker() const {
    static figure_marker m;
    return m;
}

void dova_doing_addround_Gobang::draw_figure(overlay_surface& o) {
    draw_rubber_circle(o, current_device_, to_pixels(manager().grid_step_x / 2));
}

void dova_doing_addround_Gobang::Activate() {
    dova_doing_now::Activate();
    armed_ = true;
    if (show_tip(manager())) {
        manager().Redraw();
        manager().host().SyncLayerList();
    }
}

void dova_doing_addround_Gobang::OnLButtonUp(device_point, geo_point board, bool, bool) {
    current_board_ = board;
    manager().host().ToggleLifeCell(board);
    armed_ = true;
    show_tip(manager());
    // A cleared cell must leave the picture: it is made again.
    manager().RedrawBoard();
}

void dova_doing_addround_Gobang::OnRButtonUp(device_point, geo_point, bool, bool) {
    armed_ = false;
    leave_game(manager());
}

void dova_doing_Tetris::OnKeyDown(uint32_t virtual_key, bool ctrl, bool shift) {
    manager().host().FallingBlocksKeyDown(virtual_key, ctrl, shift);
}

void dova_doing_Tetris::OnRButtonUp(device_point, geo_point, bool, bool) { leave_game(manager()); }

}  // namespace dova::tools
