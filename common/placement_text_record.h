#pragma once

#include <cstddef>
#include <cstdint>

// One text of the placement-data layers as boardcore lists them for the
// host: up to 23 bytes of its text (code page 936, zero-filled), its
// reference point [in] and its side (1 top layer, 2 bottom layer). 44 bytes
// packed on 4-byte boundaries, as the host reads them.
#pragma pack(push, 4)
struct placement_text_record {
    char text[24] = {};
    double x = 0.0;
    double y = 0.0;
    int32_t side = 0;
};
#pragma pack(pop)
inline constexpr size_t placement_text_max = 23;  // [bytes], the terminator follows
static_assert(sizeof(placement_text_record) == 44);
static_assert(offsetof(placement_text_record, x) == 24);
static_assert(offsetof(placement_text_record, y) == 32);
static_assert(offsetof(placement_text_record, side) == 40);
