#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/boardcore_api.h"
#include "common/plugin_contract.h"
#include "dynlib/dynlib.h"

namespace dova::test {

// The built boardcore.so bound by name from the program folder, as the
// program binds it, with the Gerber and drill readers' format detection
// that the open dialog uses. Documents made here belong to the library:
// they are read, drawn and saved through its exports, and their fields
// only inspected.
class built_boardcore {
public:
    built_boardcore();
    bool ok() const { return ok_; }

    // The export of that row; null when the library lacks it.
    template <boardcore_export E>
    boardcore_export_fn<E> entry() const {
        const std::string name(boardcore_export_rows[static_cast<size_t>(E)].name);
        return reinterpret_cast<boardcore_export_fn<E>>(core_.symbol(name.c_str()));
    }

    // Reads one board file with _readGerbData as the open dialog sets it
    // up: drill or Gerber by the Gerber reader's detection, a drill file's
    // format by the drill reader's; new layers of kind 11 (Gerber) or 50
    // (drill), visible; gerber_kind, when given, in place of 11. The
    // export's result (0 failed).
    int32_t read_board_file(void* work, const std::filesystem::path& file, int32_t gerber_kind = 0) const;

private:
    platform::dynamic_library core_, gerber_, drill_;
    gerber_detect_fn gerber_detect_ = nullptr;
    drill_detect_fn drill_detect_ = nullptr;
    boardcore_export_fn<boardcore_export::_readGerbData> read_ = nullptr;
    bool ok_ = false;
};

// Whether a module of that file name is mapped into this process now,
// by /proc/self/maps: a read plug-in must be unmapped after its read.
bool module_mapped(const std::string& file_name);

// One binding for the process, made on first use.
const built_boardcore& built_library();

// A document of the built library (one worker thread), destroyed with the
// object. handle is null when the library is not bound.
class built_document {
public:
    built_document(int32_t width, int32_t height);
    ~built_document();
    built_document(const built_document&) = delete;
    built_document& operator=(const built_document&) = delete;
    void* handle() const { return handle_; }

private:
    void* handle_ = nullptr;
};

}  // namespace dova::test
