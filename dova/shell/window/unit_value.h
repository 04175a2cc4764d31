#pragma once

#include <string>

// A length already in the display unit as the edit pages show it: two
// decimals for mil (unit factor above 100), four for mm (above 10), five
// for inches.
std::string FormatUnitValue(double value, double unit_factor);
