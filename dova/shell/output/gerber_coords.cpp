#include "shell/output/gerber_coords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/gerber_out.h"

namespace {

// Coordinates closer to zero print as zero, so that noise never shows as
// "-000000" [inch].
constexpr double zero_below_in = 1e-6;
// Both coordinates and their letters must fit the writer's buffer, whatever
// digit counts a settings file holds: the largest double has 309 digits.
constexpr int max_width = 500;

// Appends one coordinate; false when it is not finite.
bool append_coordinate(std::string& out, double value, int width, double scale, int32_t multiplier) {
    double rounded = 0.0;
    bool finite = std::isfinite(value);
    const bool counted = finite && std::fabs(value) >= zero_below_in;
    if (counted) {
        rounded = std::floor(std::fabs(value) * scale * multiplier + 0.5);
        finite = std::isfinite(rounded);
        if (!finite) rounded = 0.0;
    }
    // "%.0f" prints an integral double's exact digits, so below 2^63 it is
    // the text "%lld" gives for the truncated value.
    char digits[max_width + 16];
    std::snprintf(digits, sizeof digits, "%.0f", rounded);
    const std::string text(digits);
    if (counted && finite && value < 0.0) out += '-';
    if (static_cast<int>(text.size()) < width) out.append(static_cast<std::size_t>(width) - text.size(), '0');
    out += text;
    return finite;
}

}  // namespace

int32_t FormatGerberPoint(char* out, int32_t int_digits, int32_t dec_digits, const double* point, double scale,
                          int32_t multiplier) {
    const int width = std::clamp(static_cast<int64_t>(int_digits) + dec_digits, int64_t{0}, int64_t{max_width});
    std::string text = "X";
    const bool x_ok = append_coordinate(text, point[0], width, scale, multiplier);
    text += 'Y';
    const bool y_ok = append_coordinate(text, point[1], width, scale, multiplier);
    std::snprintf(out, gerber_coord_text_size, "%s", text.c_str());
    return x_ok && y_ok ? 1 : 0;
}
