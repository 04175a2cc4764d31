#pragma once

#include <cstddef>
#include <string_view>

namespace dova::ipc {

// TinyXML parses elements by recursion, one level per nested element, and
// frees them the same way: a few hundred thousand levels overflow the
// stack. This looks at the bytes first, following the parser's own rules
// (legacy encoding: byte by byte), and says how deep its recursion would go.
struct xml_shape {
    // False when the text holds a construct the parser would reject in the
    // middle of the text, or an element with more attributes than the
    // parser can check for duplicates in reasonable time: such text is not
    // handed to the parser at all.
    bool readable = true;
    std::size_t depth = 0;  // deepest element nesting reached
};

inline constexpr std::size_t xml_depth_limit = 256;
// The parser compares each attribute with all earlier ones of its element.
inline constexpr std::size_t xml_attribute_limit = 4096;

// Scans text up to its first zero byte, stopping once depth passes limit.
xml_shape scan_xml_shape(std::string_view text, std::size_t limit = xml_depth_limit);

}  // namespace dova::ipc
