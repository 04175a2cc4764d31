#pragma once

#include <cstdint>
#include <vector>

#include "common/raster_canvas.h"

namespace dova::test {

// An 8-bit palette canvas laid out as the raster library lays it out, for
// the fake's _getBmpPtr: a test sizes it, paints pixels and palette entries,
// and the program reads it as it would read boardcore's.
class fake_canvas {
public:
    fake_canvas(int32_t width, int32_t height);
    fake_canvas(const fake_canvas&) = delete;
    fake_canvas& operator=(const fake_canvas&) = delete;

    raster_canvas* get() { return &canvas_; }
    // colour: 0x00RRGGBB, as a BMP palette entry holds it.
    void set_palette(int index, uint32_t colour);
    void set_pixel(int32_t x, int32_t y, uint8_t index);
    uint8_t pixel(int32_t x, int32_t y) const;

private:
    std::vector<uint8_t> block_;
    std::vector<uint8_t*> rows_;
    raster_canvas canvas_{};
};

}  // namespace dova::test
