#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace dova::services {

// The whole content of a regular file; nothing when the path is missing, is
// not a regular file (a folder where a settings file belongs) or cannot be
// read. Never throws.
std::optional<std::string> read_file_bytes(const std::filesystem::path& file);

}  // namespace dova::services
