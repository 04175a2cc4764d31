#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Base64 of RFC 4648: the standard alphabet ("A".."Z", "a".."z", "0".."9",
// "+", "/") with "=" padding, for byte blocks kept as text.

// The encoding of the bytes, without line breaks.
std::string Base64Encode(std::string_view bytes);

// The bytes of the text; carriage returns and line feeds are skipped. The
// number of bytes produced is added to counter (it is not reset). A last
// group of two or three characters decodes as if it were padded. Nothing
// (counter unchanged) for a character outside the alphabet, a misplaced "="
// or a last group of a single character.
std::optional<std::string> Base64Decode(std::string_view text, std::size_t& counter);
