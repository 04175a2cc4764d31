#pragma once

#include <string>
#include <string_view>

// Texts of a drawing are UTF-8 (the reader decodes old code pages); the host
// takes code page 936.
namespace dova::cad {

// The whole text in code page 936; a character the code page lacks becomes
// one "?". Never longer than the input.
std::string utf8_to_cp936_string(std::string_view utf8);

// A TEXT or MTEXT value as the host shows it, in code page 936: MTEXT
// format codes removed ("\P" a carriage return, "\f...;" and the other
// codes with an argument dropped), the "%%" codes replaced (diameter,
// degree and plus-minus signs, "-" and "_" for the over- and underline
// switches), and a text wrapped in "{...}" unwrapped. The codes are read on
// the UTF-8 text, before the conversion: a code page 936 character whose
// second byte is 0x5C would otherwise be taken for a backslash.
std::string dxf_text_to_host(std::string_view utf8);

}  // namespace dova::cad
