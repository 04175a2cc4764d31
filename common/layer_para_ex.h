#pragma once

#include <cstddef>
#include <cstdint>

// The per-layer parameter record that the program and boardcore exchange
// through _getLayerParaEx and _setLayerParaEx. Both sides are built apart,
// so the field order and widths are fixed (natural alignment). The host
// fields belong to the program; boardcore only keeps their places.
struct layer_para_ex {
    int32_t index = 0;            // the layer's position; chooses the layer when set
    int32_t visible = 0;          // non-zero: drawn
    const char* name = nullptr;   // code page 936, boardcore's buffer when read
    uint32_t colour = 0;          // 0x00BBGGRR
    uint32_t colour2 = 0;
    int32_t kind = 0;             // layer kind code
    int32_t sub_kind = 0;
    int32_t span_first = 0;       // drill span
    int32_t span_last = 0;
    int32_t host_cleared = 0;     // host field that every read writes 0
    int32_t host_spare = 0;       // host field
    int32_t extra_param = 0;      // the layer's own draw mode: 1 outline, 2 centre line, 3 filled
    int32_t reserved_int = 0;
    const char* label = nullptr;  // second text, code page 936
    int32_t editable = 0;
    int32_t host_spare2[2] = {0, 0};
    int32_t item_count = 0;       // items over all sub-layers, filled by a read
    int32_t selected_count = 0;   // host field: the program keeps the selected items here
};
static_assert(offsetof(layer_para_ex, index) == 0);
static_assert(offsetof(layer_para_ex, visible) == 4);
static_assert(offsetof(layer_para_ex, name) == 8);
static_assert(offsetof(layer_para_ex, colour) == 16);
static_assert(offsetof(layer_para_ex, colour2) == 20);
static_assert(offsetof(layer_para_ex, kind) == 24);
static_assert(offsetof(layer_para_ex, sub_kind) == 28);
static_assert(offsetof(layer_para_ex, span_first) == 32);
static_assert(offsetof(layer_para_ex, span_last) == 36);
static_assert(offsetof(layer_para_ex, extra_param) == 48);
static_assert(offsetof(layer_para_ex, reserved_int) == 52);
static_assert(offsetof(layer_para_ex, label) == 56);
static_assert(offsetof(layer_para_ex, editable) == 64);
static_assert(offsetof(layer_para_ex, item_count) == 76);
static_assert(offsetof(layer_para_ex, selected_count) == 80);
static_assert(sizeof(layer_para_ex) == 88);
