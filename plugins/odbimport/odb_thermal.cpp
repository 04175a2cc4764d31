#include "odb_thermal.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdint>
#include <limits>
#include <string_view>

#include "odb_aperture.h"
#include "odb_number.h"

namespace dova::odb {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double sin45 = 0.7071067811865476;

// The fields of a thermal name after its prefix, read as a C scanf with
// "%lfx%lfx..." reads them: a number skips leading white space, every 'x'
// must follow exactly, and the first field that does not read stops the
// scan. Fields left unread are 0.
struct thermal_fields {
    std::array<double, 6> value{};
    int read = 0;
};

// An integer field beyond the int range reads as the range's end, as
// strtol's does: far more spokes, or an angle further off, than any name
// may ask for.
constexpr int64_t int_field_limit = std::numeric_limits<int32_t>::max();

// kinds: 'f' for a double field, 'i' for an integer one.
thermal_fields scan_fields(std::string_view text, std::string_view kinds) {
    thermal_fields out;
    std::size_t at = 0;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        if (k > 0) {
            if (at >= text.size() || text[at] != 'x') break;
            ++at;
        }
        while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
        const std::string_view rest = text.substr(at);
        if (kinds[k] == 'f') {
            const number_prefix n = read_number_prefix(rest);
            if (n.length == 0) break;
            out.value[k] = n.value;
            at += n.length;
        } else {
            std::size_t len = 0;
            const bool negative = len < rest.size() && rest[len] == '-';
            if (len < rest.size() && (rest[len] == '-' || rest[len] == '+')) ++len;
            const std::size_t digits = len;
            int64_t v = 0;
            for (; len < rest.size() && rest[len] >= '0' && rest[len] <= '9'; ++len)
                v = std::min<int64_t>(v * 10 + (rest[len] - '0'), int_field_limit);
            if (len == digits) break;
            out.value[k] = static_cast<double>(negative ? -v : v);
            at += len;
        }
        out.read = static_cast<int>(k) + 1;
    }
    return out;
}

// Outer size, inner size, spoke angle, spoke count and gap of the round and
// square thermals (scaled).
struct ring_thermal {
    double od = 0, id = 0, angle = 0, gap = 0;
    int32_t spokes = 0;
};

ring_thermal read_ring(const odb_symbol& symbol, std::size_t prefix) {
    const thermal_fields f = scan_fields(std::string_view(symbol.name).substr(prefix), "fffif");
    return {f.value[0] * symbol.scale, f.value[1] * symbol.scale, f.value[2], f.value[4] * symbol.scale,
            static_cast<int32_t>(f.value[3])};
}

// Width, height, spoke angle, spoke count, gap and ring width of the
// rectangular and open-corner thermals (scaled; the angle a whole number).
struct box_thermal {
    double w = 0, h = 0, gap = 0, air = 0;
    int32_t angle = 0, spokes = 0;
};

box_thermal read_box(const odb_symbol& symbol, std::size_t prefix, std::string_view kinds) {
    const thermal_fields f = scan_fields(std::string_view(symbol.name).substr(prefix), kinds);
    return {f.value[0] * symbol.scale, f.value[1] * symbol.scale, f.value[4] * symbol.scale,
            f.value[5] * symbol.scale, static_cast<int32_t>(f.value[2]), static_cast<int32_t>(f.value[3])};
}

// Open-corner and rectangular thermals know only four spokes at a multiple
// of 45 degrees.
bool four_diagonal_spokes(const box_thermal& t) { return t.spokes == 4 && t.angle % 45 == 0; }

// n clear spokes of width gap from the centre, crossing the whole ring.
void spokes(odb_aperture_writer& out, const ring_thermal& t) {
    for (int32_t i = 0; i < t.spokes; ++i) {
        const double theta = (t.angle + i * 360.0 / t.spokes) * pi / 180;
        out.track(false, t.gap, {0, 0}, {t.od * std::cos(theta), t.od * std::sin(theta)});
    }
}

// A clear cross of bars w x gap and gap x h through the centre.
void cross(odb_aperture_writer& out, double w, double h, double gap) {
    out.rect(false, 0, 0, w, gap);
    out.rect(false, 0, 0, gap, h);
}

const std::string round_name = "Round";

// The round thermals: a pen aperture "Round" of the given diameter, then
// the named aperture of a dark disc od, a clear disc id and the spokes.
int32_t round_ring(odb_module_state& state, const ring_thermal& t, double pen, const std::string& name,
                   int32_t& symbol_count) {
    if (t.spokes > thermal_max_spokes) return -1;
    ++symbol_count;
    odb_aperture_writer out(state);
    out.round_pen(pen);
    const int32_t number = out.begin(name);
    out.circle(true, 0, 0, t.od);
    out.circle(false, 0, 0, t.id);
    spokes(out, t);
    return out.end(number);  // the number the host gave the aperture
}
const std::string macro_name = "macro";

}  // namespace

int32_t emit_thermal_symbol(odb_module_state& state, const odb_symbol& symbol, int32_t& symbol_count) {
    const std::string_view n = symbol.name;
    if (n.starts_with("thr")) return emit_thermal_thr(state, symbol, symbol_count);
    if (n.starts_with("ths")) return emit_thermal_ths(state, symbol, symbol_count);
    if (n.starts_with("s_ths")) return emit_thermal_s_ths(state, symbol, symbol_count);
    if (n.starts_with("s_tho")) return emit_thermal_s_tho(state, symbol);
    if (n.starts_with("sr_ths")) return emit_thermal_sr_ths(state, symbol, symbol_count);
    if (n.starts_with("rc_ths")) return emit_thermal_rc_ths(state, symbol, symbol_count);
    if (n.starts_with("rc_tho")) return emit_thermal_rc_tho(state, symbol);
    return -1;
}

