#pragma once

#include <cstddef>
#include <cstdint>

// One new layer gathered from other layers, as the host's layer merge hands
// it to boardcore's _get_comp_pcblayers. The host owns the entries and the
// index arrays; boardcore copies the entries and keeps no pointer after the
// call. 28 bytes, packed to 4 bytes.
#pragma pack(push, 4)
struct component_layer_spec {
    const char* name = nullptr;               // zero-terminated, code page 936
    const int32_t* source_indices = nullptr;  // source_count indices into the layer list
    int32_t source_count = 0;                 // 0 or less: the entry adds nothing
    int32_t kind = 0;                         // layer kind of the new layer
    uint32_t colour = 0;                      // 0x00BBGGRR; 0 keeps the colour the new layer got
};
#pragma pack(pop)

static_assert(sizeof(void*) == 8, "component_layer_spec carries 64-bit pointers");
static_assert(offsetof(component_layer_spec, source_indices) == 8);
static_assert(offsetof(component_layer_spec, source_count) == 16);
static_assert(offsetof(component_layer_spec, kind) == 20);
static_assert(offsetof(component_layer_spec, colour) == 24);
static_assert(sizeof(component_layer_spec) == 28);
