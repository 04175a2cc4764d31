#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "drill_holes.h"
#include "fake_host.h"

namespace dova::test {

// The host's flashes as holes: one-circle apertures give their diameter,
// any other aperture -1.
std::vector<drill_hole> flashed_holes(const fake_host& host);

// What a reader made of bytes held in memory.
struct read_outcome {
    bool recognised = false;
    bool complete = false;
    std::string error;
};

// Cuts the file at `cuts` random bytes (fixed seed) and reads each part
// twice: from memory, which must end complete or say why not, and from a
// file through the path entry, whose result code must be 1 exactly when
// the memory read was recognised and complete.
void check_random_cuts(const std::filesystem::path& file, unsigned seed, int cuts,
                       const std::function<read_outcome(std::string_view bytes)>& read_bytes,
                       const std::function<int32_t(const std::filesystem::path& part_file)>& read_path);

}  // namespace dova::test
