#pragma once

#include <cstdint>

// Entries of gapraster, the raster proximity search polycalc loads at run
// time. Coordinates and sizes are whole cells of the grid; ids are the
// caller's 64-bit words (polycalc passes shape addresses).
namespace gapraster_api {

using grid = void*;

// Drawing modes set with _SPCaddtypechange.
enum mode : int32_t {
    store_and_report = 1,  // reported against stored objects, then stored
    report_only = 2,       // reported against stored objects, not stored
    store_only = 3,        // stored, nothing reported
};

// Called for each stored object (first id) whose footprint comes within the
// compare distance of the object being drawn (second id), on the drawing
// thread, from inside the drawing call. The result is not used.
using pair_callback = int32_t (*)(void* context, uint64_t stored_id, uint64_t drawn_id);

using create_fn = grid (*)(int32_t columns, int32_t rows);
using destroy_fn = void (*)(grid);
using set_callback_fn = int32_t (*)(grid, pair_callback callback, void* context, int32_t reserved);
using set_mode_fn = int32_t (*)(grid, int32_t mode);
// Bands through `count` points (x, y pairs) of the given full width.
using band_fn = int32_t (*)(uint64_t id, grid, const int32_t* points, int32_t count, int32_t width);
using disc_fn = int32_t (*)(uint64_t id, grid, int32_t x, int32_t y, int32_t radius);
using rect_fn = int32_t (*)(uint64_t id, grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
using polygon_fn = int32_t (*)(uint64_t id, grid, const int32_t* points, int32_t count);
using set_distance_fn = int32_t (*)(grid, int32_t cells);
using save_fn = int32_t (*)(grid, const char* path);
using buffer_fn = const uint8_t* (*)(grid, int32_t* columns, int32_t* rows);

}  // namespace gapraster_api
