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

// A record's shape that only the painter reads, never the shape kernel: an
// aperture's one rectangle turned about the flash's place. A first drawing
// meets turned pads at as many angles as there are pads; this record and
// its entry take 40 bytes beside the rectangle they turn, where the turned
// polygon it stands for took 96 of fresh memory.
inline constexpr int32_t DRAW_SHAPE_TURNED_RECT = 64;

struct turned_rect_record {
    const shape_entry* rect;  // SHAPE_RECT or SHAPE_CENTER_RECT, unturned
    double c;                 // cosine of the turn
    double s;                 // sine of the turn
};
static_assert(sizeof(turned_rect_record) == 24);

// The corner box of a SHAPE_RECT or SHAPE_CENTER_RECT payload, as the shape
// kernel forms it.
inline geo_rect rect_payload_box(int32_t type, const void* payload) {
    if (type == SHAPE_RECT) return *static_cast<const geo_rect*>(payload);
    const auto& r = *static_cast<const shape_center_rect*>(payload);
    const double hw = r.width / 2.0, hh = r.height / 2.0;
    return {r.cx - hw, r.cy - hh, r.cx + hw, r.cy + hh};
}

// A box's corners (x1, y1), (x2, y1), (x2, y2), (x1, y2) turned by the
// cosine c and sine s: the products of the shape kernel's point rotation,
// each formed once, so the corners are the kernel's to the bit.
inline void turned_box_corners(const geo_rect& b, double c, double s, geo_point* q) {
    const double x1c = b.x1 * c, x1s = b.x1 * s, x2c = b.x2 * c, x2s = b.x2 * s;
    const double y1c = b.y1 * c, y1s = b.y1 * s, y2c = b.y2 * c, y2s = b.y2 * s;
    q[0] = {x1c - y1s, y1c + x1s};
    q[1] = {x2c - y1s, y1c + x2s};
    q[2] = {x2c - y2s, y2c + x2s};
    q[3] = {x1c - y2s, y2c + x1s};
}

// The four corners a turned rectangle record stands for; false when it
// turns no rectangle.
inline bool turned_rect_corners(const turned_rect_record& t, geo_point* q) {
    if (!t.rect || !t.rect->payload || (t.rect->type != SHAPE_RECT && t.rect->type != SHAPE_CENTER_RECT))
        return false;
    turned_box_corners(rect_payload_box(t.rect->type, t.rect->payload), t.c, t.s, q);
    return true;
}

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
