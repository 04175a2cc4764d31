/*
 * Reads numbers from the start of a text without throwing or allocating. Floating-point reading
 * first measures how far the number reaches and then converts just that stretch, while whole
 * numbers are built digit by digit in 64 bits. Both give 0 for input they can't represent, so a 0
 * alone doesn't tell a written zero from an unreadable number.
 */
#include "odb_number.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace dova::odb {
namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_space(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_space(text[i])) ++i;
    return i;
}

}  // namespace

number_prefix read_number_prefix(std::string_view text) {
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // Conversion starts after the sign because from_chars rejects a leading '+'; the minus is put
    // back at the end.
    const std::size_t body = i;
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return {};
    // An exponent counts only with a digit in it: "2e+" reads as 2 with length 1.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
        if (j < text.size() && is_digit(text[j])) {
            while (j < text.size() && is_digit(text[j])) ++j;
            i = j;
        }
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data() + body, text.data() + i, value, std::chars_format::general);
    // The length still covers a number that is out of range: "1e999" gives value 0 and length 5.
    if (error != std::errc() || end != text.data() + i || !std::isfinite(value)) value = 0;
    return {negative ? -value : value, i};
}

double leading_double(std::string_view text) {
    return read_number_prefix(text.substr(skip_space(text))).value;
}

int32_t leading_int(std::string_view text) {
    std::size_t i = skip_space(text);
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    int64_t value = 0;
    // One above the maximum, so that -2147483648 passes; a positive 2147483648 is turned down
    // after the loop. Checking at each digit also keeps value from overflowing.
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) return 0;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<int32_t>(value);
}

bool odb_parse_number(std::string_view token, double& out) {
    if (token.empty()) return false;
    const char c = token.front();
    if (!is_digit(c) && c != '+' && c != '-' && c != '.') return false;
    out = leading_double(token);
    return true;
}

void odb_box_add_point(odb_box& box, double x, double y) {
    // The first point replaces the zero corners, which would otherwise pull the origin into the
    // box.
    if (!box.has_points) {
        box = {x, y, x, y, true};
        return;
    }
    if (x < box.min_x) box.min_x = x;
    if (y < box.min_y) box.min_y = y;
    if (x > box.max_x) box.max_x = x;
    if (y > box.max_y) box.max_y = y;
}

}  // namespace dova::odb
