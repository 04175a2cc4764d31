/*
 * Draws the fixed signs of a board view: marks, origins with two arrows and a label, the cross at
 * the logical origin and the grid dots. Positions come in board units and go through to_pixels,
 * while arrows, cross and origin label have sizes in pixels, so they look the same at any zoom.
 * The lines are built in the object's own point buffer, which each helper fills anew, so these
 * functions belong on the thread that owns the object. The marks and origins set the canvas colour
 * themselves; the grid and the cross use the one in force.
 */
#include "marks.h"

#include <cmath>
#include <utility>

#include "stroke_text.h"

namespace dova::paint {

namespace {

constexpr uint32_t all_colour_bits = 0xFFFFFFFFu;  // the canvas keeps 24 bits: white
constexpr int32_t cross_half_px = 8;
constexpr int32_t min_grid_px = 6;
constexpr double origin_label_px = 66;  // twice 33 pixels
// The base arrow: a 50-pixel shaft along +x and two barbs back to x 42.
constexpr int32_t base_arrow[5][2] = {{0, 0}, {50, 0}, {42, 5}, {50, 0}, {42, -5}};

enum class arrow { plus_x, plus_y, minus_y, minus_x };

// Draws shaft and barbs as one polyline that passes the tip three times. The directions come from
// swapping or negating the base coordinates: for plus_y the barb point (42, 5) becomes (5, 42).
// Rows count upward, so a positive offset points up.
void draw_arrow(draw_object& o, geo_point at, arrow a) {
    geo_point* p = grow_points(o, 5);
    for (int i = 0; i < 5; ++i) {
        const int32_t x = base_arrow[i][0], y = base_arrow[i][1];
        std::pair<int32_t, int32_t> d;
        switch (a) {
        case arrow::plus_x: d = {x, y}; break;
        case arrow::plus_y: d = {y, x}; break;
        case arrow::minus_y: d = {-y, -x}; break;
        case arrow::minus_x: d = {-x, y}; break;
        }
        p[i] = {at.x + d.first, at.y + d.second};
    }
    paint_sideLineC(*o.raster, o.canvas, p, 5, 1);
}

// The width counts only when side is set; otherwise the line is one pixel wide. Equal end points
// are allowed and give a single dot, which the grid uses.
void draw_line(draw_object& o, geo_point a, geo_point b, bool side, int32_t width) {
    geo_point* p = grow_points(o, 2);
    p[0] = a;
    p[1] = b;
    side ? paint_sideLineC(*o.raster, o.canvas, p, 2, width) : paint_lineOnly(*o.raster, o.canvas, p, 2);
}

}  // namespace

void draw_mark_circle(draw_object& o, double x, double y, double radius) {
    const geo_point c = to_pixels(o.view, x, y);
    const auto f = o.draw_mode == DRAW_FILLED ? o.raster->_colidC : o.raster->_sideC;
    f(o.canvas, to_pixel_int(c.x), to_pixel_int(c.y), to_pixel_length(o.view, radius));
}

void draw_markorg(draw_object& o, const stroke_font& font, int32_t type, const markorg_item& item) {
    // Returns before the colour is set, so an unknown type leaves the canvas state alone.
    if (type != MARK_ITEM && type != ORIGIN_ITEM) return;
    o.raster->_setC(o.canvas, all_colour_bits);
    const double x = item.x, y = item.y;
    if (type == MARK_ITEM) {
        const double s = item.size;
        const int32_t saved = o.draw_mode;
        // draw_mark_circle chooses between disc and ring by draw_mode, so the mode is switched for
        // the ring and put back before the label is drawn.
        o.draw_mode = DRAW_OUTLINE;
        draw_mark_circle(o, x, y, s);
        const int32_t w = to_pixel_length(o.view, 0);
        // The arms reach twice the radius: with size 10 the ring has radius 10 and each arm ends
        // 20 units from the centre.
        draw_line(o, to_pixels(o.view, x - 2 * s, y), to_pixels(o.view, x + 2 * s, y), true, w);
        draw_line(o, to_pixels(o.view, x, y - 2 * s), to_pixels(o.view, x, y + 2 * s), true, w);
        o.draw_mode = saved;
        draw_stroke_text(o, font, item.label, {x, y}, s, 0, 0);
        return;
    }
    const geo_point at = to_pixels(o.view, x, y);
    std::pair<arrow, arrow> arrows;
    switch (item.orientation) {
    case 1: arrows = {arrow::plus_x, arrow::plus_y}; break;
    case 2: arrows = {arrow::plus_x, arrow::minus_y}; break;
    case 3: arrows = {arrow::minus_x, arrow::minus_y}; break;
    case 4: arrows = {arrow::minus_x, arrow::plus_y}; break;
    // The same arrow twice, so an unknown orientation shows a single arrow to the right.
    default: arrows = {arrow::plus_x, arrow::plus_x}; break;
    }
    draw_arrow(o, at, arrows.first);
    draw_arrow(o, at, arrows.second);
    // Turns pixels into logical units for the text: at 0.5 units per pixel the size is 33 units,
    // which again covers 66 pixels.
    draw_stroke_text(o, font, item.label, {x, y}, origin_label_px * o.view.scale_x, 0, 0);
}

void draw_origin_cross(draw_object& o) {
    const double ox = o.view.ox, oy = o.view.oy;
    draw_line(o, {ox - cross_half_px, oy}, {ox + cross_half_px, oy}, false, 0);
    draw_line(o, {ox, oy - cross_half_px}, {ox, oy + cross_half_px}, false, 0);
}

void draw_grid_dots(draw_object& o, double sx, double sy) {
    // Besides hiding a grid too dense to read, this bounds the number of dots and keeps a zero
    // spacing out of the divisions below.
    if (to_pixel_length(o.view, sx) < min_grid_px || to_pixel_length(o.view, sy) < min_grid_px) return;
    geo_point corners[2] = {{0, 0}, {static_cast<double>(o.view.canvas_width), static_cast<double>(o.view.canvas_height)}};
    canvas_to_logical(o.view, corners, 2);
    // One extra column and row on each side: truncation toward zero would
    // leave a partly visible one at a negative edge without dots.
    const auto i0 = static_cast<int64_t>(std::trunc(corners[0].x / sx)) - 1;
    const auto i1 = static_cast<int64_t>(std::trunc(corners[1].x / sx)) + 1;
    auto j0 = static_cast<int64_t>(std::trunc(corners[0].y / sy));
    auto j1 = static_cast<int64_t>(std::trunc(corners[1].y / sy));
    // The two rows must be in rising order before they are widened, or the loop below would run
    // over nothing.
    if (j0 > j1) std::swap(j0, j1);
    --j0;
    ++j1;
    for (int64_t i = i0; i <= i1; ++i)
        for (int64_t j = j0; j <= j1; ++j) {
            // Computed from the whole index, not by adding up the spacing, so rounding errors
            // don't grow across the canvas and index 0 falls on the logical origin.
            const geo_point p = to_pixels(o.view, static_cast<double>(i) * sx, static_cast<double>(j) * sy);
            draw_line(o, p, p, false, 0);
        }
}

}  // namespace dova::paint
