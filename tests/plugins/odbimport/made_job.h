#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace dova::odb::test {

// Writes a small job below folder/name: a matrix of the given steps (in
// order) and one signal layer "TOP", and for each step a profile, a pad
// on TOP and a header; the step "PANEL", when there, places "PCB" twice.
// Returns the job folder.
std::filesystem::path write_made_job(const std::filesystem::path& folder, std::string_view name,
                                     const std::vector<std::string_view>& steps);

}  // namespace dova::odb::test
