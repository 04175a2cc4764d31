#pragma once

// The pen of every wide primitive. A pen of w pixels covers exactly w
// pixels across: lo on each side of its centre pixel, and for an even
// width one more on the high side (one column right, one row up). Odd
// widths are therefore the midpoint disc of radius lo; even widths are that
// disc grown by one pixel towards +x and +y, which puts the pen's middle on
// the corner between four pixels. Widths below 1 count as 1.

#include <algorithm>
#include <cstdint>

#include "pixels_p.h"

namespace dova::raster {

struct pen_size {
    i64 lo;     // pixels below and left of the centre pixel
    i64 extra;  // 1 for an even width, else 0
    i64 hi() const { return lo + extra; }
    bool one_pixel() const { return lo == 0 && extra == 0; }
};

inline pen_size pen_of(int64_t width) {
    const i64 w = std::max<i64>(width, 1);
    return {(w - 1) / 2, 1 - (w & 1)};
}

// Which way an even pen grows beyond its odd disc: +1 or -1 on each axis.
struct pen_growth {
    int x = 1;
    int y = 1;
};

}  // namespace dova::raster
