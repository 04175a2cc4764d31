#pragma once

#include <cstdint>
#include <span>

#include "common/geo_types.h"
#include "common/host_primitive.h"
#include "tools/plane_geometry.h"

// Where the tools draw their rubber bands, cursor marks and previews: on the
// view itself, on top of the board picture, in screen pixels. With the
// default inverting pen a figure drawn twice is gone again, which is how
// every tool erases its last figure. Every member does nothing here.
namespace dova::tools {

enum class raster_mode {
    invert,  // each pixel becomes its inverse
    copy,    // the pen colour is painted
};

struct overlay_pen {
    uint32_t colour = 0xFFFFFF;  // 0x00BBGGRR
    raster_mode mode = raster_mode::invert;
    int32_t width = 1;  // [pixels]
    friend bool operator==(const overlay_pen&, const overlay_pen&) = default;
};

class overlay_surface {
public:
    virtual ~overlay_surface() = default;

    // The pen every primitive below reads at each call.
    virtual overlay_pen pen() const { return {}; }
    virtual void set_pen(const overlay_pen&) {}

    // Lines leave out their end pixel, so closed figures meet once per corner.
    virtual void DrawRubberLine(device_point, device_point) {}
    virtual void DrawRubberRect(device_point, device_point) {}
    virtual void DrawCursorCross(device_point) {}
    virtual void DrawSnapMarker(device_point) {}
    virtual void DrawSmallCross(device_point) {}
    // Angles in degrees, counter-clockwise on screen; radius in pixels.
    virtual void DrawRubberArc(device_point /*centre*/, int32_t /*radius*/, double /*start*/, double /*sweep*/) {}
    virtual void DrawRubberHalfCircle(device_point /*centre*/, int32_t /*radius*/, double /*end_angle*/) {}

    // Previews drawn off screen and shown whole; they need no erase pass.
    virtual void DrawEditPreviewShapes(device_point /*cursor*/, std::span<const host_primitive> /*entries*/,
                                       geo_point /*reference*/, device_point /*offset*/) {}
    virtual void DrawWideLinePreview(std::span<const geo_point> /*vertices*/, geo_point /*current*/,
                                     device_point /*current_device*/) {}
};

// Selects a pen for a scope and puts the previous one back at its end.
class overlay_pen_scope {
public:
    overlay_pen_scope(overlay_surface& surface, const overlay_pen& pen) : surface_(surface), saved_(surface.pen()) {
        surface_.set_pen(pen);
    }
    ~overlay_pen_scope() { surface_.set_pen(saved_); }
    overlay_pen_scope(const overlay_pen_scope&) = delete;
    overlay_pen_scope& operator=(const overlay_pen_scope&) = delete;

private:
    overlay_surface& surface_;
    overlay_pen saved_;
};

}  // namespace dova::tools
