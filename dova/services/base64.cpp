/*
 * Converts between bytes and Base64 text in groups of three bytes and four digits. Encoding reads
 * the alphabet directly, while decoding goes through digit_of, its inverse built at compile time.
 * Base64Decode gathers digits across line breaks and hands them to decode_group, which checks the
 * padding and appends one to three bytes.
 */
#include "services/base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int not_base64 = -1;
constexpr int padding = -2;

// With 256 entries any unsigned char is a valid index. Both markers are negative, so a single sign
// test tells them from the digits 0 to 63.
constexpr std::array<int8_t, 256> make_digit_table() {
    std::array<int8_t, 256> table{};
    for (auto& d : table) d = not_base64;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
    table['='] = padding;
    return table;
}
constexpr auto digit_of = make_digit_table();

// Appends the bytes of one group of 2 to 4 digits; a padding digit ends the
// group. False when the group is malformed.
bool decode_group(const int (&digits)[4], int count, std::string& out) {
    // used is the number of digits left once trailing padding is taken off: "TQ==" has 2, while
    // "TQ=" fails because its count is 3.
    int used = count;
    while (used > 0 && digits[used - 1] == padding) --used;
    // Padding only fills a group of four, and only after two or three digits.
    if (used < 2 || (used < count && count != 4)) return false;
    // A negative digit left here is padding inside the group, as in "T=Q="; foreign characters
    // were turned away by Base64Decode.
    for (int i = 0; i < used; ++i)
        if (digits[i] < 0) return false;
    // "TWE=" has the digits 19, 22 and 4; shifted into 24 bits they give the bytes 77 and 97,
    // "Ma".
    const uint32_t bits = static_cast<uint32_t>(digits[0]) << 18 | static_cast<uint32_t>(digits[1]) << 12 |
                          (used > 2 ? static_cast<uint32_t>(digits[2]) << 6 : 0) |
                          (used > 3 ? static_cast<uint32_t>(digits[3]) : 0);
    out += static_cast<char>(bits >> 16);
    if (used > 2) out += static_cast<char>(bits >> 8 & 0xFF);
    if (used > 3) out += static_cast<char>(bits & 0xFF);
    return true;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t bits = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                              static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                              static_cast<unsigned char>(bytes[i + 2]);
        text += alphabet[bits >> 18];
        text += alphabet[bits >> 12 & 63];
        text += alphabet[bits >> 6 & 63];
        text += alphabet[bits & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left, and the missing ones count as zero bits: the single byte 77
        // gives the digits 19 and 16, so "TQ==".
        uint32_t bits = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) bits |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        text += alphabet[bits >> 18];
        text += alphabet[bits >> 12 & 63];
        text += rest == 2 ? alphabet[bits >> 6 & 63] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::string> Base64Decode(std::string_view text, std::size_t& counter) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    int digits[4];
    int count = 0;
    for (const char c : text) {
        if (c == '\r' || c == '\n') continue;
        const int digit = digit_of[static_cast<unsigned char>(c)];
        if (digit == not_base64) return std::nullopt;
        digits[count++] = digit;
        if (count == 4) {
            if (!decode_group(digits, count, out)) return std::nullopt;
            count = 0;
        }
    }
    // A short last group is decoded too; a single digit holds only 6 bits, less than a byte, and
    // fails in decode_group.
    if (count > 0 && !decode_group(digits, count, out)) return std::nullopt;
    // Reached only after the last check, which is why a failed decode leaves counter alone.
    counter += out.size();
    return out;
}
