#pragma once

// Packages of a step: each becomes a host package whose pins get a
// sub-layer of their own with the pin's pad flashed on it.

#include <cstdint>
#include <optional>
#include <string_view>

#include "ipc_context.h"

namespace dova::ipc {

// A Package that starts at line of the file: a host package under its
// name, then its pins. A Package without a name, and a pin with a value that
// cannot be placed, are skipped with a line on standard output.
void ipc_read_package(ipc_reader_context& ctx, const xml_element& package, std::size_t line = 1);

// A pin "number" text that is a positive whole number; none for "A1",
// "PAD0", "0", "-1", "1.5" or a number beyond int32.
std::optional<int32_t> ipc_pin_number(std::string_view text);

}  // namespace dova::ipc
