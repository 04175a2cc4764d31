#pragma once

#include <cstddef>
#include <cstdint>

// One placed part as boardcore lists it for a host (168 bytes, packed to 4
// so that the doubles and pointers sit at the offsets hosts read). The host
// writes its own values into row, mark and match before handing the list
// back; boardcore writes them 0. The texts behind the pointers belong to
// the list that handed the record out.
#pragma pack(push, 4)
struct part_list_record {
    char name[36] = {};     // NUL-terminated, code page 936
    char package[36] = {};  // empty for a part without package
    int32_t side = 0;
    int32_t mount_kind = 0;  // as stored in the part
    double x = 0.0;
    double y = 0.0;
    int32_t angle = 0;  // whole degrees
    double size_a = 0.1;
    double size_b = 0.1;
    int32_t package_mount_kind = 0;  // computed from the package now
    int32_t pin_count = 0;           // numbered pins
    int32_t row = 0;                 // host's
    int32_t mark = 0;                // host's, read back by the copy-back call
    const char* text2 = nullptr;
    const char* text1 = nullptr;
    double display_angle = 0.0;
    int32_t selected = 0;
    int32_t match = 0;  // host's
    int32_t group = 0;  // the part-making step that made the part, 0 otherwise
};
#pragma pack(pop)
static_assert(sizeof(part_list_record) == 168);
static_assert(offsetof(part_list_record, package) == 36 && offsetof(part_list_record, side) == 72);
static_assert(offsetof(part_list_record, x) == 80 && offsetof(part_list_record, angle) == 96);
static_assert(offsetof(part_list_record, size_a) == 100 && offsetof(part_list_record, size_b) == 108);
static_assert(offsetof(part_list_record, package_mount_kind) == 116 && offsetof(part_list_record, pin_count) == 120);
static_assert(offsetof(part_list_record, row) == 124 && offsetof(part_list_record, mark) == 128);
static_assert(offsetof(part_list_record, text2) == 132 && offsetof(part_list_record, text1) == 140);
static_assert(offsetof(part_list_record, display_angle) == 148 && offsetof(part_list_record, selected) == 156);
static_assert(offsetof(part_list_record, match) == 160 && offsetof(part_list_record, group) == 164);
