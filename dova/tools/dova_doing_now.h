#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/geo_types.h"
#include "tools/plane_geometry.h"

// The base of every interaction tool. A tool gets the view's events with the
// device point in screen pixels and the snapped board point in inches, draws
// its figures on the overlay and edits the board through boardcore. Tools
// live as long as their manager; switching tools only activates another.
namespace dova::tools {

class tool_manager;

// Virtual-key codes the tools read.
inline constexpr uint32_t vk_escape = 27;
inline constexpr uint32_t vk_space = 32;
inline constexpr uint32_t vk_w = 'W';

// What DrawOverlay does next with the inverting pen.
enum overlay_phase : int32_t {
    overlay_erase = 1,  // draw the last figure again at its stored points
    overlay_draw = 2,   // draw the figure at its new points
    overlay_idle = 3,   // settled after a move
};

class dova_doing_now {
public:
    dova_doing_now(tool_manager& manager, std::string_view class_name)
        : manager_(manager), class_name_(class_name) {}
    virtual ~dova_doing_now() = default;
    dova_doing_now(const dova_doing_now&) = delete;
    dova_doing_now& operator=(const dova_doing_now&) = delete;

    // Made current: back to the first step. Here: the tool option panel hides.
    virtual void Activate();
    virtual void DrawOverlay() {}
    // The view's scale or origin changed: stored device points are stale.
    virtual void OnViewChanged() {}
    // The program moved the cursor: the new points, to be stored, not drawn.
    virtual void SetCursorPoint(device_point, geo_point) {}
    virtual void OnLButtonDown(device_point, geo_point, bool /*ctrl*/, bool /*shift*/) {}
    virtual void OnLButtonUp(device_point, geo_point, bool /*ctrl*/, bool /*shift*/) {}
    // Here: the trace line "move".
    virtual void OnMouseMove(device_point, geo_point, bool ctrl, bool shift);
    virtual void OnRButtonDown(device_point, geo_point, bool /*ctrl*/, bool /*shift*/) {}
    // Here: back to the select tool.
    virtual void OnRButtonUp(device_point, geo_point, bool ctrl, bool shift);
    virtual void OnKeyDown(uint32_t /*virtual_key*/, bool /*ctrl*/, bool /*shift*/) {}
    // True when the tool used the key; false offers it to the user's shortcuts.
    virtual bool OnKeyUp(uint32_t /*virtual_key*/, bool /*ctrl*/, bool /*shift*/) { return false; }

    const std::string& class_name() const { return class_name_; }

    int32_t overlay_phase = overlay_draw;

protected:
    tool_manager& manager() const { return manager_; }
    // A move of the tool's figure: erase it where it was drawn, let `update`
    // change the points, draw it anew and settle.
    template <class Update>
    void move_figure(Update&& update) {
        overlay_phase = overlay_erase;
        DrawOverlay();
        overlay_phase = overlay_draw;
        update();
        DrawOverlay();
        overlay_phase = overlay_idle;
    }

private:
    tool_manager& manager_;
    std::string class_name_;
};

}  // namespace dova::tools
