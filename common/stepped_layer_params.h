#pragma once

#include <cstddef>
#include <cstdint>

// The record the main program hands boardcore's _select_test op 81 (the
// stepped areas around the ready pads): three lengths [in], the arc switch
// and the colour of the layer the areas go to (0x00BBGGRR). 32 bytes,
// little-endian, as both sides read and write it.
struct stepped_layer_params {
    double connect = 0.0;  // gaps below about twice this are bridged
    double add = 0.0;      // the selected pads grow by this
    double safe = 0.0;     // the other pads, grown by this, are kept clear
    int32_t arcs = 0;      // corners become arcs
    int32_t colour = 0;
};

static_assert(sizeof(stepped_layer_params) == 32);
static_assert(offsetof(stepped_layer_params, connect) == 0 && offsetof(stepped_layer_params, add) == 8);
static_assert(offsetof(stepped_layer_params, safe) == 16 && offsetof(stepped_layer_params, arcs) == 24);
static_assert(offsetof(stepped_layer_params, colour) == 28);
