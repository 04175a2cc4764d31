#pragma once

#include <array>
#include <cstdint>

#include "tools/drawing_tool.h"

// The drawing tools of at most three clicks: circles, rectangles, the
// obround, the rounded rectangle and the zoom rectangle. Each adds its shape
// at its last click and starts again; the right button leaves the tool.
namespace dova::tools {

// The state of the two-click tools and their shared events.
class two_point_tool : public drawing_tool {
public:
    void DrawOverlay() override;
    void OnViewChanged() override;
    void SetCursorPoint(device_point device, geo_point board) override;
    void OnMouseMove(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;

    bool has_first() const { return has_first_; }

protected:
    using drawing_tool::drawing_tool;
    // Drawn when there is a first point (or the tool is armed).
    virtual void draw_figure(overlay_surface&) {}
    virtual bool figure_shown() const { return has_first_; }
    void take_first(device_point device, geo_point board);

    bool has_first_ = false;
    device_point first_device_;
    geo_point first_board_{};
    device_point current_device_;
    geo_point current_board_{};
};

// Circle by centre and a point on it.
class dova_doing_addround2p final : public two_point_tool {
public:
    explicit dova_doing_addround2p(tool_manager& m) : two_point_tool(m, "dova_doing_addround2p") {}
    void Activate() override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;

private:
    figure_marker& marker() const override;
    void draw_figure(overlay_surface& o) override;
};

// Circle of the panel's width about each click; armed from the start.
class dova_doing_addroundww final : public two_point_tool {
public:
    explicit dova_doing_addroundww(tool_manager& m) : two_point_tool(m, "dova_doing_addroundww") {}
    void Activate() override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;

private:
    figure_marker& marker() const override;
    bool figure_shown() const override { return armed_; }
    void draw_figure(overlay_surface& o) override;
    bool armed_ = false;
};

// The state of the tools that collect two clicks before their last one:
// the three-point circle and the arc tools.
class three_point_tool : public drawing_tool {
public:
    void OnViewChanged() override;
    void SetCursorPoint(device_point device, geo_point board) override;
    void OnMouseMove(device_point device, geo_point board, bool ctrl, bool shift) override;

    int32_t point_count() const { return count_; }

protected:
    using drawing_tool::drawing_tool;
    void reset() {
        active_ = false;
        count_ = 0;
    }
    // Stores the click as the next point; false when two are stored already.
    bool take_point(device_point device, geo_point board);

    bool active_ = false;
    std::array<device_point, 2> device_{};
    std::array<geo_point, 2> board_{};
    int32_t count_ = 0;
    device_point current_device_;
    geo_point current_board_{};
};

// Circle through three clicks.
class dova_doing_addround3p final : public three_point_tool {
public:
    explicit dova_doing_addround3p(tool_manager& m) : three_point_tool(m, "dova_doing_addround3p") {}
    void Activate() override;
    void DrawOverlay() override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;

private:
    figure_marker& marker() const override;
};

// Rectangle by two corners; filled, or (command 60024) its outline only.
class dova_doing_addrect2p final : public two_point_tool {
public:
    explicit dova_doing_addrect2p(tool_manager& m) : two_point_tool(m, "dova_doing_addrect2p") {}
    void Activate() override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;

private:
    figure_marker& marker() const override;
    void draw_figure(overlay_surface& o) override;
};

// Zooms the view to a dragged rectangle, then back to the select tool.
class dova_doing_recthome final : public two_point_tool {
public:
    explicit dova_doing_recthome(tool_manager& m) : two_point_tool(m, "dova_doing_recthome") {}
    void Activate() override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;

private:
    figure_marker& marker() const override;
    void draw_figure(overlay_surface& o) override;
};

// Obround inscribed in the box of two corners.
class dova_doing_addoblong2p final : public two_point_tool {
public:
    explicit dova_doing_addoblong2p(tool_manager& m) : two_point_tool(m, "dova_doing_addoblong2p") {}
    void Activate() override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;

private:
    figure_marker& marker() const override;
    void draw_figure(overlay_surface& o) override;
};

// Rectangle with corners rounded by the panel's width; stays current.
class dova_doing_addrect2pRound final : public two_point_tool {
public:
    explicit dova_doing_addrect2pRound(tool_manager& m) : two_point_tool(m, "dova_doing_addrect2pRound") {}
    void Activate() override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;

private:
    figure_marker& marker() const override;
    void draw_figure(overlay_surface& o) override;
};

}  // namespace dova::tools
