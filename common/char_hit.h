#pragma once

#include <cstddef>
#include <cstdint>

// One result of a character search as boardcore hands it to the host: a
// distinct shape the user is to name, or a learned glyph found on the
// layer. The host reads the array and writes names into first and text, so
// the layout is fixed (72 bytes, naturally aligned).
struct char_hit {
    double x1 = 0.0;  // bounds [in]
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    int32_t count = 0;  // regions with this shape
    int32_t unused1 = 0;
    char first = 0;     // the first character alone; 0 when none
    char text[23] = {};  // zero-terminated, at most char_hit_text_max bytes
    // Unnamed shapes: the candidate position; glyph hits: the glyph index.
    int32_t index = 0;
    int32_t unused2 = 0;
};
inline constexpr size_t char_hit_text_max = 22;

static_assert(sizeof(char_hit) == 72);
static_assert(offsetof(char_hit, count) == 32);
static_assert(offsetof(char_hit, first) == 40);
static_assert(offsetof(char_hit, text) == 41);
static_assert(offsetof(char_hit, index) == 64);
