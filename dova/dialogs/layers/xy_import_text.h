#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Text rules of placement (XY) lists: decoding, lines, fields and the tests
// a field must pass before it becomes a coordinate, an angle or a side.
// Texts are UTF-16 here; code page 936 only where they leave (settings
// file, placement rows).

// The bytes of a list file or the clipboard as text, up to the first zero
// byte: UTF-8 without its mark when they start with the UTF-8 byte-order
// mark, else code page 936.
std::u16string DecodeXyText(std::string_view bytes);

// The non-empty lines of a text. CR LF and a lone LF end a line; a lone CR
// is an ordinary character of its line.
std::vector<std::u16string> SplitTextLines(std::u16string_view text);

// The non-empty parts of a comma-separated list.
std::vector<std::u16string> SplitCommaList(std::u16string_view list);

// 0 when the text equals (case-sensitive) a part of the first list, 1 when
// it equals a part of the second, -1 otherwise.
int ClassifyByMarkerLists(std::u16string_view text, std::u16string_view first, std::u16string_view second);

// At least one digit, and only digits, '+', '-', '.' and the letters of
// the unit words (c, h, i, l, m, n in either case).
bool IsCoordinateText(std::u16string_view text);

// Empty, or starting with a digit, or with '.' or '-' and a digit second.
bool StartsLikeNumber(std::u16string_view text);

// Blanks, tabs and line ends off both ends.
std::u16string TrimBlanks(std::u16string_view text);

// The fields of a row. A separator that keeps empty fields (TAB, ',' and
// '|') ends a field at every occurrence, so an empty field keeps its
// column; with merge_runs (the blank) runs of separators count as one and
// no empty field arises. A field in double quotes loses them, keeps the
// separators inside it and reads a doubled quote as one; an unclosed quote,
// or text after the closing one, leaves the field as written. Fields are
// trimmed.
std::vector<std::u16string> SplitFields(std::u16string_view row, char16_t separator, bool merge_runs);

// Fixed-width columns: the rows padded with blanks to the longest, cut at
// every character position (from the second to the last but one) where
// every row holds a blank; fields of zero width are skipped and each field
// is trimmed. Widths count characters. A row holds the fields up to the
// last one it reaches, so the result grows with the text, not with rows
// times columns.
std::vector<std::vector<std::u16string>> SplitFixedWidth(std::span<const std::u16string> rows);

// The leading decimal number ("12.5mm" is 12.5, "abc" 0) and whole number
// ("12x" is 12), read the same under every locale.
double LeadingNumber(std::u16string_view text);
int LeadingWholeNumber(std::u16string_view text);

// A coordinate text in millimetres: a number, then either nothing (the
// number is in the chosen unit, mm_per_unit) or a unit word in any case
// ("mm", "cm", "mil", "in", "inch"), which then holds instead. Anything
// else after the number, or no number, gives nothing.
std::optional<double> CoordinateMm(std::u16string_view text, double mm_per_unit);

// A multiplier edit's value: 1 when the text is empty or blank; nothing
// when it is not a whole finite number above 1e-100.
std::optional<double> MultiplierValue(std::u16string_view text);
