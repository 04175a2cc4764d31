#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/geo_types.h"

namespace dova::gerber {

// One primitive of an aperture as the host takes it (slots 3 to 6), in
// inches around the aperture's origin. A clear primitive removes what the
// primitives before it in the same aperture put down.
struct aperture_primitive {
    enum class shape : uint8_t { circle, rect, polygon, track };
    shape type = shape::circle;
    bool dark = true;
    double x = 0, y = 0;    // centre (circle, rect) or first end (track)
    double x2 = 0, y2 = 0;  // second end (track)
    double size = 0;        // diameter (circle) or width (rect, track)
    double height = 0;      // rect
    std::vector<geo_point> points;  // polygon, not closed
};

struct aperture_shape {
    std::vector<aperture_primitive> primitives;
};

// Mirrored in x (x -> -x) when asked, then scaled about the origin.
aperture_shape transformed(const aperture_shape& shape, bool mirror_x, double scale);

// The standard templates C, R, O and P with their modifiers in inches
// (holes included). Empty with an error text when the modifiers do not fit.
bool standard_aperture(char type, std::span<const double> modifiers, aperture_shape& out,
                       std::string& error);

// An aperture macro: its name and the data blocks of its body, kept as text
// and evaluated for each aperture that instantiates it.
struct aperture_macro {
    std::string name;
    std::vector<std::string> blocks;
    std::size_t body_bytes = 0;
};

// Evaluates the macro with the modifiers of an AD statement. unit_to_inch
// scales lengths (never angles or counts). Primitive count and ring counts
// are bounded; false with an error text on a malformed body.
bool expand_macro(const aperture_macro& macro, std::span<const double> modifiers,
                  double unit_to_inch, aperture_shape& out, std::string& error);

// An arithmetic expression of a macro body: numbers, $n variables, unary
// and binary + -, x (or X) and /, parentheses. False on a syntax error, a
// variable out of range or nesting that is too deep.
bool evaluate_expression(std::string_view text, std::span<const double> variables, double& out);

// Decimal number as written in Gerber modifiers ("0.5", ".5", "-1", "+2E-3").
bool parse_decimal(std::string_view text, double& out);

}  // namespace dova::gerber
