#pragma once

#include <cstdint>
#include <string_view>

#include "common/plugin_contract.h"

namespace dova::gerber {

// Longest path the entries accept [UTF-16 units]; a longer or unterminated
// text is refused rather than scanned without end.
inline constexpr std::size_t max_path_units = 32768;

// The UTF-16 text at path up to its zero, or empty when there is none
// within max_path_units.
std::u16string_view bounded_path(const char16_t* path);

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
