#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/geo_types.h"
#include "common/raster_canvas.h"
#include "raster_binding.h"

namespace dova::paint {

inline constexpr int32_t DRAW_FILLED = 0;
inline constexpr int32_t DRAW_OUTLINE = 1;
inline constexpr int32_t DRAW_CENTRELINE = 2;

inline constexpr int32_t min_canvas_side = 5;
inline constexpr int zoom_history_size = 40;
inline constexpr int thread_slots = 32;
// Scale limits [logical units per pixel] of fitting and zooming.
inline constexpr double max_scale = 1.01;
inline constexpr double min_scale = 0.000001;

struct zoom_step {
    double direction = 0.0;  // 2.0 when the step's factor was above 1, else 0.0
    double scale = 0.0;
    int32_t ox = 0;
    int32_t oy = 0;
};

// Logical (board units, y up) <-> canvas pixels (y up, row 0 the bottom).
struct view_transform {
    int32_t ox = 0;  // canvas pixel of the logical origin
    int32_t oy = 0;
    double scale = 1.0;  // logical units per pixel
    double scale_x = 1.0;
    double scale_y = 1.0;
    int32_t canvas_height = 0;
    int32_t canvas_width = 0;
    int32_t view_height = 0;  // the shown window, centred in the canvas
    int32_t view_width = 0;
};

// A point buffer of the painters: grown for n points it holds n + 10 and
// records n, so the polygon entries always find their spare point.
struct point_buffer {
    std::vector<geo_point> points;
    int32_t capacity = 0;
    // Raster arc records of the arc painters, in pixels, and flattened arc
    // polygons; both keep their capacity between shapes.
    std::vector<arc_vertex> arcs;
    std::vector<geo_point> flat;
    // Points as int32 pairs for the fills (pixel_ints.h).
    std::vector<int32_t> ints;
};

struct draw_object {
    std::array<zoom_step, zoom_history_size> zoom_history{};
    int32_t zoom_depth = 0;
    view_transform view;
    raster_canvas* canvas = nullptr;
    int32_t draw_mode = DRAW_FILLED;
    point_buffer points;                                // painters of the calling thread
    std::array<point_buffer, thread_slots> thread_points;  // one per drawing thread index
    int32_t exact_zoom = 0;

    // The raster library that made the canvas and draws into it.
    const raster_entry_table* raster = nullptr;
    // Per-thread scratch planes made on this canvas for the drawing workers.
    int32_t thread_planes = 0;
};

// A new draw object over a new canvas (memory null) or over caller memory;
// null when the table is incomplete or the canvas cannot be made.
std::unique_ptr<draw_object> make_draw_object(const raster_entry_table& raster, int32_t width, int32_t height,
                                              void* memory = nullptr);
// Destroys the canvas through its library; the object goes with the pointer.
void destroy_draw_object(std::unique_ptr<draw_object> object);

geo_point* grow_points(point_buffer& buffer, int32_t n);
inline geo_point* grow_points(draw_object& o, int32_t n) { return grow_points(o.points, n); }
inline geo_point* grow_thread_points(draw_object& o, int32_t t, int32_t n) {
    return grow_points(o.thread_points[t], n);
}

double clamp_scale(double scale);

void set_logic_rect(draw_object& o, double x, double y, double w, double h);
void set_logic_rect_exact(draw_object& o, double x, double y, double w, double h);
void set_view_size(draw_object& o, int32_t w, int32_t h);
void move_offset(draw_object& o, int32_t axis, int32_t pixels);
void move_to_middle(draw_object& o, double x, double y);
void zoom(draw_object& o, double factor, int32_t x, int32_t y);

// px(): a logical point to canvas pixels, rounded half away from zero.
inline geo_point to_pixels(const view_transform& v, double x, double y) {
    return {round_half_away(x / v.scale_x + v.ox), round_half_away(y / v.scale_y + v.oy)};
}
// The point of a stroke whose pen is wx by wy pixels. An odd pen is
// centred on its point's pixel, so the point is the nearest pixel. An even
// pen's middle lies on the corner above and right of its point's pixel: its
// point is the pixel below the corner nearest the exact point, so the band
// lies within half a pixel of the line it draws, as an odd one does. (The
// nearest pixel put an even band up to a whole pixel up and right of it.)
// A point on a pixel centre but for the last bits of its division keeps
// that pixel.
inline constexpr double pen_pixel_slack = 1e-6;
inline double to_pen_pixel(double exact, int32_t pen) {
    return pen >= 2 && pen % 2 == 0 ? std::floor(exact + pen_pixel_slack) : round_half_away(exact);
}
inline geo_point to_pen_pixels(const view_transform& v, double x, double y, int32_t wx, int32_t wy) {
    return {to_pen_pixel(x / v.scale_x + v.ox, wx), to_pen_pixel(y / v.scale_y + v.oy, wy)};
}
// A logical length in whole pixels.
int32_t to_pixel_length(const view_transform& v, double length);

// The picture goes out top row first: canvas row y (0 the bottom) is image
// row canvas_height - 1 - y, and the same exchange turns an image row back
// into a canvas row. The window transforms go through it, so a point drawn
// at a board point shows on the window pixel they give for it.
inline double canvas_row_of_window(const view_transform& v, double row) { return v.canvas_height - 1 - row; }

void logical_to_canvas(const view_transform& v, geo_point* p, int32_t n);
void canvas_to_logical(const view_transform& v, geo_point* p, int32_t n);
void window_to_logical(const view_transform& v, geo_point* p, int32_t n);
void logical_to_window(const view_transform& v, geo_point* p, int32_t n);

// The picture as blue, green, red bytes, top row first.
void copy_bgr(const draw_object& o, uint8_t* dest, int32_t step, int32_t stride);
// The canvas into a part of a top-down image of 32-bit words.
void copy_words(const draw_object& o, uint32_t* dest, int32_t pitch, int32_t rows, int32_t x0, int32_t x_end,
                int32_t y0, int32_t y_end);

}  // namespace dova::paint
