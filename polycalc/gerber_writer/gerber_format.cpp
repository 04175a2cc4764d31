// Numbers and coordinate text of the Gerber writer.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gerber_writer/gerber_writer.h"
#include "gerber_writer/gerber_writer_p.h"

namespace polycalc {
namespace {

// Coordinates closer to zero print as zero without a sign [inch].
constexpr double zero_coord_in = 1e-6;
// A coordinate integer at or beyond this cannot be printed in any format
// (6 + 6 digits at most); it also keeps the 64-bit conversion defined.
constexpr double coord_integer_limit = 1e12;
constexpr int max_width = 2 * gerber::max_digits;

// Magnitude of a coordinate in format units, rounded half up; negative when
// it cannot be printed.
int64_t coord_integer(double magnitude, double scale, int64_t multiplier) {
    if (magnitude < zero_coord_in) return 0;
    const double units = magnitude * scale * static_cast<double>(multiplier) + 0.5;
    if (!(units < coord_integer_limit)) return -1;
    return static_cast<int64_t>(units);
}

int digit_count(int64_t n) {
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

}  // namespace

std::string format_coord_digits(double value, int width, double scale, int64_t multiplier) {
    const bool negative = value < 0 && std::abs(value) >= zero_coord_in;
    int64_t n = coord_integer(std::abs(value), scale, multiplier);
    if (n < 0) n = static_cast<int64_t>(coord_integer_limit) - 1;  // unreachable from the writer, which refuses
    char text[64];
    std::snprintf(text, sizeof text, negative ? "-%0*lld" : "%0*lld", width, static_cast<long long>(n));
    return text;
}

int32_t plain_coord_formatter(char* out, int32_t int_digits, int32_t dec_digits, const double* point, double scale,
                              int32_t multiplier) {
    if (!out || !point) return 0;
    const int width = std::clamp(int_digits + dec_digits, 1, max_width);
    const std::string x = format_coord_digits(point[0], width, scale, multiplier);
    const std::string y = format_coord_digits(point[1], width, scale, multiplier);
    return std::snprintf(out, gerber_coord_text_size, "X%sY%s", x.c_str(), y.c_str());
}

namespace gerber {

number_format make_format(int32_t int_digits, int32_t dec_digits, double scale) {
    number_format f;
    f.int_digits = std::clamp(int_digits, min_digits, max_digits);
    f.dec_digits = std::clamp(dec_digits, min_digits, max_digits);
    f.scale = scale;
    f.multiplier = 1;
    for (int k = 0; k < f.dec_digits; ++k) f.multiplier *= 10;
    return f;
}

body_writer::body_writer(const number_format& format, gerber_coord_formatter formatter)
    : format_(format), formatter_(formatter ? formatter : plain_coord_formatter) {}

void body_writer::putf(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n > 0) out.append(text, std::min<size_t>(static_cast<size_t>(n), sizeof text - 1));
}

bool body_writer::fits(double v) {
    const int64_t n = coord_integer(std::abs(v), format_.scale, format_.multiplier);
    if (n < 0) {
        out_of_range = true;
        return false;
    }
    if (n > largest) largest = n;
    return true;
}

std::string body_writer::number(double v) {
    if (!fits(v)) return {};
    return format_coord_digits(v, format_.width(), format_.scale, format_.multiplier);
}

std::string body_writer::formatter_text(geo_point p) {
    // Nothing the formatter could not print is handed to it: the file is
    // refused anyway, and a caller's formatter need not cope with it.
    if (coord_integer(std::abs(p.x), format_.scale, format_.multiplier) < 0 ||
        coord_integer(std::abs(p.y), format_.scale, format_.multiplier) < 0) {
        out_of_range = true;
        return {};
    }
    char text[gerber_coord_text_size] = {};
    const double xy[2] = {p.x, p.y};
    formatter_(text, format_.int_digits, format_.dec_digits, xy, format_.scale,
               static_cast<int32_t>(format_.multiplier));
    return std::string(text, strnlen(text, sizeof text - 1));
}

void body_writer::full(geo_point p) {
    if (!fits(p.x) || !fits(p.y)) return;
    out += formatter_text(p);
}

void body_writer::axis(char letter, double v) {
    out += letter;
    out += number(v);
}

void body_writer::modal(geo_point p, geo_point ref) {
    constexpr double same_in = 1e-6;  // an axis moved by less is left out [inch]
    if (std::abs(p.x - ref.x) < same_in) {
        axis('Y', p.y);
    } else if (std::abs(p.y - ref.y) < same_in) {
        axis('X', p.x);
    } else {
        axis('X', p.x);
        axis('Y', p.y);
    }
}

void body_writer::offsets(double i, double j) {
    axis('I', i);
    axis('J', j);
}

bool body_writer::select(int32_t index) {
    if (index == current_aperture) return false;
    putf("G54D%d*\n", 10 + index);
    current_aperture = index;
    return true;
}

void body_writer::flash(int32_t aperture_index, geo_point at) {
    select(aperture_index);
    full(at);
    put("D03*\n");
}

bool body_writer::polarity(int32_t tag) {
    const bool want_dark = tag >= 0;
    if (!polarity_pending && want_dark == dark) return false;
    put(want_dark ? "%LPD*%\n" : "%LPC*%\n");
    polarity_pending = false;
    dark = want_dark;
    current_aperture = -1;
    return true;
}

arc_ends body_writer::arc_endpoints(const arc_vertex& v) {
    constexpr double deg_to_rad = 0.017453292519943295;
    constexpr double point_diameter_in = 1e-6;  // below this the vertex is its centre
    constexpr double no_sweep_deg = 0.001;
    constexpr double ccw_min_sweep_deg = 1e-5;
    const geo_point centre{v.x, v.y};
    const double radius = v.diameter * 0.5;
    const double a0 = v.start_angle * deg_to_rad;
    const double a1 = v.end_angle * deg_to_rad;
    arc_ends a;
    a.s = {centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0)};
    a.e = {centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1)};
    a.i = centre.x - a.s.x;
    a.j = centre.y - a.s.y;
    const double sweep = v.end_angle - v.start_angle;
    if (v.diameter > -point_diameter_in && v.diameter < point_diameter_in) {
        a.s = a.e = centre;
        a.r = 0;
        return a;
    }
    if (sweep > -no_sweep_deg && sweep < no_sweep_deg) {
        a.e = a.s;
        a.r = 0;
        return a;
    }
    if (sweep <= -180) {
        a.r = -1;
        return a;
    }
    // An arc shorter than half a turn whose ends print alike would be read
    // as a full circle: it is not drawn. Longer arcs (full circles among
    // them) keep their equal ends.
    if (sweep > -180 && sweep < 180 && formatter_text(a.s) == formatter_text(a.e)) {
        a.r = 0;
        return a;
    }
    a.r = sweep > ccw_min_sweep_deg ? 1 : -1;
    return a;
}

void body_writer::arc(const arc_ends& a, geo_point end) {
    put(a.r == 1 ? "G75*\nG03" : "G75*\nG02");
    full(end);
    offsets(a.i, a.j);
    put("D01*\nG74*\n");
}

std::string layer_name_text(std::string_view name) {
    constexpr size_t max_name = 255;
    std::string text(name.substr(0, std::min(name.size(), max_name)));
    // '%' and '*' end a Gerber statement and a line end splits it; none of
    // them is a trail byte of a double-byte character, so bytes are safe.
    for (char& c : text)
        if (c == '%' || c == '*' || static_cast<unsigned char>(c) < 0x20) c = '_';
    return text;
}

int required_int_digits(int64_t largest, int32_t dec_digits) {
    return std::max(0, digit_count(largest) - dec_digits);
}

}  // namespace gerber
}  // namespace polycalc
