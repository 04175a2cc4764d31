#pragma once

#include <cstdint>
#include <string_view>

#include "common/plugin_contract.h"

namespace dova::drill {

// 1 when the drill file was read to its end; 0 when it is not a drill file,
// cannot be read, or the read stopped on a fatal error.
int32_t read_drill_file(std::u16string_view path, const reader_callbacks& host, void* work,
                        const DrillReadOptions* options);

// Fills the five format values from the file; for a file without a header
// from an "nc_param.txt" beside it or, failing that, from the pattern of its
// coordinates (defaults where nothing tells).
void detect_drill_file(std::u16string_view path, DrillFormatInfo& info);

}  // namespace dova::drill
