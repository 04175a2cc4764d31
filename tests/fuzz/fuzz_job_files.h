#pragma once

#include <filesystem>
#include <string_view>

#include "fs/fs.h"

namespace dova::test {

// Writes hostile bytes as a job below folder: the input, cut at NUL bytes,
// gives the matrix, the step header, the profile, the features of layer
// "top_layer" and the EDA data of step "pcb". The job's folder.
inline std::filesystem::path write_fuzz_job(std::string_view rest, const std::filesystem::path& folder) {
    static constexpr const char* files[] = {"matrix/matrix", "steps/pcb/stephdr", "steps/pcb/profile",
                                            "steps/pcb/layers/top_layer/features", "steps/pcb/eda/data"};
    const std::filesystem::path job = folder / "job";
    for (const char* file : files) {
        const auto cut = rest.find('\0');
        const std::filesystem::path path = job / file;
        std::filesystem::create_directories(path.parent_path());
        if (!dova::platform::save_file_atomically(path, rest.substr(0, cut))) __builtin_trap();
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    return job;
}

}  // namespace dova::test
