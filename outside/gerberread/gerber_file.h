#pragma once

#include <cstdint>
#include <string_view>

#include "common/plugin_contract.h"

namespace dova::gerber {

// Reads the file into the host: 1 when the whole file was read, 0 when it
// is not a Gerber file, cannot be read, or a fatal error stopped the read
// (what was read before stays with the host).
int32_t read_gerber_file(std::u16string_view path, const reader_callbacks& host, void* work,
                         const GerberReadOptions* options);

// The detector: file kind and the format it finds; the format arguments
// keep what they hold where the file says nothing.
int32_t detect_gerber_file(std::u16string_view path, char& notation, char& units, char& zeros,
                           int32_t& integer_digits, int32_t& decimal_digits);

}  // namespace dova::gerber
