#pragma once

#include <cstddef>
#include <cstdint>

#include "common/geo_types.h"
#include "common/shape_records.h"

// Drawing records that cross between boardcore, boardpaint and the reader
// plug-ins. Each side is built separately and reads the other's bytes, so
// every layout here is fixed and asserted; this header is their only
// definition.

// One element of the arrays that boardcore hands to the batched drawing
// (_draw_drawObjINTS), 32 bytes: the shape (lent by its owner for the call),
// the position it is moved to, and whether to move it.
struct ints_item {
    const shape_entry* shape;
    geo_point position;
    uint8_t positioned;  // nonzero: add the position
};
static_assert(sizeof(ints_item) == 32);
static_assert(offsetof(ints_item, shape) == 0);
static_assert(offsetof(ints_item, position) == 8);
static_assert(offsetof(ints_item, positioned) == 24);

// One text: what the readers hand to the host (slot 12), what the text items
// keep, and the argument of boardpaint's record text entries. 72 bytes,
// packed on 4-byte boundaries, so the angle sits at 52 and the text pointer
// at 60, unaligned. Lengths in inches (a reader's own unit until the host
// scales them), the angle in degrees counter-clockwise.
#pragma pack(push, 4)
struct text_record {
    double height = 0;        // character height
    double char_width = 0;    // character width
    double gap = 0;           // gap between characters
    double size4 = 0;         // kept with the text item, scaled like the other lengths
    double x = 0;             // insertion point
    double y = 0;
    int32_t extra = 0;        // kept with the text item unchanged
    double angle = 0;         // [degrees]
    const char* text = nullptr;  // zero-terminated, code page 936
    int32_t style = 0;        // nonzero: centred on the insertion point
};
#pragma pack(pop)
static_assert(sizeof(text_record) == 72);
static_assert(offsetof(text_record, height) == 0);
static_assert(offsetof(text_record, char_width) == 8);
static_assert(offsetof(text_record, gap) == 16);
static_assert(offsetof(text_record, size4) == 24);
static_assert(offsetof(text_record, x) == 32);
static_assert(offsetof(text_record, y) == 40);
static_assert(offsetof(text_record, extra) == 48);
static_assert(offsetof(text_record, angle) == 52);
static_assert(offsetof(text_record, text) == 60);
static_assert(offsetof(text_record, style) == 68);
