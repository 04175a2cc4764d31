#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "list/calc_list.h"
#include "common/gerber_out.h"

// RS-274X output of an object list: aperture table, layer names, dark and
// clear polarity, flashes, draws, circular arcs and regions. Coordinates of
// flashes and moves come from a caller's formatter; everything else from the
// library's own number format.
namespace polycalc {

// The library's formatter: "X%sY%s", each coordinate zero-padded to
// int_digits + dec_digits places with a leading '-' when negative.
int32_t plain_coord_formatter(char* out, int32_t int_digits, int32_t dec_digits, const double* point, double scale,
                              int32_t multiplier);

// One coordinate as the writer prints it: magnitude times scale times the
// multiplier, rounded half up, zero-padded to `width` digits; magnitudes
// below 1e-6 print as zero without a sign.
std::string format_coord_digits(double value, int width, double scale, int64_t multiplier);

struct gerber_options {
    bool metric = false;
    int32_t int_digits = 2;  // clamped to 2..6, then widened to fit the data
    int32_t dec_digits = 6;  // clamped to 2..6
    // Axis-parallel lines shorter than 1 inch become obround flashes.
    bool oblong_lines = false;
    // Rectangles become regions, and no point polygon becomes a rectangle flash.
    bool rect_regions = false;
    gerber_coord_formatter formatter = plain_coord_formatter;
};

enum class gerber_status {
    written,
    cannot_open,
    // Some coordinate needs more than 6 integer digits (or is not a number).
    out_of_range,
    write_failed,
};

struct gerber_text {
    gerber_status status = gerber_status::written;
    // The file's text with '\n' line ends; empty unless status is written.
    std::string text;
    // Integer digits of the format statement, after widening.
    int32_t int_digits = 0;
};

// The whole file of the main writer. Layer names come from the list's named
// segments, else `layer_name` is written once.
gerber_text render_gerber(const calc_list& list, std::string_view layer_name, const gerber_options& options);

// The reduced writer: inch, 2 and 6 digits (widened when the data needs it),
// no obround lines. A shape's layer is the magnitude of its tag;
// `layer_names` must hold a name for every layer up to the largest magnitude
// and at least three.
gerber_text render_gerber_reduced(const calc_list& list, std::span<const char* const> layer_names,
                                  gerber_coord_formatter formatter, bool rect_regions);

// Writes the text to `path` through a temporary file that replaces the
// target only when every write succeeded; line ends become CR LF.
gerber_status save_gerber_text(const std::filesystem::path& path, const gerber_text& text);

// render_gerber, then save_gerber_text. Failures are printed to standard
// output ("error fopen:<path>" when the file cannot be made).
gerber_status write_gerber_file(const calc_list& list, std::string_view path_gbk, std::string_view layer_name,
                                const gerber_options& options);

// The layer name a path gives: the text after its last separator.
std::string layer_name_of_path(std::string_view path_gbk);

// Rectangle-as-region setting kept for the writers that take none of their
// own; every main-writer call through the library entry stores its choice.
std::atomic<bool>& gerber_rect_regions_switch();

}  // namespace polycalc
