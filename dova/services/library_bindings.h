#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/boardcore_api.h"
#include "common/outside_entries.h"
#include "dynlib/dynlib.h"

// The program reaches boardcore and the four outside libraries only through
// the slots bound here. Every library comes from the program folder by its
// absolute path, never from a search path or the working folder, and stays
// loaded as long as the bindings object lives (the program keeps it to the
// end, so nothing is ever unloaded under a bound slot).

// The outside entries; an empty slot also means its binder has not
// succeeded yet.
struct OutsideEntryTable {
    gerber_detect_fn _ZA = nullptr;
    drill_detect_fn _ZA2 = nullptr;
    glyphscan_untyped_entry _glyphscanass = nullptr;
    glyphscan_file_fn _glyphscanassfile = nullptr;
    qrmaker_decode_fn _getqrstr = nullptr;
};

// What the program hands boardcore once every required export is bound.
struct boardcore_host_values {
    // Turns texts into outlines with the installed faces; when null,
    // boardcore draws its texts in the stroke font only.
    const void* text_outline_callback = nullptr;
    std::string pads_layer_name = "PADS";             // code page 936
    std::string ready_pads_layer_name = "ReadyPads";  // code page 936
};

inline constexpr int32_t boardcore_bound = 0;
inline constexpr int32_t boardcore_required_missing = 4;

struct boardcore_bind_result {
    int32_t code = boardcore_required_missing;
    // Names of the rows whose slots stayed empty, so that start-up can say
    // what is missing and a command can refuse an empty optional slot.
    std::vector<std::string_view> missing_required;
    std::vector<std::string_view> missing_optional;
    std::string library_error;  // why boardcore.so did not load; empty when it did
};

// Binding failures are only reported as trace lines.
using binding_trace = std::function<void(std::string_view line)>;
void print_binding_trace(std::string_view line);

class LibraryBindings {
public:
    // program_folder: code page 936, without a trailing separator.
    explicit LibraryBindings(std::string program_folder, binding_trace trace = print_binding_trace);

    // Binds drillread and gerberread, then boardcore; 0 when every required
    // export is bound and boardcore has been given the host values, else 4
    // and boardcore is told nothing.
    boardcore_bind_result BindBoardcoreLibrary(const boardcore_host_values& host);
    // Each does nothing once its slot is bound.
    void BindDrillreadLibrary();
    void BindGerberreadLibrary();
    void BindGlyphScanLibrary();
    void BindQrmakerLibrary();

    const BoardcoreExportTable& boardcore() const { return boardcore_; }
    const OutsideEntryTable& outside() const { return outside_; }
    const std::string& program_folder() const { return folder_; }

private:
    struct load_result {
        const dova::platform::dynamic_library* library = nullptr;  // null when not loaded
        std::string path;   // UTF-8, for the trace
        std::string error;  // the loader's reason
    };
    load_result load(std::string_view file_name);

    std::string folder_;
    binding_trace trace_;
    BoardcoreExportTable boardcore_{};
    OutsideEntryTable outside_{};
    std::vector<dova::platform::dynamic_library> libraries_;
};
