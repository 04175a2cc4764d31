#pragma once

// One text read two ways, written out as an outline of elements and
// attributes for comparison: TinyXML's tree of the whole text, and the
// walk that reads it one element at a time. Shared by the stream test
// and its fuzz target.

#include <tinyxml.h>

#include <string>

#include "xml_shape.h"
#include "xml_stream.h"

namespace dova::test {

// Elements and attributes, one line each, indented by depth; from depth
// `text_from` on, the text of each element as well.
inline void outline(const TiXmlElement& e, int depth, int text_from, std::string& out) {
    out.append(static_cast<std::size_t>(depth), ' ').append(e.ValueStr());
    for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next())
        out.append(" ").append(a->NameTStr()).append("=").append(a->ValueStr());
    const char* text = e.GetText();
    if (text && depth >= text_from) out.append(" '").append(text).append("'");
    out += '\n';
    for (const TiXmlElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement())
        outline(*c, depth + 1, text_from, out);
}

// The same from the walk: elements above `whole_from` child by child (their
// text is not walked), the rest parsed whole.
inline void outline(ipc::streamed_element& e, int depth, int whole_from, std::string& out) {
    if (depth >= whole_from) return outline(e.whole(), depth, whole_from, out);
    const TiXmlElement& head = e.head();
    out.append(static_cast<std::size_t>(depth), ' ').append(head.ValueStr());
    for (const TiXmlAttribute* a = head.FirstAttribute(); a; a = a->Next())
        out.append(" ").append(a->NameTStr()).append("=").append(a->ValueStr());
    out += '\n';
    e.for_each_child([&](ipc::streamed_element& c) { outline(c, depth + 1, whole_from, out); });
}

// What TinyXML makes of the whole text: the first top-level element of that
// name, or "refused".
inline std::string parsed(const std::string& text, const std::string& root, int text_from) {
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (doc.Error()) return "refused";
    for (const TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement())
        if (e->ValueStr() == root) {
            std::string out;
            outline(*e, 0, text_from, out);
            return out;
        }
    return "refused";
}

// The same from the walk, after the nesting check the reader makes first.
inline std::string streamed(const std::string& text, const std::string& root, int whole_from) {
    if (!ipc::scan_xml_shape(text).readable) return "refused";
    ipc::xml_text source(text);
    std::string out;
    const auto walk = [&](ipc::streamed_element& e) { outline(e, 0, whole_from, out); };
    return ipc::for_root_element(source, 0, root, true, walk) ? out : "refused";
}

}  // namespace dova::test
