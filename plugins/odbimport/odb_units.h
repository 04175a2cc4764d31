#pragma once

#include <string_view>

#include "odb_tokenizer.h"

namespace dova::odb {

// Inches per millimetre.
inline constexpr double mm_to_inch = 0.03937007874015748;

// A file's unit factor (inches per file unit) after a units value such as
// "MM" or "INCH": each units line sets the factor, never multiplies it
// again, so a file that repeats its units line stays in one unit. Any
// other value keeps the current factor. Files start in inches (factor 1).
double units_factor(std::string_view units_value, double current);

// When the line's first word starts with "UNITS" ("UNITS=MM", or "UNITS MM"),
// sets factor from it and returns true; false for every other line.
bool read_units_line(const odb_line_words& words, double& factor);

}  // namespace dova::odb
