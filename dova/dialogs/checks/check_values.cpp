/*
 * Converts between numbers and the texts of the check dialogs' boxes, scaling lengths by the
 * display unit factor.
 */
#include "dialogs/checks/check_values.h"

#include <cstdio>

#include "services/window_number.h"

std::u16string ShownNumber(double value, int decimals) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%.*f", decimals, value);
    // snprintf returns the length it needed, so a text of 64 characters or more comes out empty,
    // not cut.
    return std::u16string(text, text + (n > 0 && n < static_cast<int>(sizeof text) ? n : 0));
}

double TypedNumber(const std::u16string& text) { return window_number_from_text(text).value; }

std::u16string ShownLength(double inches, double unit_factor) { return ShownNumber(inches * unit_factor, 4); }

double TypedLength(const std::u16string& text, double unit_factor) { return TypedNumber(text) / unit_factor; }
