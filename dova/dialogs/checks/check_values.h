#pragma once

#include <string>

// Lengths in the check dialogs: inches inside, shown as "%.4f" of inches
// times the display unit factor; a typed text counts as its number (0 when
// it holds none) divided by the factor.
std::u16string ShownLength(double inches, double unit_factor);
double TypedLength(const std::u16string& text, double unit_factor);
// A text as typed, "%.1f" or "%.3f" of a value, and the value of a text.
std::u16string ShownNumber(double value, int decimals);
double TypedNumber(const std::u16string& text);
