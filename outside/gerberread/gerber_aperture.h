#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/geo_types.h"

namespace dova::gerber {

// One primitive of an aperture, in inches around the aperture's origin. A
// clear primitive removes what the primitives before it in the same
// aperture put down. Circles, rectangles, polygons and tracks go to the host
// as they are (slots 3 to 6); regular polygons, thermals and moires are kept
// as their few evaluated numbers and become host primitives only when the
// aperture is sent, so an aperture never holds thousands of made points.
struct aperture_primitive {
    enum class shape : uint8_t { circle, rect, polygon, track, regular_polygon, thermal, moire };
    shape type = shape::circle;
    bool dark = true;
    double x = 0, y = 0;    // centre (all but track) or first end (track)
    double x2 = 0, y2 = 0;  // second end (track)
    double size = 0;        // diameter (circle, regular polygon, outer of thermal and moire) or width (rect, track)
    double height = 0;      // rect; inner diameter (thermal); ring thickness (moire)
    double gap = 0;         // thermal, moire
    double angle = 0;       // degrees: first vertex (regular polygon); turn about the origin (thermal, moire)
    int32_t count = 0;      // vertices (regular polygon), rings (moire)
    double cross_thickness = 0, cross_length = 0;  // moire
    std::vector<geo_point> points;  // polygon, not closed
};

struct aperture_shape {
    std::vector<aperture_primitive> primitives;
};

// Mirrored in x (x -> -x) when asked, then scaled about the origin.
aperture_shape transformed(const aperture_shape& shape, bool mirror_x, double scale);

// The host primitives (circle, rect, polygon, track) that p stands for, into
// out (cleared first).
void host_primitives(const aperture_primitive& p, std::vector<aperture_primitive>& out);

// What sending p costs: its host primitives plus their polygon points,
// counted without making them.
long long host_cost(const aperture_primitive& p);

// Memory a kept shape holds [bytes].
std::size_t kept_bytes(const aperture_shape& shape);

// The largest absolute value among the lengths of the shape and the
// coordinates of the points it makes for the host [inch]; NaN when a
// length or angle is not a finite number.
double largest_length(const aperture_shape& shape);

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
// scales lengths (never angles or counts). Primitive count, vertex and ring
// counts are bounded, so a definition's memory is too; false with an error
// text on a malformed body.
bool expand_macro(const aperture_macro& macro, std::span<const double> modifiers,
                  double unit_to_inch, aperture_shape& out, std::string& error);

// An arithmetic expression of a macro body: numbers, $n variables, unary
// and binary + -, x (or X) and /, parentheses. False on a syntax error, a
// variable out of range or nesting that is too deep.
bool evaluate_expression(std::string_view text, std::span<const double> variables, double& out);

// Decimal number as written in Gerber modifiers ("0.5", ".5", "-1", "+2E-3").
bool parse_decimal(std::string_view text, double& out);

}  // namespace dova::gerber
