#pragma once

#include <cstddef>
#include <cstdint>

#include "common/host_primitive.h"

// What the host's pad tool asks of a pad change, in the 100 bytes of one
// host_primitive record (the host fills a record and passes it as this).
// Lengths are inches, the angle degrees. The query answers by writing the
// address of boardcore's stored pad list into the first 8 bytes.
#pragma pack(push, 1)
struct pad_change_request {
    double offset_x = 0.0;  // centre offset of circles and plain rectangles
    double offset_y = 0.0;
    double unused1 = 0.0;
    double unused2 = 0.0;
    double round_switch = 0.0;  // rectangles: rounded corners above 0.5
    double radius = 0.0;        // corner radius; rounding only above 1e-6
    double width = 0.0;         // its magnitude is used
    double height = 0.0;        // its magnitude is used
    double angle = 0.0;
    uint64_t per_item_angle = 0;  // nonzero: each pad keeps its own angle
    uint64_t unused3 = 0;
    uint8_t keep_height = 0;
    uint8_t keep_width = 0;
    uint8_t merge = 0;  // one pad at the centre of the selection
    uint8_t unused4 = 0;
    int32_t kind = 0;  // 1 circle, 2 rectangle, 3 oblong, 4 four-arc oval
    int32_t tag = 0;
};
#pragma pack(pop)

static_assert(sizeof(pad_change_request) == sizeof(host_primitive));
static_assert(offsetof(pad_change_request, round_switch) == 32 && offsetof(pad_change_request, radius) == 40);
static_assert(offsetof(pad_change_request, width) == 48 && offsetof(pad_change_request, height) == 56);
static_assert(offsetof(pad_change_request, angle) == 64 && offsetof(pad_change_request, per_item_angle) == 72);
static_assert(offsetof(pad_change_request, keep_height) == 88 && offsetof(pad_change_request, keep_width) == 89);
static_assert(offsetof(pad_change_request, merge) == 90 && offsetof(pad_change_request, kind) == 92);

inline constexpr int32_t pad_target_circle = 1;
inline constexpr int32_t pad_target_rectangle = 2;
inline constexpr int32_t pad_target_oblong = 3;
inline constexpr int32_t pad_target_oval = 4;
