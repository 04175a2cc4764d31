#pragma once

#include <filesystem>

#include "fs/fs.h"

namespace dova::odb {

// The real job of the fixtures (one step "pcb", millimetres, CR LF lines),
// unpacked by 7z into folder as the plug-in unpacks archives. Returns its
// job folder; fails the test when 7z is missing or fails.
std::filesystem::path unpack_fixture_job(const platform::temp_folder& folder);

}  // namespace dova::odb
