#pragma once

#include <string>
#include <string_view>

// Drawing files older than the UTF-8 drawing versions store their texts in
// the code page their header names ("ANSI_1252", "ANSI_936", ...). This
// decoder turns such bytes into UTF-8; it knows the code pages drawing
// programs write: ANSI_874, ANSI_932, ANSI_936, ANSI_949, ANSI_950 and
// ANSI_1250 to ANSI_1258.
namespace dova::platform {

// The character set for a drawing code page name (any case, e.g. "ansi_936"
// gives "CP936"). A name that is empty or unknown reads as ANSI_1252, the
// code page most writers use.
std::string_view dxf_codepage_charset(std::string_view codepage_name);

class dxf_codepage_decoder {
public:
    explicit dxf_codepage_decoder(std::string_view codepage_name);
    ~dxf_codepage_decoder();
    dxf_codepage_decoder(dxf_codepage_decoder&& other) noexcept;
    dxf_codepage_decoder& operator=(dxf_codepage_decoder&& other) noexcept;
    dxf_codepage_decoder(const dxf_codepage_decoder&) = delete;
    dxf_codepage_decoder& operator=(const dxf_codepage_decoder&) = delete;

    std::string_view charset() const { return charset_; }

    // The text as UTF-8. A byte or byte pair the code page does not define
    // becomes U+FFFD and decoding goes on after it; ASCII passes unchanged.
    // Not for use by two threads at once (the conversion keeps state).
    std::string to_utf8(std::string_view text);

private:
    void close();
    std::string_view charset_;
    void* handle_ = nullptr;  // the system converter, kept out of this header
};

}  // namespace dova::platform
