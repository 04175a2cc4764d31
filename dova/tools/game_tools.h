#pragma once

#include "tools/dova_doing_now.h"
#include "tools/two_point_tools.h"

// The tools that hand the board view to the two games: the cell tool's
// clicks set and clear cells, the falling-blocks tool's keys steer the
// piece. The right button in either returns to the select tool, which ends
// both game modes, and draws the board without the game.
namespace dova::tools {

// A stone-sized circle (the grid step across) follows the cursor.
class dova_doing_addround_Gobang final : public two_point_tool {
public:
    explicit dova_doing_addround_Gobang(tool_manager& manager) : two_point_tool(manager, "dova_doing_addround_Gobang") {}
    void Activate() override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;

private:
    figure_marker& marker() const override;
    bool figure_shown() const override { return armed_; }
    void draw_figure(overlay_surface& o) override;
    bool armed_ = false;
};

class dova_doing_Tetris final : public dova_doing_now {
public:
    explicit dova_doing_Tetris(tool_manager& manager) : dova_doing_now(manager, "dova_doing_Tetris") {}
    void OnKeyDown(uint32_t virtual_key, bool ctrl, bool shift) override;
    void OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
};

}  // namespace dova::tools
