/*
 * Keeps a drawing's view onto its raster canvas and copies the finished pixels out. The view is a
 * scale in logical units per pixel plus a whole-pixel offset; fitting, moving and zooming change
 * only these, and the point conversions read them. The window is a centred part of the canvas, so
 * window points pass through a margin and a row flip before the logical mapping. Centred zooms
 * leave a history that lets a reversed zoom return to the earlier view. The copy functions look up
 * palette colours and write the rows in reverse order.
 */
#include "draw_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dova::paint {

namespace {

constexpr int32_t first_buffer_points = 1024;
constexpr int32_t first_capacity = 1020;
constexpr int32_t first_capacity_over_memory = 1022;
constexpr int32_t spare_points = 10;

// Integer pixel offset from a double, truncated; values beyond the int32
// range are pinned (they only arise from absurd logical rectangles).
int32_t trunc_to_int(double v) {
    // The negated test also catches NaN, which becomes INT32_MIN.
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// The larger ratio wins, so the whole rectangle fits, and the spare canvas is split evenly on both
// sides. A 16 by 8 rectangle at (-8, -4) on a 256 by 256 canvas and view gives ratios 0.0625 and
// 0.03125; scale 0.0625 puts both offsets at 128. The view size must be set beforehand, as it is
// the divisor.
void fit(draw_object& o, double x, double y, double w, double h, bool clamp) {
    view_transform& v = o.view;
    const double s = w / v.view_width;
    const double t = h / v.view_height;
    double scale = s > t ? s : t;
    if (clamp) scale = clamp_scale(scale);
    // A zero-sized or broken rectangle would give a zero divisor.
    if (!(scale > 0) || !std::isfinite(scale)) scale = min_scale;
    v.scale = v.scale_x = v.scale_y = scale;
    v.ox = trunc_to_int(-(x - (v.canvas_width * scale - w) * 0.5) / scale);
    v.oy = trunc_to_int(-(y - (v.canvas_height * scale - h) * 0.5) / scale);
    o.zoom_history[0] = zoom_step{0.0, scale, 0, 0};
    o.zoom_depth = 0;
    // Later zooms then skip clamp_scale until zoom is called with (-2, -2).
    o.exact_zoom = 1;
}

void set_scale(view_transform& v, double s) { v.scale = v.scale_x = v.scale_y = s; }

}  // namespace

std::unique_ptr<draw_object> make_draw_object(const raster_entry_table& raster, int32_t width, int32_t height,
                                              void* memory) {
    // The table is kept by address and used again on destruction, so it must outlive the object.
    if (!raster.complete()) return nullptr;
    auto o = std::make_unique<draw_object>();
    o->raster = &raster;
    o->draw_mode = DRAW_FILLED;
    o->view.canvas_width = std::max(width, min_canvas_side);
    o->view.canvas_height = std::max(height, min_canvas_side);
    o->canvas = memory ? raster._createObjex(o->view.canvas_width, o->view.canvas_height, memory)
                       : raster._createObj(o->view.canvas_width, o->view.canvas_height);
    if (!o->canvas) return nullptr;
    o->view.view_width = o->view.canvas_width;
    o->view.view_height = o->view.canvas_height;
    // The last two arguments are width and height, not a far corner: the rectangle is 2 by 2 or 10
    // by 10 units.
    if (memory)
        set_logic_rect(*o, -2, -2, 2, 2);
    else
        set_logic_rect(*o, -10, -10, 10, 10);
    // Only the scale of the fit is kept; its offsets and its exact zoom mode are undone here.
    o->view.ox = o->view.oy = 0;
    o->zoom_depth = 0;
    o->exact_zoom = 0;
    o->points.points.assign(first_buffer_points, geo_point{});
    o->points.capacity = memory ? first_capacity_over_memory : first_capacity;
    return o;
}

// The canvas goes back through the same table that made it, while the object still holds the
// pointer.
void destroy_draw_object(std::unique_ptr<draw_object> object) {
    if (object && object->canvas) object->raster->_desObj(object->canvas);
}

// Growing replaces the buffer: old points are lost and earlier pointers into it dangle. Asking for
// 2000 points allocates 2010 and records a capacity of 2000.
geo_point* grow_points(point_buffer& buffer, int32_t n) {
    if (buffer.capacity >= n && !buffer.points.empty()) return buffer.points.data();
    std::vector<geo_point> fresh(static_cast<std::size_t>(std::max(n, 0)) + spare_points);
    buffer.points = std::move(fresh);
    buffer.capacity = std::max(n, 0);
    return buffer.points.data();
}

double clamp_scale(double scale) {
    if (scale > max_scale)
        scale = max_scale;
    else if (!(scale >= 0.00001))  // also NaN
        scale = min_scale;
    // Rounds to whole millionths: 0.01234567 becomes 12346 millionths, or 0.012346. The floor of
    // one millionth keeps the scale from reaching zero.
    double a = std::trunc(scale * 1000000.0 + 0.5);
    if (a < 1) a = 1;
    return a / 1000000.0;
}

void set_logic_rect(draw_object& o, double x, double y, double w, double h) { fit(o, x, y, w, h, true); }

void set_logic_rect_exact(draw_object& o, double x, double y, double w, double h) { fit(o, x, y, w, h, false); }

// Limits the window to the canvas and forgets the zoom steps. Scale and offsets stay, so a new fit
// is up to the caller.
void set_view_size(draw_object& o, int32_t w, int32_t h) {
    o.zoom_depth = 0;
    o.view.view_width = std::min(std::max(w, min_canvas_side), o.view.canvas_width);
    o.view.view_height = std::min(std::max(h, min_canvas_side), o.view.canvas_height);
}

void move_offset(draw_object& o, int32_t axis, int32_t pixels) {
    if (axis == 1)
        o.view.ox += pixels;
    else
        o.view.oy += pixels;
}

void move_to_middle(draw_object& o, double x, double y) {
    view_transform& v = o.view;
    geo_point p{x, y};
    // The round trip uses the old offsets and so must come before they change; it moves the point
    // to the pixel position the canvas gives it.
    logical_to_canvas(v, &p, 1);
    canvas_to_logical(v, &p, 1);
    o.zoom_depth = 0;
    set_scale(v, v.scale);
    v.ox = trunc_to_int(v.canvas_width / 2 - p.x / v.scale);
    v.oy = trunc_to_int(v.canvas_height / 2 - p.y / v.scale);
}

// f multiplies the units per pixel, so f below 1 zooms in and f above 1 zooms out. The point under
// (x, y) ends up in the middle of the canvas.
void zoom(draw_object& o, double f, int32_t x, int32_t y) {
    view_transform& v = o.view;
    if (x == -2 && y == -2) {
        o.exact_zoom = 0;
        return;
    }
    // Here f is the new scale itself, not a factor, and it is taken unclamped.
    if (x == -1 && y == -1) {
        set_scale(v, f);
        v.ox = v.oy = 0;
        o.zoom_history[0] = zoom_step{0.0, f, 0, 0};
        o.zoom_depth = 0;
        o.exact_zoom = 1;
        return;
    }
    const int32_t px = x + (v.canvas_width - v.view_width) / 2;
    const int32_t py = y + (v.canvas_height - v.view_height) / 2;
    const int32_t cx = v.canvas_width / 2;
    const int32_t cy = v.canvas_height / 2;
    // The logical point must be read before step_scale changes the scale and offsets it depends
    // on.
    geo_point under{static_cast<double>(px), static_cast<double>(canvas_row_of_window(v, py))};
    canvas_to_logical(v, &under, 1);

    auto step_scale = [&] {
        double s = v.scale * f;
        if (!o.exact_zoom) s = clamp_scale(s);
        if (!(s > 0) || !std::isfinite(s)) s = min_scale;
        set_scale(v, s);
        v.ox = trunc_to_int(cx - under.x / s);
        v.oy = trunc_to_int(cy - under.y / s);
    };
    const zoom_step* last = o.zoom_depth > 0 ? &o.zoom_history[o.zoom_depth - 1] : nullptr;

    const bool at_centre = px >= cx - 2 && px <= cx + 2 && py >= cy - 2 && py <= cy + 2;
    // A zoom away from the centre also moves the view, so older steps no longer lead back to it;
    // the history restarts with this one.
    if (!at_centre) {
        step_scale();
        o.zoom_history[0] = zoom_step{f > 1 ? 2.0 : 0.0, v.scale, v.ox, v.oy};
        o.zoom_depth = 1;
        return;
    }
    // A reversed zoom restores the stored step instead of multiplying, whatever the size of f.
    // From scale 1, three centred zooms by 0.5 store 0.5, 0.25 and 0.125; a zoom by 2 then brings
    // back 0.25 with its offsets. The first entry has none below it, so more than one is needed.
    if (o.zoom_depth > 1 && ((last->direction > 1 && f < 1) || (last->direction < 1 && f > 1))) {
        --o.zoom_depth;
        const zoom_step& back = o.zoom_history[o.zoom_depth - 1];
        set_scale(v, back.scale);
        v.ox = back.ox;
        v.oy = back.oy;
        return;
    }
    // At a scale limit a further centred step is ignored and leaves no entry in the history.
    if ((v.scale >= max_scale && f > 1) || (v.scale < min_scale && f <= 1)) return;
    step_scale();
    if (o.zoom_depth == zoom_history_size) {
        // The history is full: the oldest step gives way.
        std::move(o.zoom_history.begin() + 1, o.zoom_history.end(), o.zoom_history.begin());
        --o.zoom_depth;
    }
    o.zoom_history[o.zoom_depth++] = zoom_step{f > 1 ? 2.0 : 0.0, v.scale, v.ox, v.oy};
}

int32_t to_pixel_length(const view_transform& v, double length) { return round_to_int(length / v.scale); }

void logical_to_canvas(const view_transform& v, geo_point* p, int32_t n) {
    for (int32_t i = 0; i < n; ++i) p[i] = to_pixels(v, p[i].x, p[i].y);
}

// Inverse of logical_to_canvas except for what the pixel mapping rounds away.
void canvas_to_logical(const view_transform& v, geo_point* p, int32_t n) {
    for (int32_t i = 0; i < n; ++i) p[i] = {(p[i].x - v.ox) * v.scale_x, (p[i].y - v.oy) * v.scale_y};
}

void window_to_logical(const view_transform& v, geo_point* p, int32_t n) {
    const int32_t mx = (v.canvas_width - v.view_width) / 2;
    const int32_t my = (v.canvas_height - v.view_height) / 2;
    // The margin is added before the row flip, because the flip works on canvas rows. With a
    // canvas 400 wide and a view of 300, window x 10 is canvas x 60.
    for (int32_t i = 0; i < n; ++i) p[i] = {p[i].x + mx, canvas_row_of_window(v, p[i].y + my)};
    canvas_to_logical(v, p, n);
}

void logical_to_window(const view_transform& v, geo_point* p, int32_t n) {
    const int32_t mx = (v.canvas_width - v.view_width) / 2;
    const int32_t my = (v.canvas_height - v.view_height) / 2;
    logical_to_canvas(v, p, n);
    // Undoes window_to_logical in reverse order: flip first, then take off the margin.
    for (int32_t i = 0; i < n; ++i) p[i] = {p[i].x - mx, canvas_row_of_window(v, p[i].y) - my};
}

namespace {
uint32_t palette_entry(const raster_canvas& c, uint8_t index) {
    uint32_t e;
    // Copied bytewise because the palette sits at a byte offset that need not be aligned for a
    // 32-bit read.
    std::memcpy(&e, c.info + raster_palette_offset + 4 * static_cast<std::size_t>(index), 4);
    return e;
}
}  // namespace

// Copies the whole canvas, not just the window. stride and step are in bytes, and dest needs room
// for every canvas row.
void copy_bgr(const draw_object& o, uint8_t* dest, int32_t step, int32_t stride) {
    const raster_canvas& c = *o.canvas;
    const int32_t w = o.view.canvas_width, h = o.view.canvas_height;
    for (int32_t i = 0; i < h; ++i) {
        const uint8_t* row = c.bits + static_cast<std::size_t>(i) * c.stride;
        uint8_t* out = dest + static_cast<std::ptrdiff_t>(h - 1 - i) * stride;
        for (int32_t j = 0; j < w; ++j) {
            const uint32_t e = palette_entry(c, row[j]);
            uint8_t* px = out + static_cast<std::ptrdiff_t>(j) * step;
            // Lowest byte first: entry 0x00112233 is written as 33, 22, 11. With a step of 4 the
            // fourth byte is left as it was.
            px[0] = static_cast<uint8_t>(e);
            px[1] = static_cast<uint8_t>(e >> 8);
            px[2] = static_cast<uint8_t>(e >> 16);
        }
    }
}

// pitch counts 32-bit words, not bytes, and x_end and y_end are exclusive.
void copy_words(const draw_object& o, uint32_t* dest, int32_t pitch, int32_t rows, int32_t x0, int32_t x_end,
                int32_t y0, int32_t y_end) {
    const raster_canvas& c = *o.canvas;
    // Keep every write inside the destination image.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x_end = std::min(x_end, pitch);
    y_end = std::min(y_end, rows);
    for (int32_t i = 0; i < o.view.canvas_height && y0 + i < y_end; ++i) {
        const uint8_t* row = c.bits + static_cast<std::size_t>(i) * c.stride;
        // Rows are counted from the far end of the image: with 100 rows and y0 = 10, canvas row 0
        // lands in row 89.
        uint32_t* out = dest + static_cast<std::ptrdiff_t>(rows - 1 - (y0 + i)) * pitch + x0;
        for (int32_t j = 0; j < o.view.canvas_width && x0 + j < x_end; ++j) out[j] = palette_entry(c, row[j]);
    }
}

}  // namespace dova::paint
