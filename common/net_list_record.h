#pragma once

#include <cstddef>
#include <cstdint>

// One net as boardcore lists it for a host (216 bytes, packed to 4 so that
// the pointers and doubles sit at the offsets hosts read). The texts and the
// int vector behind the pointers belong to the list that handed the record
// out and stay valid until the next list is built.
#pragma pack(push, 4)
struct net_list_record {
    int32_t number = -1;
    const char* name = nullptr;
    const char* kind = nullptr;  // "P" power, "S" signal
    int32_t pair_count = 0;      // pin references (pairs of ints)
    int32_t zero24 = 0;
    double x = 0.0;  // the net's first copper point [in], 0 when none
    double y = 0.0;
    int32_t layer = 0;  // 1-based layer index of that point, 0 when none
    int32_t zero48 = 0;
    int32_t zero52 = 0;
    char text1[64] = {};  // pin reference texts, NUL-terminated
    char text2[64] = {};
    const int32_t* ints = nullptr;  // the net's int vector, null when empty
    int32_t int_count = 0;
    int32_t item_count = 0;  // copper items carrying the net
    double min_x = 1e100;    // over those items' bounds
    double max_x = -1e100;
};
#pragma pack(pop)
static_assert(sizeof(net_list_record) == 216);
static_assert(offsetof(net_list_record, name) == 4 && offsetof(net_list_record, kind) == 12);
static_assert(offsetof(net_list_record, pair_count) == 20 && offsetof(net_list_record, x) == 28);
static_assert(offsetof(net_list_record, y) == 36 && offsetof(net_list_record, layer) == 44);
static_assert(offsetof(net_list_record, text1) == 56 && offsetof(net_list_record, text2) == 120);
static_assert(offsetof(net_list_record, ints) == 184 && offsetof(net_list_record, int_count) == 192);
static_assert(offsetof(net_list_record, item_count) == 196 && offsetof(net_list_record, min_x) == 200);
static_assert(offsetof(net_list_record, max_x) == 208);
