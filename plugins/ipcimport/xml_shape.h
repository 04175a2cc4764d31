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

// ---- The same rules one node at a time, so that a large element can be
// handed to the parser child by child. Offsets are into a text without a
// zero byte whose nesting scan_xml_shape has found within the limit.

enum class xml_node_kind {
    element,      // an element, start tag to end tag
    other,        // a comment, CDATA, declaration or unknown node
    end_tag,      // the end tag of the element whose content this is (begin: its '<')
    end_of_text,  // at the top level: no node follows
    bad,          // the parser would reject the text here, or it ends inside an element
};

struct xml_node_span {
    xml_node_kind kind = xml_node_kind::bad;
    std::size_t begin = 0, end = 0;  // the node's bytes
};

// The next node of an element's content from at, the text before it passed
// over. An element is found, not walked: its end is left at its begin.
xml_node_span next_content_node(std::string_view text, std::size_t at);
// The next node at the top level of the document from at (white space only
// before it), elements found as above. Another node the text ends in is
// given up to the end of the text.
xml_node_span next_top_node(std::string_view text, std::size_t at);
// The element at at walked to just past its end tag; bad when the text ends
// inside it or the parser would reject it on the way.
xml_node_span element_span(std::string_view text, std::size_t at);

// The start tag of the element at at.
struct xml_start_tag {
    bool ok = false;      // false: not an element, cut short, or refused
    bool closed = false;  // it ends with "/>": no content, no end tag
    std::string_view name;
    std::size_t end = 0;  // just past its '>'
};
xml_start_tag scan_start_tag(std::string_view text, std::size_t at);

// Just past the end tag of name at at ("</", the name, white space, '>');
// npos when that is not what stands there.
std::size_t end_tag_end(std::string_view text, std::size_t at, std::string_view name);

}  // namespace dova::ipc
