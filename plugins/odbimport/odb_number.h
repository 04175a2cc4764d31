#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dova::odb {

// Numbers of ODB++ text files, read the way the C library's atof and atoi
// read them: leading white space skipped, the leading number taken, the rest
// ignored, 0 when there is none. Unlike those, independent of the locale and
// defined for every input: a value that does not fit the type, or is not
// finite, is unreadable and reads as 0.
double leading_double(std::string_view text);
int32_t leading_int(std::string_view text);

// The leading decimal number of text (sign, digits, fraction, exponent) and
// how many characters it took; length 0 when text starts with none.
struct number_prefix {
    double value = 0;
    std::size_t length = 0;
};
number_prefix read_number_prefix(std::string_view text);

// True, with the token's leading number in out, when the token starts with a
// digit, '+', '-' or '.'; false, out untouched, otherwise (also when empty).
bool odb_parse_number(std::string_view token, double& out);

// A bounding box that grows by points; empty until the first point.
struct odb_box {
    double min_x = 0;
    double min_y = 0;
    double max_x = 0;
    double max_y = 0;
    bool has_points = false;
};
void odb_box_add_point(odb_box& box, double x, double y);

}  // namespace dova::odb
