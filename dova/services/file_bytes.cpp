#include "services/file_bytes.h"

#include <exception>
#include <system_error>

#include "fs/fs.h"

namespace dova::services {

std::optional<std::string> read_file_bytes(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    try {
        return platform::read_file(file);
    } catch (const std::exception&) {
        // The stream library reports some read errors by throwing.
        return std::nullopt;
    }
}

}  // namespace dova::services
