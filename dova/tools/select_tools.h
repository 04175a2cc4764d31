#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/dova_doing_now.h"

// Picking board objects: by a click, or by a rectangle dragged (or set by
// two clicks in two-point mode) whose screen direction chooses touching
// (left to right) or enclosed (right to left) objects. Shift takes objects
// out; Ctrl goes to the pads-from-image window's colour picking instead.
namespace dova::tools {

class dova_doing_select : public dova_doing_now {
public:
    explicit dova_doing_select(tool_manager& manager, std::string_view class_name = "dova_doing_select")
        : dova_doing_now(manager, class_name) {}

    void Activate() override;
    void DrawOverlay() override;
    void OnViewChanged() override;
    void SetCursorPoint(device_point device, geo_point board) override;
    void OnLButtonDown(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnMouseMove(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    bool OnKeyUp(uint32_t virtual_key, bool ctrl, bool shift) override;

    bool two_point_mode() const { return two_point_; }
    bool pressed() const { return pressed_; }

protected:
    // The summary after a pick: behind the prompt when one is set.
    void show_summary();
    // The select tool's own steps, which the derived tools call by name.
    void select_activate();
    void select_draw_overlay();
    void select_mouse_move(device_point device, geo_point board);
    void select_right_button_up(bool shift);
    bool toggle_two_point_mode();

    bool pressed_ = false;
    device_point press_device_;
    int64_t press_time_ = 0;  // [ms] of the tool manager's clock
    geo_point press_board_;
    bool rect_shown_ = false;
    device_point current_device_;
    geo_point current_board_;
    std::optional<std::u16string> prompt_;  // set by the move family
    bool two_point_ = false;
};

// Measures object to object: two picks, and the info line's gap query also
// leaves the measured segments on the view (command 60030).
class dova_doing_measureoo final : public dova_doing_select {
public:
    explicit dova_doing_measureoo(tool_manager& manager) : dova_doing_select(manager, "dova_doing_measureoo") {}
    void Activate() override;
    void OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
};

// Grows each pick to the strokes connected to it (a character), and keeps
// every key to itself.
class dova_doing_key_character final : public dova_doing_select {
public:
    explicit dova_doing_key_character(tool_manager& manager)
        : dova_doing_select(manager, "dova_doing_key_character") {}
    void Activate() override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    bool OnKeyUp(uint32_t, bool, bool) override { return true; }
};

}  // namespace dova::tools
