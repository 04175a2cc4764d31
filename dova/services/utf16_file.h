#pragma once

#include <string>
#include <string_view>

// The bytes of UTF-16LE text files (the language files).
namespace dova::services {

// Decodes the bytes; a leading FF FE byte-order mark is dropped and an odd
// last byte ignored. Code units pass through as they are, lone surrogates
// included, so a file saves back as it was read.
std::u16string decode_utf16le(std::string_view bytes);

// FF FE, then the text as UTF-16LE code units.
std::string encode_utf16le_with_bom(std::u16string_view text);

}  // namespace dova::services
