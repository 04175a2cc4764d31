/*
 * Builds an 8-bit palette canvas in one zeroed block: info header, palette, then pixel rows. The
 * constructor fixes the sizes and points the canvas structure into that block, and the setters
 * then write straight into the bytes a reader of the structure sees. Writes outside the palette or
 * the picture are ignored, and reads outside the picture give 0.
 */
#include "fake_canvas.h"

#include <cstring>

namespace dova::test {

namespace {

void put_u32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, 4); }
void put_u16(uint8_t* at, uint16_t value) { std::memcpy(at, &value, 2); }

}  // namespace

fake_canvas::fake_canvas(int32_t width, int32_t height) {
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    // Rows are rounded up to whole groups of four bytes: width 5 gives a stride of 8, and width 8
    // stays 8.
    const auto stride = static_cast<uint16_t>((width + 3) / 4 * 4);
    block_.assign(raster_pixels_offset + std::size_t(stride) * std::size_t(height), 0);
    uint8_t* info = block_.data();
    put_u32(info, raster_info_header_bytes);
    put_u32(info + 4, uint32_t(width));
    put_u32(info + 8, uint32_t(height));
    put_u16(info + 12, 1);
    put_u16(info + 14, 8);
    put_u32(info + 20, uint32_t(stride) * uint32_t(height));
    put_u32(info + 32, raster_palette_entries);
    rows_.resize(std::size_t(height));
    // Row 0 has the lowest address. These pointers, like those in canvas_, stay valid because
    // block_ is not resized after this point.
    for (int32_t y = 0; y < height; ++y)
        rows_[std::size_t(y)] = info + raster_pixels_offset + std::size_t(y) * stride;

    canvas_.block = info;
    canvas_.info = info;
    canvas_.bits = info + raster_pixels_offset;
    canvas_.width = width;
    canvas_.height = height;
    canvas_.bit_count = 8;
    canvas_.stride = stride;
    canvas_.planes = 1;
    canvas_.row_count = height;
    canvas_.column_count = width;
    canvas_.last_column = width - 1;
    canvas_.row_table = rows_.data();
    canvas_.palette_count = 2;
}

void fake_canvas::set_palette(int index, uint32_t colour) {
    if (index < 0 || std::size_t(index) >= raster_palette_entries) return;
    put_u32(block_.data() + raster_palette_offset + std::size_t(index) * 4, colour);
}

void fake_canvas::set_pixel(int32_t x, int32_t y, uint8_t index) {
    if (x < 0 || y < 0 || x >= canvas_.width || y >= canvas_.height) return;
    rows_[std::size_t(y)][x] = index;
}

uint8_t fake_canvas::pixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= canvas_.width || y >= canvas_.height) return 0;
    return rows_[std::size_t(y)][x];
}

}  // namespace dova::test
