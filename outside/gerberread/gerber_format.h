#pragma once

#include <cstdint>
#include <string_view>

namespace dova::gerber {

// How coordinate numbers are written (FS and MO, or the read options).
struct number_format {
    bool trailing_omitted = false;  // else leading zeros are left out (or none)
    bool incremental = false;
    int integer_digits = 2;
    int decimal_digits = 4;
    bool inch = true;
};

// A coordinate number ("-12345", "+0.5") in the file's unit; false when it
// is no number or has more digits than any real file writes.
bool parse_coordinate(std::string_view text, const number_format& format, double& out);

// Parses the FS parameter ("FSLAX24Y24"); false when it is malformed.
bool parse_format_statement(std::string_view block, number_format& format);

// What the detector finds in a file's first bytes.
struct gerber_probe {
    int32_t kind = 0;  // gerber_file_kind
    bool has_format = false;
    bool has_units = false;
    number_format format;
};

// Looks at the start of a file (the first few hundred kilobytes are enough
// for every real file) and tells Gerber RS-274X, RS-274D, drill or unknown.
gerber_probe probe_file(std::string_view head);

}  // namespace dova::gerber
