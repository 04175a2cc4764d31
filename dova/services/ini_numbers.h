#pragma once

#include <string>
#include <string_view>

// Numbers in settings files read and write the same under every locale. The
// program runs under the user's locale (the toolkit sets it from the
// environment), where the C library's atof("0.1") stops at the '.'.
namespace dova::services {

// The leading decimal integer, as atol reads it: blanks, an optional sign,
// digits up to the first other character; 0 when there are none. Values
// beyond int saturate instead of overflowing.
int leading_int(std::string_view text);

// The leading number, as atof reads it ("12.5mm" is 12.5, "abc" is 0).
double leading_double(std::string_view text);

std::string int_text(int value);

// The shortest fixed-point text that reads back as the same double
// (0.0007874015748031497, not 0.000787; 0.5, not 0.500000).
std::string double_text(double value);

}  // namespace dova::services
