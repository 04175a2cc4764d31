#include <algorithm>
#include <cmath>

#include "tools/tool_manager.h"

// The marks over the board picture: the edit centre's objects, print page
// frames, stored snap points and measured segments with arrow heads. All are
// drawn with the overlay pen, so they show on any background.
namespace dova::tools {

namespace {

constexpr double arrow_length_px = 13.0;
// The arrow heads' ±30 degrees, as the marks have always been drawn.
constexpr double cos_30 = 0.8660254037844387;
constexpr double sin_30 = 0.49999999999999994;

// An X and a square about a stored snap point.
void draw_snap_mark(overlay_surface& o, device_point p) {
    o.DrawRubberLine({p.x - 6, p.y - 6}, {p.x + 7, p.y + 7});
    o.DrawRubberLine({p.x - 6, p.y + 6}, {p.x + 7, p.y - 7});
    const device_point corners[4] = {{p.x - 4, p.y - 4}, {p.x + 4, p.y - 4}, {p.x + 4, p.y + 4}, {p.x - 4, p.y + 4}};
    for (int i = 0; i < 4; ++i) o.DrawRubberLine(corners[i], corners[(i + 1) % 4]);
}

int32_t round_half_up(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }

// The two arms of the arrow head at `tip`, pointing away from `other`: a
// point 13 pixels from the tip towards the other end, truncated to whole
// pixels, turned by ±30 degrees about the tip.
void draw_arrow_head(overlay_surface& o, device_point tip, device_point other) {
    const double dx = other.x - tip.x;
    const double dy = other.y - tip.y;
    const double length = std::hypot(dx, dy);
    const double vx = std::trunc(tip.x + arrow_length_px * dx / length) - tip.x;
    const double vy = std::trunc(tip.y + arrow_length_px * dy / length) - tip.y;
    for (double s : {sin_30, -sin_30}) {
        const device_point arm{round_half_up(tip.x + vx * cos_30 - vy * s), round_half_up(tip.y + vx * s + vy * cos_30)};
        o.DrawRubberLine(tip, arm);
    }
}

}  // namespace

void tool_manager::DrawMarks() {
    host_->DrawEditCentreObjects();

    const std::vector<print_frame_point> frames = host_->PrintFrames();
    if (!frames.empty()) {
        const overlay_pen saved = overlay_->pen();
        overlay_pen copy = saved;
        copy.mode = raster_mode::copy;
        overlay_->set_pen(copy);
        for (std::size_t i = 0; i + 1 < frames.size(); i += 2)
            overlay_->DrawRubberLine(to_device(geo_point{frames[i].x, frames[i].y}),
                                     to_device(geo_point{frames[i + 1].x, frames[i + 1].y}));
        overlay_->set_pen(saved);
    }

    draw_snap_marks();
    draw_measure_segments();
}

// One mark per pixel: at a small zoom thousands of points share a few pixels.
void tool_manager::draw_snap_marks() {
    if (snap_points.empty()) return;
    std::vector<device_point> points = to_device(snap_points);
    std::sort(points.begin(), points.end(),
              [](device_point a, device_point b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    for (device_point p : points) draw_snap_mark(*overlay_, p);
}

void tool_manager::draw_measure_segments() {
    const std::size_t pairs = measure_segments.size() / 2;
    if (pairs == 0) return;
    const std::vector<device_point> ends = to_device(std::span(measure_segments).first(2 * pairs));
    for (std::size_t i = 0; i < pairs; ++i) {
        const device_point a = ends[2 * i];
        const device_point b = ends[2 * i + 1];
        overlay_->DrawRubberLine(a, b);
        if (a == b) continue;
        draw_arrow_head(*overlay_, a, b);
        draw_arrow_head(*overlay_, b, a);
    }
}

void tool_manager::SetMeasureSegment(geo_point a, geo_point b) {
    measure_segments.assign({a, b});
    host_->SetArrayCopySteps(std::abs(b.x - a.x), std::abs(b.y - a.y));
    if (host_->ImageModeShown()) host_->ShowLineAngle(a, b);
}

}  // namespace dova::tools
