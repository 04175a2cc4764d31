#pragma once

#include <cstdint>

#include "common/raster_canvas.h"

namespace dova::raster {

// Point arrays are int32 pairs (x, y) in canvas pixels; n counts pairs.

// One-pixel line from a to b, both ends set (the start is the end with the
// smaller row; rows below 0 and above H are cut off along the line first).
void draw_line(raster_canvas& c, int64_t ax, int64_t ay, int64_t bx, int64_t by) noexcept;
// draw_line for two ends on the canvas (0 <= x < W, 0 <= y < H): the same
// pixels without the clipping, for outlines drawn by the thousand.
void draw_line_on_canvas(raster_canvas& c, int64_t ax, int64_t ay, int64_t bx, int64_t by) noexcept;
// Open one-pixel polyline; each segment drawn by itself.
void draw_polyline(raster_canvas& c, const int32_t* p, int64_t n) noexcept;

// Wide strokes: a pen of w pixels (pen_p.h) draws w pixels across, along
// any direction. Outlines go on the canvas itself: the round pen's circles
// and band outlines, or the rectangular pen's swept six-sided outlines.
void outline_round_polyline(raster_canvas& c, const int32_t* p, int64_t n, int32_t width) noexcept;
void outline_rect_polyline(raster_canvas& c, const int32_t* p, int64_t n, int32_t width,
                           int32_t height) noexcept;

// Filled wide strokes into t: per segment the hull of the two pens.
void fill_round_polyline(raster_canvas& t, const int32_t* p, int64_t n, int32_t width) noexcept;
void fill_rect_polyline(raster_canvas& t, const int32_t* p, int64_t n, int32_t width,
                        int32_t height) noexcept;

}  // namespace dova::raster
