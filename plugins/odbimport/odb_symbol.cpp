/*
 * Turns a standard symbol name into figure records. parse_standard keeps the name and scale, then
 * picks a builder by prefix and hands it the text after that prefix; the builder appends to shapes
 * and its code is returned. Round and square symbols are built here. The scale has to be set
 * before a builder runs, because the sizes are multiplied by it. Shapes are appended and not
 * cleared, so parsing twice into one object would pile the figures up.
 */
#include "odb_symbol.h"

#include <array>

#include "odb_text.h"

namespace dova::odb {
namespace {

// Kind codes that parse_standard hands back.
constexpr int code_round = 100;
constexpr int code_square = 200;
constexpr int code_none = -1;

// Symbols recognised by their names whose figures are not built from them
// here: thermals have their own emitter, the rest are not supported.
constexpr std::array<std::string_view, 10> no_figure_prefixes = {
    "thr", "ths", "s_ths", "s_tho", "sr_ths", "rc_ths", "rc_tho", "el", "moire", "hole"};

}  // namespace

void odb_symbol_shape::add_point(double x, double y) {
    vertices.push_back(contour_point(x, y));
    odb_box_add_point(box, x, y);
}

contour_vertex arc_from_points(geo_point start, geo_point end, geo_point centre) {
    return contour_arc(start, end, centre, false);
}

double symbol_field_value(std::string_view field) {
    double value = 0;
    odb_parse_number(trimmed_copy(field), value);
    return value;
}

double symbol_fields::next() {
    const std::size_t x = rest_.find('x');
    if (x == std::string_view::npos) return 0;
    const double value = symbol_field_value(rest_.substr(0, x));
    // Removes the separator too, so "60x30" gives 60 here and leaves "30" for the next call or for
    // last().
    rest_.remove_prefix(x + 1);
    return value;
}

double symbol_fields::last() const { return symbol_field_value(rest_); }

int odb_symbol::parse_standard(std::string_view symbol_name, double symbol_scale) {
    // Name and scale are stored before any kind is tested, so they are set even when -1 comes
    // back; emit_thermal_symbol reads both.
    name.assign(symbol_name);
    scale = symbol_scale;
    const std::string_view n = symbol_name;
    // Order matters: "oval_h" before "oval", thermals before "r" and "s".
    if (n.starts_with("rect")) return build_rect(n.substr(4));
    if (n.starts_with("oval_h")) return build_half_oval(n.substr(6));
    if (n.starts_with("oval")) return build_oval(n.substr(4));
    if (n.starts_with("di")) return build_diamond(n.substr(2));
    if (n.starts_with("oct")) return build_octagon(n.substr(3));
    // The builder expects text to begin with the form letter, as in "r50x30" from "donut_r50x30",
    // so one character more than the prefix is dropped. The size check keeps a bare "donut" from
    // making substr throw.
    if (n.starts_with("donut")) return build_donut(n.substr(n.size() < 6 ? n.size() : 6));
    if (n.starts_with("hex")) return build_hexagon(n.substr(n.size() < 4 ? n.size() : 4));
    if (n.starts_with("bf")) return build_butterfly(n.substr(2));
    if (n.starts_with("tri")) return build_triangle(n.substr(3));
    for (const std::string_view prefix : no_figure_prefixes)
        if (n.starts_with(prefix)) return code_none;
    if (n.size() > 1 && (n[0] == 'r' || n[0] == 's')) {
        double size = 0;
        // A name whose rest is no number, such as "rail", leaves here before simple_size, width or
        // shapes change.
        if (!odb_parse_number(n.substr(1), size)) return code_none;
        simple_size = true;
        width = height = size * scale;
        return n[0] == 'r' ? add_round(n.substr(1)) : add_square(n.substr(1));
    }
    return code_none;
}

int odb_symbol::add_round(std::string_view text) {
    const double d = leading_double(text) * scale;
    odb_symbol_shape& shape = shapes.emplace_back();
    shape.kind = symbol_shape_circle;
    odb_box_add_point(shape.box, -d / 2, -d / 2);
    odb_box_add_point(shape.box, d / 2, d / 2);
    // A full turn about the origin whose radius field holds the diameter.
    shape.vertices.push_back({true, 0, 0, 0, 360, d});
    return code_round;
}

int odb_symbol::add_square(std::string_view text) {
    const double h = leading_double(text) * scale / 2;
    odb_symbol_shape& shape = shapes.emplace_back();
    shape.kind = symbol_shape_square;
    shape.add_point(-h, -h);
    shape.add_point(-h, h);
    shape.add_point(h, h);
    shape.add_point(h, -h);
    shape.add_point(-h, -h);
    return code_square;
}

}  // namespace dova::odb
