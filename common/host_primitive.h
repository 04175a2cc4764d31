#pragma once

#include <cstddef>
#include <cstdint>

#include "common/geo_types.h"

// One loose primitive as the main program and boardcore exchange it: arrays
// of these are contiguous 100-byte records, read and written on both sides,
// so the layout is fixed byte for byte (packed, little-endian).
//
// Kinds (the sign is the polarity, negative for clear): 1 round (centre x1,
// y1, diameter size), 2 axis-parallel rectangle by the corners (x1, y1) and
// (x2, y2), 3 track with round ends from (x1, y1) to (x2, y2) of width size,
// 4 polygon of count points, 5 closed curve of count arcs, 11 point list of
// count dots of diameter size, 13 polygon for placing only, 17 arc: centre
// (x1, y1), diameter x2, start and end angle x3, y3 [degrees]; 0 another kind.
// Lengths are inches. The arrays belong to whoever made the record.
#pragma pack(push, 1)
struct host_primitive {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double x3 = 0.0;
    double y3 = 0.0;
    double size = 0.0;
    double spare = 0.0;
    double angle = 0.0;  // accumulated rotation [degrees]; 0 on records from boardcore
    geo_point* points = nullptr;
    arc_vertex* arcs = nullptr;
    int32_t count = 0;
    int32_t kind = 0;
    int32_t tag = 0;  // passed through unread by the main program
};
#pragma pack(pop)

static_assert(sizeof(void*) == 8, "host_primitive carries 64-bit pointers");
static_assert(sizeof(host_primitive) == 100);
static_assert(offsetof(host_primitive, x1) == 0 && offsetof(host_primitive, y1) == 8);
static_assert(offsetof(host_primitive, x2) == 16 && offsetof(host_primitive, y2) == 24);
static_assert(offsetof(host_primitive, x3) == 32 && offsetof(host_primitive, y3) == 40);
static_assert(offsetof(host_primitive, size) == 48 && offsetof(host_primitive, spare) == 56);
static_assert(offsetof(host_primitive, angle) == 64 && offsetof(host_primitive, points) == 72);
static_assert(offsetof(host_primitive, arcs) == 80 && offsetof(host_primitive, count) == 88);
static_assert(offsetof(host_primitive, kind) == 92 && offsetof(host_primitive, tag) == 96);

inline constexpr int32_t host_kind_round = 1;
inline constexpr int32_t host_kind_rect = 2;
inline constexpr int32_t host_kind_track = 3;
inline constexpr int32_t host_kind_polygon = 4;
inline constexpr int32_t host_kind_curve = 5;
inline constexpr int32_t host_kind_point_list = 11;
inline constexpr int32_t host_kind_place_polygon = 13;
inline constexpr int32_t host_kind_arc = 17;
