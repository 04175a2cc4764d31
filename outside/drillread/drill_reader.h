#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/plugin_contract.h"

namespace dova::drill {

// The number format of a drill file's coordinates.
struct drill_format {
    bool inch = true;
    bool incremental = false;
    int zeros = drill_zeros_leading;  // which zeros are left out: drill_zero_code
    int integer_digits = 2;
    int decimal_digits = 4;
};

// What the header (or its absence) says. `from_file` is false for a file
// without units or format statements, whose format must come from outside.
struct drill_probe {
    bool is_drill = false;
    bool from_file = false;
    drill_format format;
};

drill_probe probe_drill(std::string_view bytes);

// The format that an NC parameter file beside a header-less drill file
// states ("INTEGER-PLACES 3", "OUTPUT-UNITS ENGLISH", ...); false when the
// text holds no digit counts.
bool parse_nc_parameters(std::string_view text, drill_format& format);

// A coordinate number in the format's unit; a written point overrides the format.
bool parse_drill_number(std::string_view text, const drill_format& f, double& out);

struct read_note {
    int line = 0;
    std::string text;
};

struct drill_read_result {
    bool recognised = false;
    bool complete = false;
    std::string error;
    std::vector<read_note> notes;
    // The read's work budget: holes, slots, routes and apertures handed to
    // the host, against the limit for this file's size.
    long long work_done = 0;
    long long work_limit = 0;
    // Slots and routes left out because their tool has no size anywhere in
    // the file (no diameter, no hole-size comment): an aperture of no size
    // would reach the host as an unknown D-code. The tools, in the order met
    // (-1: routes before any tool was selected); a note names each too.
    long long routes_skipped = 0;
    std::vector<int> unsized_route_tools;
};

// Lengths handed to the host stay within this [inch]: far beyond any board
// or panel, far inside the range where a double keeps a micro-inch.
inline constexpr double max_length_in = 1e6;

// Holes, slots and routes one read hands to the host, whatever the file's
// size: the window keeps some 150 bytes for each, so this is some 300 MB,
// several times a large panel's drill file.
inline constexpr long long max_host_objects = 2'000'000;

// Reads an Excellon file into the host: one drill layer, one round
// aperture per tool, holes as flashes, slots and routes as traces and arcs,
// in inches. options (may be null) supply the format where the file has none.
// Every number handed to the host is finite and within max_length_in; a file
// that asks for more work than its budget, for more than max_objects holes,
// slots and routes, or for numbers beyond that range stops the read with an
// error (nothing more reaches the host).
drill_read_result read_drill(std::string_view bytes, std::string_view layer_name, const reader_callbacks& host,
                             void* work, const DrillReadOptions* options,
                             long long max_objects = max_host_objects);

}  // namespace dova::drill
