#pragma once

#include <cstddef>
#include <cstdint>

// The 8-bit palette canvas of the raster library. It is handed out as an
// opaque pointer, but boardcore rewrites pixel rows through `bits` and
// polycalc reads `bits`, `width`, `height` and `stride` directly, so every
// offset below is a fixed binary interface.
//
// Pixels are palette indices, row 0 first in memory and the bottom row of
// the picture (y upwards). Colours inside the canvas are 0x00RRGGBB, the
// byte order of a BMP palette entry; they cross the flat interface as
// 0x00BBGGRR.

struct raster_scratch_plane {
    uint8_t* bits;   // stride x height bytes
    uint8_t** rows;  // height row pointers into bits
};

inline constexpr int raster_thread_planes = 32;

struct raster_canvas {
    void* block;             // the allocation holding the info block and the pixels
    uint8_t* info;           // BITMAPINFOHEADER, 256 palette entries, pixels; equals block
    uint8_t* bits;           // first pixel byte: info + 1064
    int32_t width;           // pixels per row
    int32_t height;          // rows
    uint16_t bit_count;      // 8
    uint16_t stride;         // bytes per row [bytes]: width rounded up to a multiple of 4
    uint16_t planes;         // 1
    int32_t row_count;       // clip bound of rows (= height)
    int32_t column_count;    // clip bound of columns (= width)
    int32_t last_column;     // width - 1
    uint8_t** row_table;     // row_table[y] = bits + y * stride
    uint32_t colour;         // drawing colour, 0x00RRGGBB
    int32_t palette_count;   // palette entries in use, 2 to 255
    uint64_t fill_word;      // the drawing palette index repeated in all 8 bytes
    int32_t scratch_count;   // drawing-thread indices named so far (0 .. count - 1)
    // The three fields below keep the record's layout only and stay null:
    // polygon fills keep their own per-thread span lists instead of planes.
    uint8_t* scratch_bits;
    uint8_t** scratch_rows;
    raster_scratch_plane thread_scratch[raster_thread_planes];
    uint32_t background;     // background colour, 0x00RRGGBB
    raster_canvas* temp_layer;  // same-sized layer for grouped fills, or null
    int32_t temp_active;     // nonzero while the filled primitives draw into temp_layer
};

static_assert(sizeof(raster_canvas) == 640);
static_assert(offsetof(raster_canvas, block) == 0);
static_assert(offsetof(raster_canvas, info) == 8);
static_assert(offsetof(raster_canvas, bits) == 16);
static_assert(offsetof(raster_canvas, width) == 24);
static_assert(offsetof(raster_canvas, height) == 28);
static_assert(offsetof(raster_canvas, bit_count) == 32);
static_assert(offsetof(raster_canvas, stride) == 34);
static_assert(offsetof(raster_canvas, planes) == 36);
static_assert(offsetof(raster_canvas, row_count) == 40);
static_assert(offsetof(raster_canvas, column_count) == 44);
static_assert(offsetof(raster_canvas, last_column) == 48);
static_assert(offsetof(raster_canvas, row_table) == 56);
static_assert(offsetof(raster_canvas, colour) == 64);
static_assert(offsetof(raster_canvas, palette_count) == 68);
static_assert(offsetof(raster_canvas, fill_word) == 72);
static_assert(offsetof(raster_canvas, scratch_count) == 80);
static_assert(offsetof(raster_canvas, scratch_bits) == 88);
static_assert(offsetof(raster_canvas, scratch_rows) == 96);
static_assert(offsetof(raster_canvas, thread_scratch) == 104);
static_assert(sizeof(raster_scratch_plane) == 16);
static_assert(offsetof(raster_canvas, background) == 616);
static_assert(offsetof(raster_canvas, temp_layer) == 624);
static_assert(offsetof(raster_canvas, temp_active) == 632);

// Byte layout of the info block that `info` points to.
inline constexpr std::size_t raster_info_header_bytes = 40;
inline constexpr std::size_t raster_palette_offset = 40;
inline constexpr std::size_t raster_palette_entries = 256;
inline constexpr std::size_t raster_pixels_offset = 1064;

// The pixel form of an arc_vertex, made in place by boardpaint's adapters:
// the first four doubles truncated to int32, each at the start of its own
// 8 bytes except y, which takes bytes 12-15. An arc when diameter >= 1 and
// the sweep is at least 1e-10, else a plain vertex at (x, y).
struct raster_arc {
    int32_t width;     // stroke width [pixels] (wide arcs only)
    int32_t unused0;
    int32_t x;         // centre column of an arc, or the column of a vertex
    int32_t y;         // centre row, or the row of a vertex
    int32_t unused1[2];
    int32_t diameter;  // diameter of the centre line [pixels]
    int32_t unused2;
    double start;      // [degrees], counter-clockwise from +x
    double end;        // [degrees]; end < start: given clockwise
};

static_assert(sizeof(raster_arc) == 48);
static_assert(offsetof(raster_arc, width) == 0);
static_assert(offsetof(raster_arc, x) == 8);
static_assert(offsetof(raster_arc, y) == 12);
static_assert(offsetof(raster_arc, diameter) == 24);
static_assert(offsetof(raster_arc, start) == 32);
static_assert(offsetof(raster_arc, end) == 40);
