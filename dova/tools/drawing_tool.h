#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tools/dova_doing_now.h"
#include "tools/overlay_surface.h"

// What every drawing tool shares: the shape-adding procedure, the rubber-band
// protocol with its figure-drawn marker, the prompts and the figures drawn
// from arcs and outlines.
namespace dova::tools {

inline constexpr uint32_t vk_return = 13;

// Kinds of a drawn shape record for _EDIT_bmp_gbr_add, with what its points mean.
enum drawn_shape_kind : int32_t {
    shape_circle = 1,             // centre, a point on the circle
    shape_rectangle = 2,          // two opposite corners
    shape_obround = 4,            // two opposite corners of its box
    shape_polygon = 6,            // the vertices
    shape_rounded_rectangle = 7,  // two opposite corners, (r, r)
    shape_arc = 8,                // centre, (start, end) [degrees, counter-clockwise], (pen width, diameter)
    shape_polyline = 11,          // (pen width, pen width), then the vertices
};

// Whether a tool class's figure is on the screen. One per class, not per
// tool object. The screen paint it was drawn on is kept too: a repaint while
// another tool was current wiped the figure, and erasing it again would
// draw it anew.
struct figure_marker {
    int32_t drawn = 0;  // 1 drawn, 2 not drawn, 0 never asked
    const void* manager = nullptr;
    uint64_t paint = 0;
};

class drawing_tool : public dova_doing_now {
protected:
    using dova_doing_now::dova_doing_now;

    // The class's marker (a static of each final class).
    virtual figure_marker& marker() const = 0;
    // The rubber-band rule after the cursor cross: whether the figure is to
    // be drawn in this pass. A draw pass records whether it is drawn now
    // (when `has_figure`); an erase pass draws only what the last draw pass
    // left on the screen.
    bool figure_pass(bool has_figure) const;

    // Adds one shape to the selected layer's row as its own undo step; on a
    // board without layers the two pad layers are made first.
    void add_shape(std::span<const geo_point> points, int32_t kind) const;
    // Writes the prompt when tips are on; true when it was written.
    bool prompt(std::u16string_view section, std::u16string_view key, std::u16string_view default_text) const;
    // A prompt and the repaint that goes with it, only when it was written.
    void prompt_and_repaint(std::u16string_view section, std::u16string_view key,
                            std::u16string_view default_text) const;
    // The view with its overlays again, and the layer list.
    void repaint() const;
    // A click's board point becomes the point the next click snaps to.
    void remember_click(geo_point board) const;
    // The line-width panel's value [inches]: 0 without the panel.
    double line_width() const;
    // A board length in whole view pixels.
    int32_t to_pixels(double length) const;
    // The tool option panel with the stored line width.
    void show_width_panel() const;
    // Space switches the 45-degree mode, repaints and replays the tool's
    // own move at the cursor, so the rubber band follows the new mode.
    // False (nothing done) for any other key.
    bool switch_45_mode(uint32_t virtual_key, int32_t& mode, device_point cursor, geo_point board);
};

// A full circle as two rubber arcs.
void draw_rubber_circle(overlay_surface& overlay, device_point centre, int32_t radius);
// The four sides of a line outline.
void draw_outline(overlay_surface& overlay, std::span<const device_point, 4> corners);
// The arc about `centre` from direction `from` counter-clockwise on screen
// to direction `to` [degrees, screen y up]; `to` below `from` goes round
// through 0.
void draw_screen_arc(overlay_surface& overlay, device_point centre, int32_t radius, double from, double to);
// The direction of a to b on screen, counter-clockwise [degrees].
double ScreenAngleDeg(device_point a, device_point b);
// The integer distance between two device points.
int32_t pixel_distance(device_point a, device_point b);

}  // namespace dova::tools
