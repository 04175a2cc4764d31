#pragma once

#include <QImage>

#include <cstdint>
#include <span>
#include <utility>

#include "tools/overlay_surface.h"

class CImageView;
class QPainter;
namespace dova::tools {
class tool_manager;
}

// The tools' figures on the board view: drawn on the view's screen image,
// over the board picture and never into it, so the next composition of the
// board takes them all away. The inverting pen is the default: a figure
// drawn twice leaves the screen image as it was, which is how the tools
// erase their last rubber band. Lines leave out their end pixel.
//
// Previews of moved objects and of a wide line being drawn are painted into
// a copy of the view bitmap and shown whole, so the board never flickers.
class view_overlays final : public dova::tools::overlay_surface {
public:
    using device_point = dova::tools::device_point;

    explicit view_overlays(CImageView& view) : view_(view) {}

    // The settings ("snap_pixs", "mouse_show", "snap_shw_pixs"), the
    // boardcore conversions of the previews and the marks come from here;
    // without it the settings are their defaults and previews draw nothing.
    void set_tools(dova::tools::tool_manager* tools) { tools_ = tools; }

    dova::tools::overlay_pen pen() const override { return pen_; }
    void set_pen(const dova::tools::overlay_pen& pen) override { pen_ = pen; }

    void DrawRubberLine(device_point a, device_point b) override;
    void DrawRubberRect(device_point a, device_point b) override;
    void DrawCursorCross(device_point p) override;
    void DrawSnapMarker(device_point p) override;
    void DrawSmallCross(device_point p) override;
    void DrawRubberArc(device_point centre, int32_t radius, double start, double sweep) override;
    // Half a circle ending at the angle, with the device's own pen: black,
    // one pixel, in the raster mode the last figure left set.
    void DrawRubberHalfCircle(device_point centre, int32_t radius, double end_angle) override;

    void DrawEditPreviewShapes(device_point cursor, std::span<const host_primitive> entries, geo_point reference,
                               device_point offset) override;
    void DrawWideLinePreview(std::span<const geo_point> vertices, geo_point current,
                             device_point current_device) override;

    // The preview bitmap of the last preview (empty before the first).
    const QImage& preview_bitmap() const { return preview_; }

private:
    using segment = std::pair<device_point, device_point>;
    void draw_segments(std::span<const segment> segments);
    void draw_snap_square(device_point p);
    int32_t snap_width() const;
    // Prepares the preview bitmap from the view bitmap; false without tools.
    bool begin_preview();
    // Shows the preview's visible part in place of the board.
    void show_preview();
    void preview_edit_entry(QPainter& painter, const host_primitive& entry, QPoint shift);

    CImageView& view_;
    dova::tools::tool_manager* tools_ = nullptr;
    dova::tools::overlay_pen pen_;
    dova::tools::raster_mode device_mode_ = dova::tools::raster_mode::copy;
    QImage preview_;
};

// Half a circle ending at the angle [degrees] on any painter, with its pen.
void DrawHalfCircleOnDC(QPainter& painter, dova::tools::device_point centre, int32_t radius, double end_angle);
