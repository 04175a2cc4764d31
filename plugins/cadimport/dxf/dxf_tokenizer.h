#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dxf_group.h"

// Turns the bytes of a DXF file into groups. It knows the two encodings of
// groups, not what they mean:
// - text: a line with the code, a line with the value; CR LF or LF;
// - binary: the sentinel "AutoCAD Binary DXF\r\n\x1a\0", then each code as
//   two little-endian bytes, or, in files written by old versions, as one
//   byte where 255 announces two more; the value typed by its code: strings
//   end at a zero byte, numbers are little-endian.
// Nothing is copied: string values view the caller's buffer, which must
// outlive the tokenizer and the groups it returns.
namespace dova::dxf {

enum class dxf_format { text, binary };

enum class dxf_error {
    none,
    truncated,    // the file ends inside a group or before its end marker
    invalid,      // a group the format does not allow (bad code, bad number)
    unsupported,  // a kind of file this reader does not read (DWG)
    unreadable,   // the file could not be opened or read
};

class dxf_tokenizer {
public:
    explicit dxf_tokenizer(std::string_view bytes);

    dxf_format format() const { return format_; }

    enum class step { group, end, failed };
    // Reads the next group into g. `end`: no bytes are left where a group
    // would start. `failed`: see error(), error_text() and error_offset();
    // every later call fails the same way.
    step next(dxf_group& g);

    dxf_error error() const { return error_; }
    const std::string& error_text() const { return error_text_; }
    uint64_t error_offset() const { return error_offset_; }

private:
    step next_text(dxf_group& g);
    step next_binary(dxf_group& g);
    step fail(dxf_error kind, uint64_t offset, std::string text);
    // The next line from pos_, without its line end; false at the end of input.
    bool take_line(std::string_view& line);
    bool take_bytes(std::size_t count, std::string_view& out);

    std::string_view bytes_;
    std::size_t pos_ = 0;
    dxf_format format_ = dxf_format::text;
    bool one_byte_codes_ = false;
    dxf_error error_ = dxf_error::none;
    std::string error_text_;
    uint64_t error_offset_ = 0;
};

}  // namespace dova::dxf
