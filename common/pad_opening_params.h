#pragma once

#include <cstddef>
#include <cstdint>

// The host's request for openings in large pads: the selected pads of the
// first layer with a selection become a pattern of round, square or
// hexagonal openings clipped to each pad, kept clear of the objects of a
// keep-out layer. 72 bytes with 4-byte packing (doubles at offsets that are
// multiples of 4). Lengths are inches, areas square inches.
#pragma pack(push, 4)
struct pad_opening_params {
    int32_t source_layer = 0;   // out: 0 at the start, then the index of the layer whose selection was used
    double pad_area = 0.0;      // the host's; not read
    int32_t opening_kind = 0;   // below 1 no pattern (keep-out only), 1 round, 2 square, 3 hexagonal
    double opening_size = 0.0;  // circle diameter, square side, hexagon width across flats
    double opening_gap = 0.0;   // between neighbouring openings: pitch = size + gap
    int32_t keepout_layer = -1;  // layer index; the layer count: the source layer; anything else: none
    double keepout_gap = 0.0;    // keep-out objects grown by this on every side (shrunk below 0)
    double subtract_distance = 0.0;  // tolerance of the subtraction of the keep-out objects
    const char* layer_name = nullptr;  // the host's; not read
    int32_t auto_angle = 0;  // non-zero: each pad's own centre, size and angle; 0: its box, angle 0
    double min_keepout_size = 0.0;  // keep-out objects no wider and no taller than this are ignored
};
#pragma pack(pop)

static_assert(sizeof(void*) == 8, "pad_opening_params carries a 64-bit pointer");
static_assert(sizeof(pad_opening_params) == 72);
static_assert(offsetof(pad_opening_params, source_layer) == 0 && offsetof(pad_opening_params, pad_area) == 4);
static_assert(offsetof(pad_opening_params, opening_kind) == 12 && offsetof(pad_opening_params, opening_size) == 16);
static_assert(offsetof(pad_opening_params, opening_gap) == 24 && offsetof(pad_opening_params, keepout_layer) == 32);
static_assert(offsetof(pad_opening_params, keepout_gap) == 36 &&
              offsetof(pad_opening_params, subtract_distance) == 44);
static_assert(offsetof(pad_opening_params, layer_name) == 52 && offsetof(pad_opening_params, auto_angle) == 60);
static_assert(offsetof(pad_opening_params, min_keepout_size) == 64);
