#pragma once

#include <cstddef>
#include <cstdint>

// Description of one Gerber output file. The program fills it, boardcore
// passes it on unchanged and polycalc's writer reads it, so the layout is
// fixed: two text pointers, then 32-bit ints.
struct gerber_out_params {
    const char* path;         // full output path, code page 936
    const char* path_copy;    // a second copy of the path; the writer opens this one
    int32_t coordinate_mode;  // 1 absolute (not read by the writer)
    int32_t metric;           // nonzero: millimetre output, lengths times 25.4
    int32_t zero_mode;        // not read by the writer
    int32_t int_digits;       // integer digits of coordinates
    int32_t dec_digits;       // decimal digits of coordinates
    int32_t rect_regions;     // nonzero: rectangles are written as regions
};
static_assert(sizeof(gerber_out_params) == 40);
static_assert(offsetof(gerber_out_params, path_copy) == 8);
static_assert(offsetof(gerber_out_params, metric) == 20);
static_assert(offsetof(gerber_out_params, int_digits) == 28);
static_assert(offsetof(gerber_out_params, rect_regions) == 36);

// Writes the coordinate text of one point ("X...Y...", zero-terminated, at
// most 1023 characters) into `out`, a zero-filled buffer of
// gerber_coord_text_size bytes. `point` is x, y in inches; `scale` is 1.0 for
// inch and 25.4 for millimetre output; `multiplier` is 10 to the power of
// `dec_digits`. The writer prints the text unchanged; the result is unused.
using gerber_coord_formatter = int32_t (*)(char* out, int32_t int_digits, int32_t dec_digits,
                                           const double* point, double scale, int32_t multiplier);

inline constexpr std::size_t gerber_coord_text_size = 1024;
