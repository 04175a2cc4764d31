#pragma once

#include <cstddef>
#include <cstdint>

// One figure for _draw_objs, drawn into the board picture. The record
// crosses into boardcore as it stands: 104 bytes, callers zero it first.
struct draw_obj_record {
    int32_t draw_mode = 0;  // 0 filled, 1 outline, 2 centre line
    uint32_t colour = 0;    // 0x00BBGGRR
    int32_t unused_8 = 0;
    int32_t kind = 0;  // draw_obj_* below; other kinds draw nothing
    double x1 = 0.0;   // [inches]
    double y1 = 0.0;
    double x2 = 0.0;  // the far end of a line
    double y2 = 0.0;
    uint8_t unused_48[32] = {};
    double size = 0.0;  // line width, circle diameter or square side [inches]
    uint8_t unused_88[16] = {};
};

inline constexpr int32_t draw_obj_line = 1;
inline constexpr int32_t draw_obj_numbered_circle = 2;
inline constexpr int32_t draw_obj_square = 3;

static_assert(sizeof(draw_obj_record) == 104);
static_assert(offsetof(draw_obj_record, kind) == 12 && offsetof(draw_obj_record, x1) == 16);
static_assert(offsetof(draw_obj_record, x2) == 32 && offsetof(draw_obj_record, y2) == 40);
static_assert(offsetof(draw_obj_record, size) == 80);
