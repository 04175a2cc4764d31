#pragma once

#include <cstdint>

#include "tools/dova_doing_now.h"

// Two-click tools along a line: measuring from point to point (the segment
// stays on the view), and selecting what a drawn line touches.
namespace dova::tools {

// The two-click state both tools share, and the routines that only read it.
class two_click_line_tool : public dova_doing_now {
public:
    void DrawOverlay() override;
    void OnViewChanged() override;
    void SetCursorPoint(device_point device, geo_point board) override;
    void OnLButtonDown(device_point, geo_point, bool, bool) override {}
    void OnMouseMove(device_point device, geo_point board, bool ctrl, bool shift) override;

    bool has_first() const { return has_first_; }

protected:
    using dova_doing_now::dova_doing_now;
    // Bends the current point as the tool's constraint wants.
    virtual void adjust_current() {}
    virtual void after_move() {}

    bool has_first_ = false;
    device_point first_device_;
    geo_point first_board_;
    device_point current_device_;
    geo_point current_board_;
    bool line_drawn_ = false;  // the last draw phase drew the rubber line
};

class dova_doing_measurepp final : public two_click_line_tool {
public:
    explicit dova_doing_measurepp(tool_manager& manager) : two_click_line_tool(manager, "dova_doing_measurepp") {}

    void Activate() override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    bool OnKeyUp(uint32_t virtual_key, bool ctrl, bool shift) override;

    bool constrained() const { return constrain_ != 0; }

private:
    void adjust_current() override;
    void after_move() override;
    int32_t constrain_ = 0;
};

class dova_doing_select_byline final : public two_click_line_tool {
public:
    explicit dova_doing_select_byline(tool_manager& manager)
        : two_click_line_tool(manager, "dova_doing_select_byline") {}

    void Activate() override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
};

// The measurement text of the info line from `first` to `current` (board,
// inches) in a display unit of `unit_factor` per inch.
std::u16string MeasurementText(geo_point first, geo_point current, double unit_factor,
                               std::u16string_view distance_label, std::u16string_view angle_label,
                               std::u16string_view end_text);

// The info line of the measuring tools from `first` to `current`: the
// measurement text in the display unit with the language's labels, and the
// end prompt when tips are on.
std::u16string MeasuringInfoText(const tool_manager& manager, geo_point first, geo_point current);

// The measuring tools' start prompt in the info line, when tips are on.
void ShowMeasureStartTip(tool_manager& manager);

}  // namespace dova::tools
