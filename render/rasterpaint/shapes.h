#pragma once

#include <cstdint>

#include "common/raster_canvas.h"
#include "pen_p.h"

namespace dova::raster {

// Axis-parallel rectangles with corners (x0, y0) lower left and (x1, y1)
// upper right, both included; the corners are not reordered.
void fill_rect(raster_canvas& t, int64_t x0, int64_t y0, int64_t x1, int64_t y1) noexcept;
void outline_rect(raster_canvas& c, int64_t x0, int64_t y0, int64_t x1, int64_t y1) noexcept;

// Circles of the midpoint rule (x = 0, y = r, d = 3 - 2r; every step sets
// the eight mirror images). The filled circle fills row cy +- k from
// cx - h(k) to cx + h(k); radius 0 is one pixel, a negative radius nothing.
void fill_circle(raster_canvas& t, int64_t cx, int64_t cy, int64_t r) noexcept;
void outline_circle(raster_canvas& c, int64_t cx, int64_t cy, int64_t r) noexcept;

// The round pen of `pen`'s size (pen_p.h) about (cx, cy): the midpoint
// disc of radius lo for odd widths; for even ones that disc grown by one
// pixel in the direction `grow` on each axis, so it covers lo + 1 + lo + 1
// pixels across both ways.
void fill_pen_disc(raster_canvas& t, int64_t cx, int64_t cy, const pen_size& pen,
                   pen_growth grow) noexcept;
// Its outline: the midpoint circle of radius lo, its four quarters moved
// apart by the growth and joined where they part.
void outline_pen_disc(raster_canvas& c, int64_t cx, int64_t cy, const pen_size& pen,
                      pen_growth grow) noexcept;

// h(k) for 0 <= k <= r, r >= 1: the widest reach of the midpoint circle of
// radius r on row offset k, the largest x among its points (x, k) and (k, x).
int64_t circle_half_width(int64_t r, int64_t k) noexcept;

// The y of the midpoint walk of radius r at its step x, exact for every step
// the walk reaches (those with x <= y); -1 when no y >= 0 fits.
int64_t midpoint_walk_y(int64_t r, int64_t x) noexcept;
// The last step x whose walk y is at least v, or -1 when there is none.
int64_t midpoint_last_step_reaching(int64_t r, int64_t v) noexcept;

}  // namespace dova::raster
