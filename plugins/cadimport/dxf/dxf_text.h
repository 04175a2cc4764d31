#pragma once

#include <string>
#include <string_view>

#include "text/dxf_codepage.h"

// Turns the raw bytes of a string value into UTF-8: files before AC1021
// (R2007) store texts in the header's code page ($DWGCODEPAGE), later ones
// in UTF-8; in both, "\U+XXXX" stands for a Unicode character.
namespace dova::dxf {

class dxf_text_decoder {
public:
    dxf_text_decoder();

    // Called as the header names them; the last call of each wins.
    void set_version(std::string_view acadver);
    void set_codepage(std::string_view dwgcodepage);

    std::string decode(std::string_view raw);

private:
    bool utf8_ = false;
    platform::dxf_codepage_decoder codepage_;
};

// Replaces every "\U+XXXX" (four hex digits) by the character's UTF-8 bytes;
// a pair of escaped UTF-16 surrogates becomes one character. Escapes of
// U+0000 and of unpaired surrogates are kept as they stand.
std::string decode_unicode_escapes(std::string_view text);

}  // namespace dova::dxf
