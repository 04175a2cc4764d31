#pragma once

// Reading the parsed IPC-2581 tree: element names compared byte for byte,
// typed attribute reads that keep the caller's default for a missing,
// unreadable or non-finite value.

#include <tinyxml.h>

#include <string>
#include <string_view>

namespace dova::ipc {

using xml_element = TiXmlElement;

inline bool is(const xml_element& e, std::string_view name) { return e.ValueStr() == name; }

// Calls f(child) for every child element of e, in document order.
template <class F>
void for_each_child(const xml_element& e, F&& f) {
    for (const xml_element* c = e.FirstChildElement(); c; c = c->NextSiblingElement()) f(*c);
}

// The attribute's text, or null when there is none.
inline const std::string* attr_text(const xml_element& e, const char* name) {
    return e.Attribute(std::string(name));
}

// A double attribute; fallback when missing, unreadable, NaN or infinite.
double attr_double(const xml_element& e, const char* name, double fallback = 0);
// A whole-number attribute within [low, high]; fallback otherwise.
int attr_int(const xml_element& e, const char* name, int fallback, int low, int high);
// A flag: set when the text is exactly "TRUE" or "true".
bool attr_flag(const xml_element& e, const char* name);

// The first attribute of e or of an element below it that places something
// (a coordinate or a turn) and cannot be placed: present, but no number, not
// finite, or of a magnitude beyond reach. element is null when there is none.
struct ipc_unplaceable {
    const xml_element* element = nullptr;
    const char* attribute = nullptr;
    std::string_view text;
};
ipc_unplaceable ipc_find_unplaceable(const xml_element& e, double reach);

// The names from root down to element, which lies below it: "Contour/Polygon/PolyStepCurve".
std::string ipc_path_below(const xml_element& root, const xml_element& element);

}  // namespace dova::ipc
