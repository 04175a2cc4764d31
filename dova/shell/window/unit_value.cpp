/*
 * Prints a length in fixed notation, with fewer decimals the larger the unit factor.
 */
#include "shell/window/unit_value.h"

#include <algorithm>
#include <cstdio>

std::string FormatUnitValue(double value, double unit_factor) {
    const int decimals = unit_factor > 100 ? 2 : unit_factor > 10 ? 4 : 5;
    char text[400];  // room for the largest double in fixed notation
    const int n = std::snprintf(text, sizeof text, "%.*f", decimals, value);
    // snprintf returns the length it wanted, so it is capped at the 399 characters that fit.
    return n > 0 ? std::string(text, static_cast<std::size_t>(std::min<int>(n, sizeof text - 1))) : std::string();
}
