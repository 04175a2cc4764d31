#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "common/layer_para_ex.h"

// The board's layer records as the check dialogs read them: copies whose
// texts the copy owns, so they outlive boardcore's next read.
struct board_layer {
    layer_para_ex record;  // name and label point nowhere: use the strings
    std::string name;      // code page 936
    std::string label;

    // The record to hand back to boardcore; valid while this lives.
    layer_para_ex outgoing() const;
};

// Every layer in board order.
std::vector<board_layer> ReadBoardLayers(const BoardcoreExportTable& core, void* work);
// Their names as window text.
std::vector<std::u16string> WideLayerNames(const std::vector<board_layer>& layers);

// The first and the next visible layer, -1 for each that is missing: the
// two boxes of the two-layer checks start on them.
struct visible_pair {
    int32_t first = -1;
    int32_t second = -1;
};
visible_pair FirstVisiblePair(const std::vector<board_layer>& layers);
