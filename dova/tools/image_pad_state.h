#pragma once

#include <array>
#include <cstdint>

#include "common/geo_types.h"
#include "tools/plane_geometry.h"

// What the image-pad tool and the pads-from-picture window share. The tool
// manager holds the state; the window writes it (and the tool's keys change
// the pad parameters), the tool reads it at every preview. The window
// implements the actions: the tool hands it the left-button and key
// releases and lets it draw its template set at the cursor. Without a
// window the mode stays 0 and the tool shows its cursor cross only.
namespace dova::tools {

class overlay_surface;

enum image_pad_mode : int32_t {
    image_pad_idle = 0,
    image_pad_corners = 1,      // collect the four corner points of the picture
    image_pad_adjust = 4,       // adjust the configured corner points
    image_pad_place_first = 11, // 11 to 13: place pads, the row previewed at the cursor
    image_pad_place_last = 13,
    image_pad_template = 14,    // place the window's template set at the cursor
};

enum image_pad_shape : int32_t {
    image_pad_rectangle = 1,
    image_pad_obround = 2,
    image_pad_round = 3,
};

// Move and size steps [picture pixels] and turn steps [degrees], chosen by
// index in the window.
inline constexpr std::array<double, 5> image_pad_move_steps = {0.5, 1.0, 3.0, 8.0, 16.0};
inline constexpr std::array<double, 3> image_pad_turn_steps = {90.0, 45.0, 1.0};
// Rows hold at most this many pads.
inline constexpr int32_t image_pad_max_count = 15;

struct image_pad_state {
    int32_t mode = image_pad_idle;
    double width = 0.0;   // pad width [inches]
    double height = 0.0;  // pad height [inches]
    double angle = 0.0;   // pad angle [degrees]
    double shape = image_pad_rectangle;  // a shape code, read as int(shape + 0.1)
    double gap = 0.0;     // the row's spacing beyond the pad widths, all gaps together [inches]
    double count = 1.0;   // pads in the row, read as int(count + 0.2)
    double template_angle = 0.0;  // the template set's angle [degrees]
    int32_t move_step = 0;  // index into image_pad_move_steps (moves and sizes)
    int32_t turn_step = 0;  // index into image_pad_turn_steps
    geo_point cursor{};     // the tool's cursor [board inches]
};

class image_pad_actions {
public:
    virtual ~image_pad_actions() = default;
    // The tool's left-button release: corners, picks, pads or the template.
    virtual void LeftButtonUp(device_point device, geo_point board, bool ctrl, bool shift) = 0;
    // The tool's key release; true when the window used the key.
    virtual bool KeyUp(uint32_t virtual_key, bool ctrl, bool shift) = 0;
    // Draws the template set at `position` turned by `angle` [degrees] with
    // the overlay's current pen; drawn twice it is gone again.
    virtual void DrawTemplateAtCursor(overlay_surface& overlay, device_point cursor, geo_point position,
                                      double angle) = 0;
    // A board shape into the picture's pad mask (shape codes 1 circle, 5
    // track, 6 polygon, 9 arc path): -1 without a picture or a prepared mask.
    virtual int32_t RasterizeToImage(const void* /*data*/, int32_t /*count*/, int32_t /*code*/) { return -1; }
};

}  // namespace dova::tools
