#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tool_fixture.h"

// The drawing tools over the recording boardcore with the shapes they add
// kept whole: the fake logs a shape's points only as a pointer, so the
// table's entry is wrapped to copy them while they live.
namespace dova::test {

struct added_shape {
    int32_t target = 0;
    std::vector<geo_point> points;
    int32_t kind = 0;
    int32_t polarity = 0;
};

class drawing_tool_fixture : public tool_fixture {
protected:
    drawing_tool_fixture();
    ~drawing_tool_fixture() override;

    // Runs a command, as the dispatcher does for a tool's command.
    void command(int32_t id) { manager.activate_tool_for(id); }
    // Events at a view pixel, whose board point the fake view gives.
    void move(int32_t x, int32_t y) { manager.OnMouseMove({x, y}, board_of(x, y), false, false); }
    void click(int32_t x, int32_t y) { click_at({x, y}, board_of(x, y)); }
    // A click with a board point of its own (off the pixel grid).
    void click_at(device_point d, geo_point b) {
        manager.OnMouseMove(d, b, false, false);
        manager.current().OnLButtonDown(d, b, false, false);
        manager.current().OnLButtonUp(d, b, false, false);
    }
    void right_click(int32_t x, int32_t y) {
        manager.OnRButtonDown({x, y}, board_of(x, y), false, false);
        manager.OnRButtonUp({x, y}, board_of(x, y), false, false);
    }
    bool key_up(uint32_t vk) { return manager.current().OnKeyUp(vk, false, false); }

    std::vector<added_shape> added;
    std::vector<std::array<double, 4>> zoomed;  // the boxes handed to _zoom_areas
};

// Equal within `tolerance` in every coordinate, and the rest exactly.
::testing::AssertionResult same_shape(const added_shape& got, const added_shape& want, double tolerance = 1e-9);

}  // namespace dova::test
