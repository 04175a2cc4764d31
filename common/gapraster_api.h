#pragma once

#include <cstdint>
#include <type_traits>

// The flat entries of gapraster, the raster proximity search polycalc loads
// at run time, declared once for the library that defines them and for
// every caller: a definition of another type does not compile, and callers
// take their pointer types from the aliases below. Coordinates and sizes are
// whole cells of the grid; ids are the caller's 64-bit words (polycalc
// passes shape addresses). The drawing entries return 1 when drawn, else 0.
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

}  // namespace gapraster_api

extern "C" {

gapraster_api::grid _SPCcreateObj(int32_t columns, int32_t rows) noexcept;
void _SPCdesObj(gapraster_api::grid grid) noexcept;
int32_t _SPCbkfunid(gapraster_api::grid grid, gapraster_api::pair_callback callback, void* context,
                    int32_t reserved) noexcept;
int32_t _SPCaddtypechange(gapraster_api::grid grid, int32_t mode) noexcept;
int32_t _SPCcmpdis(gapraster_api::grid grid, int32_t cells) noexcept;
// Bands through `count` points (x, y pairs) of the given full width, with
// round (C) or square (R) ends.
int32_t _SPCsolidLineC(uint64_t id, gapraster_api::grid grid, const int32_t* points, int32_t count,
                       int32_t width) noexcept;
int32_t _SPCsolidLineR(uint64_t id, gapraster_api::grid grid, const int32_t* points, int32_t count,
                       int32_t width) noexcept;
int32_t _SPCcolidC(uint64_t id, gapraster_api::grid grid, int32_t x, int32_t y, int32_t radius) noexcept;
int32_t _SPCsolidR(uint64_t id, gapraster_api::grid grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2) noexcept;
int32_t _SPCsolidP(uint64_t id, gapraster_api::grid grid, const int32_t* points, int32_t count) noexcept;
// The picture entries share their exported names with the raster library's,
// so their C++ names differ: both headers may meet in one file.
int32_t gapraster_save_picture(gapraster_api::grid grid, const char* path) noexcept __asm__("_saveBp");
const uint8_t* gapraster_picture(gapraster_api::grid grid, int32_t* columns, int32_t* rows) noexcept
    __asm__("_getBpBuf");

}  // extern "C"

namespace gapraster_api {

using create_fn = decltype(&_SPCcreateObj);
using destroy_fn = decltype(&_SPCdesObj);
using set_callback_fn = decltype(&_SPCbkfunid);
using set_mode_fn = decltype(&_SPCaddtypechange);
using set_distance_fn = decltype(&_SPCcmpdis);
using band_fn = decltype(&_SPCsolidLineC);
static_assert(std::is_same_v<band_fn, decltype(&_SPCsolidLineR)>);
using disc_fn = decltype(&_SPCcolidC);
using rect_fn = decltype(&_SPCsolidR);
using polygon_fn = decltype(&_SPCsolidP);
using save_fn = decltype(&gapraster_save_picture);
using buffer_fn = decltype(&gapraster_picture);

}  // namespace gapraster_api
