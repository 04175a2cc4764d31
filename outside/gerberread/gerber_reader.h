#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/plugin_contract.h"

namespace dova::gerber {

// Lengths handed to the host stay within this [inch]: far beyond any board
// or panel (25 km), far inside the range where a double keeps a micro-inch.
inline constexpr double max_length_in = 1e6;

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
    // Whether an end code (M02, or M00) ended the file; without one the file
    // may have been cut short. The line read last and the objects handed to
    // the host say how far it went.
    bool ended = false;
    int last_line = 0;
    long long objects = 0;
    // The read's work budget: units done (objects, aperture primitives and
    // points handed to the host, step-and-repeat copies, objects recorded
    // for blocks and repeats) against the limit for this file's size, and
    // the most memory held for blocks, repeats, regions and apertures.
    long long work_done = 0;
    long long work_limit = 0;
    long long kept_bytes_peak = 0;  // [bytes]
};

// Reads a Gerber file (RS-274X or RS-274D) into the host through its
// callbacks: one layer named layer_name (more with the LN / LP options),
// apertures through slots 2 to 7, then flashes, traces, arcs and regions in
// file order, in inches. options may be null. Every number handed to the
// host is finite and within max_length_in; a file that asks for more work
// or memory than its budget, or for numbers beyond that range, stops the
// read with an error (nothing more reaches the host).
gerber_read_result read_gerber(std::string_view bytes, std::string_view layer_name,
                               const reader_callbacks& host, void* work,
                               const GerberReadOptions* options);

}  // namespace dova::gerber
