#pragma once

#include "tools/two_point_tools.h"

// The arc tools: through three clicks, or by centre, start point and end
// direction. Both add a round-pen arc of the panel's width at the third
// click and start again; the right button leaves the tool.
namespace dova::tools {

class dova_doing_addarc3p final : public three_point_tool {
public:
    explicit dova_doing_addarc3p(tool_manager& m) : three_point_tool(m, "dova_doing_addarc3p") {}
    void Activate() override;
    void DrawOverlay() override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;

private:
    figure_marker& marker() const override;
};

class dova_doing_addarccenterangle final : public three_point_tool {
public:
    explicit dova_doing_addarccenterangle(tool_manager& m) : three_point_tool(m, "dova_doing_addarccenterangle") {}
    void Activate() override;
    void DrawOverlay() override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;

private:
    figure_marker& marker() const override;
};

// The arc through p0, p2 and p1 that joins p0 and p1: its start and end
// angles [degrees], counter-clockwise from start to end, end above start.
struct arc_ends {
    double start = 0.0;
    double end = 0.0;
};
arc_ends ArcEndsThrough(geo_point centre, geo_point p0, geo_point p1, geo_point p2);

}  // namespace dova::tools
