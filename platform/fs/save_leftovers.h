#pragma once

#include <filesystem>

namespace dova::platform {

// Removes the temporary files that saves through atomic_file left in the
// folder when their process died midway (killed, or cut off by a crash):
// only those whose writing process is gone. A save removes its own
// target's leftovers by itself; the program calls this at start for the
// folders it saves into.
void remove_stale_save_files(const std::filesystem::path& folder);

}  // namespace dova::platform
