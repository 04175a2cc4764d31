#pragma once

#include <cstdint>
#include <filesystem>

#include "common/plugin_contract.h"
#include "dynlib/dynlib.h"
#include "forwarding_host.h"

namespace dova::test {

// The built gerberread.so and drillread.so, bound from the program folder,
// reading real files into a forwarding host.
class board_readers {
public:
    board_readers();
    bool ok() const { return ok_; }
    // Reads the file into the host (the drill reader when the Gerber
    // reader's detection says drill); the reader's result code, 1 read.
    int32_t read(const std::filesystem::path& file, forwarding_host& host, bool& is_drill) const;

private:
    platform::dynamic_library gerber_lib_, drill_lib_;
    reader_read_wide_fn gerber_read_ = nullptr;
    reader_register_gerber_fn gerber_register_ = nullptr;
    gerber_detect_fn gerber_detect_ = nullptr;
    reader_read_wide_fn drill_read_ = nullptr;
    reader_register_fn drill_register_ = nullptr;
    bool ok_ = false;
};

// One pair for the process, bound on first use.
const board_readers& board_plugins();

}  // namespace dova::test
