#pragma once

// Packages of a step: each becomes a host package whose pins get a
// sub-layer of their own with the pin's pad flashed on it.

#include <cstdint>
#include <optional>
#include <string_view>

#include "ipc_context.h"

namespace dova::ipc {

// A Package: a host package under its name, then its pins. A Package
// without a name is skipped with a line on standard output.
void ipc_read_package(ipc_reader_context& ctx, const xml_element& package);

// A pin "number" text that is a positive whole number; none for "A1",
// "PAD0", "0", "-1", "1.5" or a number beyond int32.
std::optional<int32_t> ipc_pin_number(std::string_view text);

}  // namespace dova::ipc
