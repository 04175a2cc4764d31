#pragma once

// The largest fixture board's Gerber files read once into a drawing
// document, and a scratch folder for what the writers write. Needs
// DOVA_FIXTURES_DIR and read_exports.cpp among the program's sources.

#include <filesystem>
#include <memory>
#include <string>

#include "document/exports/read_exports.h"
#include "document/work/pcb_work.h"
#include "fixture_boards.h"
#include "fs/fs.h"

namespace dova::bench {

inline boardcore::pcb_work& largest_board_work() {
    constexpr int32_t gerber_file_type = 1;
    static std::unique_ptr<boardcore::pcb_work> w = [] {
        auto doc = std::make_unique<boardcore::pcb_work>(64, 64);
        for (const std::filesystem::path& f : largest_board_files()) {
            if (f.extension() == ".drl") continue;  // drill files need the drill reader's options
            const std::u16string path = f.u16string();
            _readGerbData(doc.get(), path.c_str(), nullptr, gerber_file_type, nullptr);
        }
        return doc;
    }();
    return *w;
}

inline const platform::temp_folder& out_folder() {
    static platform::temp_folder folder;
    return folder;
}

}  // namespace dova::bench
