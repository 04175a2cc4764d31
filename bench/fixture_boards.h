#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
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

// A generated Gerber layer of 316 x 317 = 100,172 round flashes 0.01 in
// apart: the 1e5-flash layer the view benchmarks add to a fixture board.
inline void write_flash_layer(const std::filesystem::path& file) {
    constexpr int rows = 316, columns = 317;
    constexpr double pitch_in = 0.01;
    std::ofstream out(file, std::ios::binary);
    out << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0060*%\nD10*\n";
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            out << 'X' << int((0.2 + c * pitch_in) * 1e4) << 'Y' << int((0.2 + r * pitch_in) * 1e4) << "D03*\n";
    out << "M02*\n";
}

}  // namespace dova::bench
