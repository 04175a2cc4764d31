#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The table of texts that the three language files are written from: one
// UTF-8 row per text, tab-separated: section, key, English, simplified
// Chinese, traditional Chinese. Blank lines and lines starting with '#' are
// comments.
struct language_text_row {
    std::u16string section;
    std::u16string key;
    std::u16string english;
    std::u16string simplified;
    std::u16string traditional;
};

struct language_texts {
    std::vector<language_text_row> rows;
    std::string error;  // empty when the whole table was read
    int error_line = 0;
};

// Every row must have five non-empty fields of valid UTF-8 and a section and
// key not named before; the first row that breaks a rule stops the read.
language_texts parse_language_texts(std::string_view utf8);

// The text as UTF-16, or nothing when it is not valid UTF-8 (overlong forms
// and surrogate code points included).
std::optional<std::u16string> utf8_to_utf16(std::string_view utf8);
