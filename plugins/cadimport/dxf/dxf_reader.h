#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "dxf_interface.h"
#include "dxf_tokenizer.h"

// Reads a DXF drawing, text or binary, and hands its header, layers, blocks
// and entities to a dxf_interface as it goes. DWG drawings are not read.
//
// Hostile input is expected: lengths and counts are checked against the
// bytes left, lists grow only as their groups arrive (a count in the file is
// never an allocation size), and a damaged or truncated file gives a failed
// result with the offset of the group that stopped it, never a crash or a
// hang. What was delivered before the failure stays with the caller.
// The reader writes nothing. It throws nothing but std::bad_alloc and what
// the interface's callbacks throw.
namespace dova::dxf {

struct dxf_read_result {
    bool ok = false;
    dxf_error error = dxf_error::none;
    std::string message;        // what stopped the read; empty when ok
    uint64_t error_offset = 0;  // where the bad group starts in the file [bytes]
    dxf_format format = dxf_format::text;
    std::string version;        // $ACADVER, e.g. "AC1009"; empty when absent
};

// bytes: the whole file.
dxf_read_result read_dxf(std::string_view bytes, dxf_interface& out);
dxf_read_result read_dxf_file(const std::filesystem::path& path, dxf_interface& out);

}  // namespace dova::dxf
