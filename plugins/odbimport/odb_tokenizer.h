#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dova::odb {

// Words of one line of an ODB++ line file (profile, features, components,
// EDA data): a record code, blank-separated words and, after a ';',
// comma-separated attributes "number=value". Knows syntax, not meaning.

// A word views the caller's line and lives as long as it stays unchanged.
using odb_word = std::string_view;

struct odb_attribute_value {
    int32_t number = -1;
    double value = -1.0;
};

// Both lists start with a placeholder (an empty word; number -1, value -1)
// so that real entries count from 1, as readers number a record's fields.
struct odb_line_words {
    std::vector<odb_word> words;
    std::vector<odb_attribute_value> attributes;

    odb_line_words() { reset(); }
    void reset();
    // Real words, the placeholder not counted.
    std::size_t real_count() const { return words.size() - 1; }
    // Word k, or the last word when the line has fewer than k (so missing
    // trailing fields repeat the last one that is there).
    odb_word word(std::size_t k) const { return words[k < words.size() ? k : words.size() - 1]; }
};

// Splits the first line of text into blank-separated words; a carriage
// return or line feed ends it. Returns the entry count, placeholder included.
std::size_t split_first_line_words(odb_line_words& out, std::string_view text);

// Splits one line (without its line end) of a line file into words and
// attributes. Blanks end words; the first ';' ends the word it follows and
// stays as its last character (after a blank it is a word ";" of its own);
// inside single or double quotes nothing ends anything. A line starting with
// 'T' is a text record: its first nine words (ten when the sixth, the
// orientation, is 8 or 9 and an angle follows it), then the quoted text with its
// quotes as one word (the rest of the line when it has no quote), then
// words ended by blanks and ';'. Returns the first non-blank character
// (signed), 'T' for text records, and 0 with no words for an empty line or
// a comment ('#').
int split_line_words(odb_line_words& out, std::string_view line);

std::string word_text(odb_word word);

// The word's class, for switching on record codes: 0 for an empty word;
// '#' 35, '$' 36, '&' 38, '@' 64; 1 for a word starting with a digit other
// than '1'; 85 for a word starting with "UNITS", 0 for any other starting
// with 'U'; otherwise its first up to four bytes, as signed values, packed
// little-endian (so OB is 16975 and "12" is 12849).
int32_t word_code(odb_word word);

// Summed wide and wrapped to 32 bits: four high bytes would overflow an int.
constexpr int32_t packed_code(std::string_view text) {
    int64_t code = 0;
    for (std::size_t k = 0; k < text.size() && k < 4; ++k)
        code += int64_t{static_cast<signed char>(text[k])} * (int64_t{1} << (8 * k));
    return static_cast<int32_t>(code);
}

// Record codes as word_code gives them.
inline constexpr int32_t code_units = 85;
inline constexpr int32_t code_symbol = 36;  // "$" lines of a symbol table
inline constexpr int32_t code_pad = packed_code("P");
inline constexpr int32_t code_line = packed_code("L");
inline constexpr int32_t code_arc = packed_code("A");
inline constexpr int32_t code_surface = packed_code("S");
inline constexpr int32_t code_surface_end = packed_code("SE");
inline constexpr int32_t code_text = packed_code("T");
inline constexpr int32_t code_ob = packed_code("OB");
inline constexpr int32_t code_os = packed_code("OS");
inline constexpr int32_t code_oc = packed_code("OC");
inline constexpr int32_t code_oe = packed_code("OE");
inline constexpr int32_t code_cmp = packed_code("CMP");
inline constexpr int32_t code_pkg = packed_code("PKG");
inline constexpr int32_t code_pin = packed_code("PIN");
inline constexpr int32_t code_rc = packed_code("RC");
inline constexpr int32_t code_sq = packed_code("SQ");
inline constexpr int32_t code_cr = packed_code("CR");

}  // namespace dova::odb
