#pragma once

#include <cstdint>
#include <vector>

#include "tools/dova_doing_now.h"
#include "tools/image_pad_state.h"
#include "tools/overlay_surface.h"

// The mouse and keyboard of the pads-from-picture window: while the window
// works this tool is current. It previews the pad row (or the window's
// template set) at the cursor, moves the cursor by picture steps with the
// arrows and changes the pad row with its keys; clicks and key releases go
// to the window.
namespace dova::tools {

inline constexpr uint32_t vk_left = 37;
inline constexpr uint32_t vk_up = 38;
inline constexpr uint32_t vk_right = 39;
inline constexpr uint32_t vk_down = 40;

// The preview of a pad row in board points about the origin, before it is
// turned: rectangles as corner quadruples, obrounds as their two end centres
// and (when those differ) the corners of their straight part, rounds as
// their centres.
struct pad_row_figure {
    int32_t shape = image_pad_rectangle;
    int32_t pads = 0;
    double spacing = 0.0;         // between pad centres [inches]
    std::vector<geo_point> rects;    // 4 per pad
    std::vector<geo_point> centres;  // obround end centres (2 per pad) or round centres
    std::vector<geo_point> sides;    // 4 per obround with a straight part
    double radius = 0.0;          // of the circles [inches]
};
pad_row_figure PadRowFigure(const image_pad_state& pad);

// Whether a pad at `angle` [degrees] stands upright for the size keys:
// its angle folded to a half turn lies within 46 to 134 whole degrees.
bool PadUpright(double angle);

class dova_doing_IMG_PAD final : public dova_doing_now {
public:
    explicit dova_doing_IMG_PAD(tool_manager& manager) : dova_doing_now(manager, "dova_doing_IMG_PAD") {}

    void Activate() override;
    void DrawOverlay() override;
    void OnViewChanged() override;
    void SetCursorPoint(device_point device, geo_point board) override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnMouseMove(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnKeyDown(uint32_t virtual_key, bool ctrl, bool shift) override;
    bool OnKeyUp(uint32_t virtual_key, bool ctrl, bool shift) override;

private:
    image_pad_state& pad() const;
    image_pad_actions* window() const;
    // The chosen move or size step [inches].
    double step_length() const;
    void draw_figure(overlay_surface& o, const image_pad_state& state) const;
    void draw_pad_row(overlay_surface& o, const image_pad_state& pad) const;
    bool move_cursor(uint32_t key, int32_t d);
    void resize(uint32_t key, double s);

    device_point current_device_;
    geo_point current_board_{};
    // What the last draw pass drew, and on which screen paint; an erase
    // pass draws it again only while it is still on the screen.
    bool shown_ = false;
    uint64_t shown_paint_ = 0;
    bool preview_drawn_ = false;
    image_pad_state drawn_;  // the working copy the preview was drawn from
};

}  // namespace dova::tools
