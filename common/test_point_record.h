#pragma once

#include <cstddef>
#include <cstdint>

// One test point as boardcore hands it to the main program and keeps it in
// the project file: a 140-byte packed little-endian record. Only the named
// fields are read or written; the bytes between them belong to the writers
// of the file and are carried back unchanged.
#pragma pack(push, 1)
struct test_point_record {
    uint8_t kept0[4] = {};
    int32_t marker_type = 0;  // marker symbol outline kind
    int32_t value8 = 1;       // 1 unless a file says otherwise
    double x = 0.0;           // [in]
    double y = 0.0;           // [in]
    uint8_t kept28[20] = {};
    int32_t used = 0;  // 0: neither drawn nor selectable
    uint8_t kept52[24] = {};
    int32_t number = -1;  // negative: no number
    int32_t colour = 0;   // 0x00BBGGRR
    double marker_size = 0.0;  // [in]
    int32_t selected = 0;      // 1 selected
    int32_t side = 0;          // 1 or 2
    uint8_t kept100[40] = {};
};
#pragma pack(pop)

static_assert(sizeof(test_point_record) == 140);
static_assert(offsetof(test_point_record, marker_type) == 4 && offsetof(test_point_record, value8) == 8);
static_assert(offsetof(test_point_record, x) == 12 && offsetof(test_point_record, y) == 20);
static_assert(offsetof(test_point_record, used) == 48 && offsetof(test_point_record, number) == 76);
static_assert(offsetof(test_point_record, colour) == 80 && offsetof(test_point_record, marker_size) == 84);
static_assert(offsetof(test_point_record, selected) == 92 && offsetof(test_point_record, side) == 96);

// A test point as the readers of plug-ins hand it over: 32 bytes that
// boardcore stores and writes back without reading a field.
struct reader_test_point {
    uint8_t bytes[32] = {};
};
static_assert(sizeof(reader_test_point) == 32);
