#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/boardcore_api.h"

// What the layer dialogs that build new layers from the board's layers read
// of each layer: its name (code page 936), whether it is drawn and its kind.
struct listed_layer {
    std::string name;
    int32_t visible = 0;
    int32_t kind = 0;
};

// The board's layers in layer order, read through _getLayerParaEx.
std::vector<listed_layer> ReadListedLayers(const BoardcoreExportTable& core, void* work);

// Whether the layers after the two pad layers are named as before: a
// modeless window built from `built` may hand over layer indices only when
// they still name the layers it lists.
bool SameLayersAfterPads(const std::vector<listed_layer>& built, const std::vector<listed_layer>& now);

// The two pad layers lead every board and are never offered.
inline constexpr int first_offered_layer = 2;
