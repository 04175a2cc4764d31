#pragma once

#include <cstdint>
#include <filesystem>

#include "common/raster_canvas.h"

namespace dova::raster {

// Smaller requested sizes are raised to this without report.
inline constexpr int32_t min_canvas_side = 5;
// The fills keep per-row columns in 16-bit terms (a crossing as column + 1,
// span ends clamped to +-32760), so no canvas is wider than this.
inline constexpr int32_t max_canvas_columns = 32760;
// The wide-line fills hold one span entry per row for at most 40960 rows
// (the polygon and arc fills allow 81920); taller canvases are refused.
inline constexpr int32_t max_canvas_rows = 40960;

// Colours cross the interface as 0x00BBGGRR and live in the canvas as
// 0x00RRGGBB; the exchange is its own inverse. The top byte is dropped.
inline uint32_t swap_red_blue(uint32_t c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// A new canvas, pixels erased to index 0; null when a side exceeds the
// limits above or memory ran out.
raster_canvas* create_canvas(int32_t width, int32_t height) noexcept;
// The same over caller memory, which must come from malloc and hold at
// least 1064 + stride x height bytes: the canvas takes it as its block and
// destroy_canvas releases it with free. Null memory gives null.
raster_canvas* create_canvas_over(int32_t width, int32_t height, void* memory) noexcept;
// Frees the canvas and everything it owns; null is ignored.
void destroy_canvas(raster_canvas* c) noexcept;

uint32_t palette_entry(const raster_canvas& c, int index);

// Selects the drawing colour (COLORREF) on the canvas and its temporary
// layer, appending it to the palette when new. A full palette (255
// entries) draws the nearest entry other than the background, and that
// entry becomes the colour reported.
void set_colour(raster_canvas& c, uint32_t colorref) noexcept;
uint32_t get_colour(const raster_canvas& c) noexcept;
// Background for the next erase (COLORREF), canvas and temporary layer.
void set_background(raster_canvas& c, uint32_t colorref) noexcept;
// All pixels to index 0, palette back to background and white, drawing
// with index 1; canvas and temporary layer.
void erase_all(raster_canvas& c) noexcept;

// Starts grouping filled primitives in a cleared temporary layer (made on
// first use); when the layer cannot be made they draw on the canvas.
void temp_layer_start(raster_canvas& c) noexcept;
// Lays every non-background pixel of the layer over the canvas and stops.
void temp_layer_end(raster_canvas& c) noexcept;

// Names thread indices 0..n-1 for the thread entries (n above 32 taken as
// 32); indices named before stay. Returns n, or 0 for n < 1 (then nothing
// changes). No memory is set aside: the even-odd fills keep their spans in
// a store of the drawing thread that grows with what it fills, so a thread
// that draws only flashes and tracks needs none.
int32_t make_thread_planes(raster_canvas& c, int32_t n) noexcept;
// True when _xxa named thread index t.
bool thread_index_made(const raster_canvas& c, int32_t t) noexcept;

// Writes the canvas as an uncompressed 8-bit BMP through a temporary file
// that replaces the target only when every byte was written.
bool save_bmp(const raster_canvas& c, const std::filesystem::path& path) noexcept;

}  // namespace dova::raster
