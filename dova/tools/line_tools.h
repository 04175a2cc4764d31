#pragma once

#include <cstdint>
#include <vector>

#include "tools/two_point_tools.h"

// The polygon and line tools: the filled polygon and the round-pen polyline
// collect vertices until the right button; the round line and the flat-ended
// wide line add a segment per two clicks. Space switches the 45-degree mode
// of the polygon and both round-pen tools.
namespace dova::tools {

// The vertex list and the cursor of the polygon and the polyline.
class point_list_tool : public drawing_tool {
public:
    void OnViewChanged() override;
    void SetCursorPoint(device_point device, geo_point board) override;
    bool OnKeyUp(uint32_t virtual_key, bool ctrl, bool shift) override;

    const std::vector<geo_point>& vertices() const { return vertices_; }
    bool constrained() const { return mode45_ != 0; }

protected:
    using drawing_tool::drawing_tool;
    void reset() {
        active_ = false;
        vertices_.clear();
    }
    // A click's vertex, constrained to the last one in the 45-degree mode.
    void append_vertex(device_point device, geo_point board);

    bool active_ = false;
    std::vector<geo_point> vertices_;
    device_point current_device_;
    geo_point current_board_{};
    int32_t mode45_ = 0;
};

// Filled polygon; the right button closes it.
class dova_doing_addpolygon final : public point_list_tool {
public:
    explicit dova_doing_addpolygon(tool_manager& m) : point_list_tool(m, "dova_doing_addpolygon") {}
    void Activate() override;
    void DrawOverlay() override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnMouseMove(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;

private:
    figure_marker& marker() const override;
};

// Open polyline with a round pen of the panel's width, shown as a preview.
class dova_doing_addRoundLinPs final : public point_list_tool {
public:
    explicit dova_doing_addRoundLinPs(tool_manager& m) : point_list_tool(m, "dova_doing_addRoundLinPs") {}
    void Activate() override;
    void DrawOverlay() override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnMouseMove(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;

private:
    figure_marker& marker() const override;
};

// One straight segment with a round pen per two clicks; stays current.
class dova_doing_addRoundLine final : public two_point_tool {
public:
    explicit dova_doing_addRoundLine(tool_manager& m) : two_point_tool(m, "dova_doing_addRoundLine") {}
    void Activate() override;
    void DrawOverlay() override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnMouseMove(device_point device, geo_point board, bool ctrl, bool shift) override;
    bool OnKeyUp(uint32_t virtual_key, bool ctrl, bool shift) override;

    bool constrained() const { return mode45_ != 0; }

private:
    figure_marker& marker() const override;
    int32_t mode45_ = 0;
};

// Wide line with flat ends, added as its four-cornered outline.
class dova_doing_addRectLine final : public two_point_tool {
public:
    explicit dova_doing_addRectLine(tool_manager& m) : two_point_tool(m, "dova_doing_addRectLine") {}
    void Activate() override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;

private:
    figure_marker& marker() const override;
    void draw_figure(overlay_surface& o) override;
};

}  // namespace dova::tools
