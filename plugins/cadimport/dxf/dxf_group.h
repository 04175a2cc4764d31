#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// One group of a DXF file: a group code and its value. The code's range
// fixes the value's type; in a binary file it also fixes the value's size.
namespace dova::dxf {

enum class dxf_value_type {
    text,     // strings, names, handles, hex data in text files
    real,     // IEEE double
    int16,
    int32,
    int64,
    boolean,  // one byte in binary files
    binary,   // binary files only: a length byte and that many bytes
};

// The type of a group code's value, or nothing for a code outside every
// range the format defines.
std::optional<dxf_value_type> group_value_type(int code);

struct dxf_group {
    int code = 0;
    dxf_value_type type = dxf_value_type::text;
    // The value's bytes as they stand in the file (text and binary values);
    // views the buffer given to the tokenizer.
    std::string_view text;
    double real = 0.0;     // real values
    int64_t integer = 0;   // int16, int32, int64 and boolean values
    uint64_t offset = 0;   // where the group starts in the file [bytes]
};

}  // namespace dova::dxf
