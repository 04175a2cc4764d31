#pragma once

// Inside the Gerber reader: the numbers of word commands, read where they
// stand. These run for every coordinate of a file, so they live here to be
// inlined into the word parser; anything unusual goes to the plain parsers.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "gerber_format.h"

namespace dova::gerber {

// 10^n for the shifts a coordinate can need: a written point (up to the
// digit limit) or a format of at most 9 digits either side. The literals are
// the correctly rounded values, as std::pow gives them, at a fraction of the
// cost per coordinate.
inline constexpr int min_power_of_ten = -9;
inline constexpr double powers_of_ten[] = {
    1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24};
inline constexpr int max_power_of_ten = min_power_of_ten + static_cast<int>(std::size(powers_of_ten)) - 1;

inline double power10(int n) {
    if (n < min_power_of_ten || n > max_power_of_ten) return std::pow(10.0, n);
    return powers_of_ten[n - min_power_of_ten];
}

// Digits that an unsigned 64-bit sum always holds (10^19 - 1 < 2^64).
inline constexpr int exact_integer_digits = 19;

inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
inline bool is_number_char(char c) { return is_digit(c) || c == '+' || c == '-' || c == '.'; }

// The run of digits at the start of the 8 bytes at `p` (all readable): its
// length, 0 to 8, and its value to `value`. The bytes are taken as one
// little-endian word: each digit byte becomes 0..9, any other byte gets a
// bit in its high half; the first such bit ends the run. The digits are
// then summed in pairs, fours and the eight at once.
inline int leading_digits8(const char* p, uint32_t& value) {
    constexpr uint64_t ones = 0x0101010101010101ull;
    uint64_t x;
    std::memcpy(&x, p, sizeof x);
    x ^= ones * '0';
    // High nibble set, or low nibble 10..15 (+6 carries into the high nibble).
    const uint64_t other = (x & ones * 0xF0) | (((x & ones * 0x0F) + ones * 0x06) & ones * 0xF0);
    const int count = other == 0 ? 8 : std::countr_zero(other) / 8;
    if (count == 0) {
        value = 0;
        return 0;
    }
    // The run's digits to the top bytes; the cleared bytes below read as leading zeros.
    uint64_t d = x << (8 * (8 - count));
    d = d * 10 + (d >> 8);  // pairs
    constexpr uint64_t low_of_pairs = 0x000000FF000000FFull;
    d = ((d & low_of_pairs) * (100 + (1000000ull << 32)) + ((d >> 16) & low_of_pairs) * (1 + (10000ull << 32))) >> 32;
    value = static_cast<uint32_t>(d);
    return count;
}

// The coordinate number at the start of `text`: the run of digits, signs and
// points there, its length to `length`; the result is parse_coordinate's of
// that run. A sign and up to 19 digits, as nearly every coordinate is, are
// read here; the rest goes to parse_coordinate.
[[gnu::always_inline]] inline bool read_coordinate(std::string_view text, const number_format& format, double& out, std::size_t& length) {
    const std::size_t n = text.size();
    std::size_t p = 0;
    bool negative = false;
    if (p < n && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    const std::size_t first = p;
    uint64_t whole = 0;
    // The first eight digits at once where eight bytes remain, then any
    // more one by one.
    if constexpr (std::endian::native == std::endian::little) {
        if (n - p >= 8) {
            uint32_t chunk;
            p += static_cast<std::size_t>(leading_digits8(text.data() + p, chunk));
            whole = chunk;
        }
    }
    while (p < n && is_digit(text[p]) && p - first < exact_integer_digits)
        whole = whole * 10 + static_cast<uint64_t>(text[p++] - '0');
    const int digits = static_cast<int>(p - first);
    const int shift = format.trailing_omitted ? digits - format.integer_digits : format.decimal_digits;
    if (digits == 0 || (p < n && is_number_char(text[p])) || shift < min_power_of_ten ||
        shift > max_power_of_ten) {
        while (p < n && is_number_char(text[p])) ++p;
        length = p;
        return parse_coordinate(text.substr(0, p), format, out);
    }
    length = p;
    // As parse_coordinate: the digits as one integer, shifted by the format.
    const double value = static_cast<double>(whole) / powers_of_ten[shift - min_power_of_ten];
    out = negative ? -value : value;
    return true;  // under 10^19 times at most 10^9: always finite
}

// A whole number of at most 12 characters after an optional '+', as
// std::from_chars reads it ("-5" too); false for anything else.
bool parse_int(std::string_view text, long& out);

// The code number of a word's letter (G, D, M, N) at the start of `text`:
// the run of digits there, or of a sign and digits, its length to `length`;
// the result is parse_int's of that run. Plain digits are read here.
inline bool read_code(std::string_view text, long& out, std::size_t& length) {
    const std::size_t n = text.size();
    std::size_t p = 0;
    if (p < n && (text[p] == '+' || text[p] == '-')) {
        ++p;
        while (p < n && is_digit(text[p])) ++p;
        length = p;
        return parse_int(text.substr(0, p), out);
    }
    constexpr std::size_t max_code_digits = 12;
    long v = 0;
    while (p < n && is_digit(text[p])) {
        if (p < max_code_digits) v = v * 10 + (text[p] - '0');
        ++p;
    }
    length = p;
    out = v;
    return p > 0 && p <= max_code_digits;
}

}  // namespace dova::gerber
