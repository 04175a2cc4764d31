#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The lexer of the menu and toolbar definition files: lines, fields and
// numbers, with no knowledge of what a record means.
namespace dova::services {

// The lines of a definition text, cut at line feeds. A carriage return
// before the line feed is dropped, so CR LF files read as LF files; a line
// ends at a zero byte, as the program's text handling always did.
std::vector<std::string_view> definition_lines(std::string_view text);

// The text after a line's keyword split at every comma. A double quote
// directly after or before a separating comma is dropped, so a field may be
// written in quotes; nothing else is special (blanks stay, a comma inside
// quotes still splits, a quote opening the first or closing the last field
// stays part of it).
std::vector<std::string_view> definition_fields(std::string_view after_keyword);

// The decimal integer at the start of a field (leading blanks and a sign
// allowed), read up to the first character that cannot continue it; 0 when
// there are no digits. Values beyond 32 bits stop at the nearest limit.
std::int32_t definition_int(std::string_view field);

// An optional text field is absent when it is empty or just "0".
inline bool field_absent(std::string_view field) { return field.empty() || field == "0"; }

}  // namespace dova::services