int32_t emit_thermal_thr(odb_module_state& state, const odb_symbol& symbol, int32_t& symbol_count) {
    const ring_thermal t = read_ring(symbol, 3);
    // The rounded-spoke thermal is drawn like the square-spoke one.
    static const std::string micro_name = "micro";
    return round_ring(state, t, (t.od - t.id) / 2, micro_name, symbol_count);
}

int32_t emit_thermal_ths(odb_module_state& state, const odb_symbol& symbol, int32_t& symbol_count) {
    const ring_thermal t = read_ring(symbol, 3);
    return round_ring(state, t, t.gap, round_name, symbol_count);
}

int32_t emit_thermal_s_ths(odb_module_state& state, const odb_symbol& symbol, int32_t& symbol_count) {
    const ring_thermal t = read_ring(symbol, 5);
    if (t.spokes > thermal_max_spokes) return -1;
    ++symbol_count;
    odb_aperture_writer out(state);
    const int32_t number = out.begin(macro_name);
    out.rect(true, 0, 0, t.od, t.od);
    out.rect(false, 0, 0, t.id, t.id);
    spokes(out, t);
    return out.end(number);  // the number the host gave the aperture
}

int32_t emit_thermal_sr_ths(odb_module_state& state, const odb_symbol& symbol, int32_t& symbol_count) {
    const ring_thermal t = read_ring(symbol, 6);
    if (t.spokes > thermal_max_spokes) return -1;
    ++symbol_count;
    odb_aperture_writer out(state);
    const int32_t number = out.begin(macro_name);
    out.rect(true, 0, 0, t.od, t.od);
    out.circle(false, 0, 0, t.id);
    spokes(out, t);
    return out.end(number);  // the number the host gave the aperture
}

int32_t emit_thermal_s_tho(odb_module_state& state, const odb_symbol& symbol) {
    // Fields: outer side, inner side, angle, spokes, gap (no ring width).
    const box_thermal t = read_box(symbol, 5, "ffiif");
    if (!four_diagonal_spokes(t)) return -1;
    odb_aperture_writer out(state);
    const int32_t number = out.begin(macro_name);
    const double od = t.w, id = t.h, gap = t.gap;
    out.rect(true, 0, 0, od, od);
    out.rect(false, 0, 0, id, id);
    if (t.angle % 90 != 0) {
        const double q = gap * (1 + sin45);
        const double g = id / 2 - gap * sin45 + q / 2;
        out.rect(false, g, g, q, q);
        out.rect(false, -g, g, q, q);
        out.rect(false, -g, -g, q, q);
        out.rect(false, g, -g, q, q);
    } else {
        cross(out, od, od, gap);
    }
    return out.end(number);  // the number the host gave the aperture
}

int32_t emit_thermal_rc_ths(odb_module_state& state, const odb_symbol& symbol, int32_t& symbol_count) {
    const box_thermal t = read_box(symbol, 6, "ffiiff");
    if (!four_diagonal_spokes(t)) return -1;
    ++symbol_count;
    odb_aperture_writer out(state);
    const int32_t number = out.begin(macro_name);
    out.rect(true, 0, 0, t.w, t.h);
    out.rect(false, 0, 0, t.w - 2 * t.air, t.h - 2 * t.air);
    if (t.angle % 90 != 0) {
        // Diagonal cuts from the ends of the long axis, always at 45 degrees.
        const double reach = std::hypot(t.w / 2, t.h / 2);
        const auto cut = [&](geo_point from, double degrees) {
            const double b = degrees * pi / 180;
            out.track(false, t.gap, from, {from.x + reach * std::cos(b), from.y + reach * std::sin(b)});
        };
        if (t.w > t.h) {
            const double a = (t.w - t.h) / 2;
            cut({a, 0}, 45);
            cut({a, 0}, 315);
            cut({-a, 0}, 135);
            cut({-a, 0}, 225);
        } else {
            const double a = (t.h - t.w) / 2;
            cut({0, a}, 45);
            cut({0, a}, 135);
            cut({0, -a}, 225);
            cut({0, -a}, 315);
        }
    } else {
        cross(out, t.w, t.h, t.gap);
    }
    return out.end(number);  // the number the host gave the aperture
}

int32_t emit_thermal_rc_tho(odb_module_state& state, const odb_symbol& symbol) {
    const box_thermal t = read_box(symbol, 6, "ffiiff");
    if (!four_diagonal_spokes(t)) return -1;
    odb_aperture_writer out(state);
    static const std::string rectangle_name = "Rectangle";
    const int32_t number = out.begin(rectangle_name);
    out.rect(true, 0, 0, t.w, t.h);
    if (t.angle % 90 != 0) {
        const double q = 2 * (t.gap * sin45 + t.air);
        out.rect(false, t.w / 2, t.h / 2, q, q);
        out.rect(false, -t.w / 2, t.h / 2, q, q);
        out.rect(false, -t.w / 2, -t.h / 2, q, q);
        out.rect(false, t.w / 2, -t.h / 2, q, q);
    } else {
        cross(out, t.w, t.h, t.gap);
    }
    return out.end(number);  // the number the host gave the aperture
}

}  // namespace dova::odb
