#pragma once

#include <optional>
#include <string_view>

// A standard-shape parameter field's text: a length with an optional unit
// suffix ("mm", "mi" for mil, "in"), a bare length in the display unit, or
// a ratio such as "1 / 3".
struct shape_parameter {
    double value = 0.0;    // inches for a length
    bool is_length = true;  // false: a ratio
};

// Nothing for a ratio whose divisor is 0 or not finite, or a value that is
// not finite ("1e999"): callers keep what they had. display_units_per_inch
// is 1 (inch), 1000 (mil) or 25.4 (mm).
std::optional<shape_parameter> ParseShapeParameter(std::string_view text, double display_units_per_inch);

// The leading decimal number (blanks, a sign, digits, a decimal point and
// an exponent), 0 when there is none.
double LeadingDecimal(std::string_view text);
