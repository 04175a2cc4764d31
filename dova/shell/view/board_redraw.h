#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "common/boardcore_api.h"
#include "common/layer_para_ex.h"

class board_picture;

namespace dova::tools {
class tool_host;
}

// How the program asks boardcore for a new board image and how the layer
// list follows it.

// The parts-colour callback that _draw calls between two layers. It works
// on the picture, the table and the work the last BindPartColourCallback
// named, and does nothing before that or after an unbinding (all nulls).
void PartColourDrawCallback() noexcept;
void BindPartColourCallback(const BoardcoreExportTable* core, const dova::tools::tool_host* host,
                            board_picture* picture);

// Takes every layer's item and selected counts from boardcore into its
// record; true when any changed, and only then is the list repainted.
bool SyncLayerList(const BoardcoreExportTable& core, void* work, std::span<layer_para_ex> records,
                   const std::function<void()>& repaint_now);
