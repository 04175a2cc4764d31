#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dova::odb {

// Text routines of the ODB++ readers. Texts are code page 936 bytes; only
// the ASCII letters and the characters named here are ever looked at.

// The trim set: NUL, blank, tab, line feed, vertical tab and carriage
// return (a form feed is not trimmed).
bool is_trim_char(char c);
void trim_blank(std::string& text);
std::string trimmed_copy(std::string_view text);
// a..z become A..Z; every other byte stays.
std::string upper_copy(std::string_view text);
bool strings_differ(std::string_view a, std::string_view b);
// True when text starts with upper (upper-case letters and other bytes),
// its letters compared regardless of case.
bool starts_with_letters(std::string_view text, std::string_view upper);

// The text without one pair of enclosing quotes (both ends the same quote
// character, single or double); a lone quote character gives "".
std::string strip_quotes(std::string_view text);

// Splits text at the separator where it stands outside parentheses and
// outside single and double quotes; a line feed always ends a field. Fields
// are trimmed and empty ones dropped, except that the rest after the last
// separator is kept as it stands. Replaces the list; returns its size.
std::size_t split_fields(std::string_view text, char separator, std::vector<std::string>& fields);

// Position of the last character of text that is one of set; -1 when none.
std::ptrdiff_t odb_find_last_of(std::string_view text, std::string_view set);

// Path texts, '/' separated. The extension runs from the last '.' to the
// end, dot included (the whole path when it has no dot, and a dot in a
// folder name counts); the folder is everything before the last '/', empty
// when there is none; the file name everything after it.
std::string odb_path_extension(std::string_view path);
std::string odb_path_folder(std::string_view path);
std::string odb_path_file_name(std::string_view path);

}  // namespace dova::odb
