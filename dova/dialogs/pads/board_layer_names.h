#pragma once

#include <string>
#include <vector>

#include "common/boardcore_api.h"

// The names of the board's layers, in layer order, as window text.
std::vector<std::u16string> WideBoardLayerNames(const BoardcoreExportTable& core, void* work);
