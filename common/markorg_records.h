#pragma once

#include <cstddef>
#include <cstdint>

// Marks and origins as boardcore hands them to the program (_markorg_get:
// list 1 marks, list 2 origins). The name points at boardcore's stored text
// and stays valid until that list changes. The program reads the arrays as
// they stand, so the layouts are fixed: 40 bytes for a mark, 28 bytes with
// no padding for an origin.
struct mark_exchange_record {
    const char* name = nullptr;  // code page 936
    double x = 0.0;              // [in]
    double y = 0.0;
    int32_t value1 = 0;  // the program's own values
    int32_t value2 = 0;
    double size = 0.0;  // symbol size [in]
};
static_assert(sizeof(mark_exchange_record) == 40);
static_assert(offsetof(mark_exchange_record, x) == 8 && offsetof(mark_exchange_record, y) == 16);
static_assert(offsetof(mark_exchange_record, value1) == 24 && offsetof(mark_exchange_record, value2) == 28);
static_assert(offsetof(mark_exchange_record, size) == 32);

#pragma pack(push, 1)
struct origin_exchange_record {
    const char* name = nullptr;
    double x = 0.0;
    double y = 0.0;
    int32_t value1 = 0;
};
#pragma pack(pop)
static_assert(sizeof(origin_exchange_record) == 28);
static_assert(offsetof(origin_exchange_record, x) == 8 && offsetof(origin_exchange_record, y) == 16);
static_assert(offsetof(origin_exchange_record, value1) == 24);

// _markorg_mod's and _markorg_get's lists and actions.
inline constexpr int32_t markorg_list_marks = 1;
inline constexpr int32_t markorg_list_origins = 2;
inline constexpr int32_t markorg_append = 1;
inline constexpr int32_t markorg_delete = 2;
