#pragma once

#include <cstddef>
#include <cstdint>

#include "common/geo_types.h"

// One aperture view: the flashes of one aperture of the first layer and the
// tool path through them, as boardcore hands the host an array of them.
// 80 bytes, naturally aligned. The pointers are boardcore's and stay valid
// until the views are built again.
struct dcode_view {
    void* dcode = nullptr;  // the aperture (boardcore's), not owned
    int32_t number = 0;     // its D-code number
    int32_t flash_count = 0;
    double pad_width = 0.0;    // [in]
    double path_length = 0.0;  // start point, the flashes in layer order, back [in]
    double unused_value = 0.0;
    int32_t unused_int = 0;
    int32_t colour = 0;  // 0x00BBGGRR
    int32_t unused2 = 0;
    int32_t unused3 = 0;
    void* const* flashes = nullptr;    // flash_count item pointers, layer order
    const geo_point* points = nullptr;  // their reference points, same order
    const geo_point* first_point = nullptr;  // null when the group is empty
};

static_assert(sizeof(void*) == 8, "dcode_view carries 64-bit pointers");
static_assert(sizeof(dcode_view) == 80);
static_assert(offsetof(dcode_view, number) == 8 && offsetof(dcode_view, flash_count) == 12);
static_assert(offsetof(dcode_view, pad_width) == 16 && offsetof(dcode_view, path_length) == 24);
static_assert(offsetof(dcode_view, unused_value) == 32 && offsetof(dcode_view, unused_int) == 40);
static_assert(offsetof(dcode_view, colour) == 44 && offsetof(dcode_view, unused2) == 48);
static_assert(offsetof(dcode_view, flashes) == 56 && offsetof(dcode_view, points) == 64);
static_assert(offsetof(dcode_view, first_point) == 72);
