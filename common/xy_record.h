#pragma once

#include <cstddef>
#include <cstdint>

// One placed component as the host and boardcore exchange it: the host's
// placement (XY) input, and the records boardcore makes of the placement
// layers for the bill-of-materials groups. 104 bytes, naturally aligned.
// Positions are millimetres on input and inches on export; angles degrees.
// On export the texts point into boardcore's flashes: valid while the flash
// exists and its texts are unchanged.
struct xy_record {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    const char* label = nullptr;   // zero-terminated, code page 936
    const char* label2 = nullptr;
    int32_t xy_value = 0;
    int32_t bottom = 0;  // 0 top side, 1 bottom side
    int32_t package_index = 0;
    int32_t layer_number = 0;    // export: the source layer's position + 1
    int32_t running_number = 0;  // export: 1-based among all items of the layer
    int32_t host_fields[10] = {};  // the host's; 0 on export, never read
    int32_t xy_flags = 0;
};

static_assert(sizeof(void*) == 8, "xy_record carries 64-bit pointers");
static_assert(sizeof(xy_record) == 104);
static_assert(offsetof(xy_record, angle) == 16 && offsetof(xy_record, label) == 24);
static_assert(offsetof(xy_record, label2) == 32 && offsetof(xy_record, xy_value) == 40);
static_assert(offsetof(xy_record, bottom) == 44 && offsetof(xy_record, package_index) == 48);
static_assert(offsetof(xy_record, layer_number) == 52 && offsetof(xy_record, running_number) == 56);
static_assert(offsetof(xy_record, host_fields) == 60 && offsetof(xy_record, xy_flags) == 100);
