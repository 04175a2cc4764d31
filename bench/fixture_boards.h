#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dova::bench {

// The fixture board folder whose files are largest together, and its files
// (licence and description files left out). Needs DOVA_FIXTURES_DIR.
inline std::vector<std::filesystem::path> largest_board_files() {
    namespace fs = std::filesystem;
    std::vector<fs::path> best;
    uintmax_t best_bytes = 0;
    for (const auto& board : fs::directory_iterator(fs::path(DOVA_FIXTURES_DIR) / "gerber" / "boards")) {
        std::vector<fs::path> files;
        uintmax_t bytes = 0;
        for (const auto& f : fs::directory_iterator(board.path())) {
            const std::string ext = f.path().extension().string();
            if (f.path().filename() == "LICENSE" || ext == ".json" || ext == ".md") continue;
            files.push_back(f.path());
            bytes += f.file_size();
        }
        if (bytes > best_bytes) {
            best_bytes = bytes;
            best = files;
        }
    }
    return best;
}

}  // namespace dova::bench
