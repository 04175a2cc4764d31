#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/plugin_contract.h"

namespace dova::gerber {

struct read_note {
    int line = 0;
    std::string text;
};

struct gerber_read_result {
    bool recognised = false;  // a Gerber file: a layer was opened and filled
    bool complete = false;    // read to its end without a fatal error
    std::string error;        // the fatal error, when not complete
    int error_line = 0;
    std::vector<read_note> notes;  // oddities passed over
};

// Reads a Gerber file (RS-274X or RS-274D) into the host through its
// callbacks: one layer named layer_name (more with the LN / LP options),
// apertures through slots 2 to 7, then flashes, traces, arcs and regions in
// file order, in inches. options may be null.
gerber_read_result read_gerber(std::string_view bytes, std::string_view layer_name,
                               const reader_callbacks& host, void* work,
                               const GerberReadOptions* options);

}  // namespace dova::gerber
