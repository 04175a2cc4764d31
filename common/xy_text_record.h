#pragma once

#include <cstddef>
#include <cstdint>

// One selected text as boardcore hands it to the host for naming parts: its
// reference point relative to the centre of all the selected texts, a field
// the host may use (boardcore neither sets nor reads it) and the text (code
// page 936, owned by boardcore until its next call of the same kind).
struct xy_text_record {
    double dx = 0.0;  // [inches]
    double dy = 0.0;
    int32_t host_x = 0;
    int32_t host_y = 0;
    const char* text = nullptr;
};
static_assert(sizeof(xy_text_record) == 32);
static_assert(offsetof(xy_text_record, host_x) == 16);
static_assert(offsetof(xy_text_record, text) == 24);
