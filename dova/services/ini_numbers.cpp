#include "services/ini_numbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

namespace dova::services {
namespace {

// The blanks the C library skips before a number.
bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view skip_blanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_c_space(text[i])) ++i;
    return text.substr(i);
}

// Drops a leading sign; true when it was '-'.
bool take_sign(std::string_view& text) {
    if (text.empty() || (text[0] != '+' && text[0] != '-')) return false;
    const bool negative = text[0] == '-';
    text.remove_prefix(1);
    return negative;
}

bool starts_hex(std::string_view text) {
    return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

}  // namespace

int leading_int(std::string_view text) {
    text = skip_blanks(text);
    const bool negative = take_sign(text);
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > int64_t{INT_MAX} + 1) {
            value = int64_t{INT_MAX} + 1;
            break;
        }
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double leading_double(std::string_view text) {
    text = skip_blanks(text);
    const bool negative = take_sign(text);
    auto format = std::chars_format::general;
    if (starts_hex(text)) {
        format = std::chars_format::hex;
        text.remove_prefix(2);
    }
    // from_chars takes a sign of its own; atof takes only the one above.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) return 0.0;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, format);
    if (ec == std::errc::result_out_of_range) {
        // Too small underflows to zero, too large overflows to infinity.
        const std::string_view number(text.data(), static_cast<std::size_t>(end - text.data()));
        const auto e = number.find_first_of(format == std::chars_format::hex ? "pP" : "eE");
        const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

std::string int_text(int value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string double_text(double value) {
    // The longest shortest fixed form, that of the smallest subnormal, is
    // below 330 characters.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

}  // namespace dova::services
