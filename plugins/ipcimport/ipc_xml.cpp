#include "ipc_xml.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

namespace dova::ipc {

// Numbers read as "%lf" would (leading blanks, an optional sign), but
// always with a decimal point, whatever the process's locale says.
double attr_double(const xml_element& e, const char* name, double fallback) {
    const char* text = e.Attribute(name);
    if (!text) return fallback;
    const char* end = text + std::strlen(text);
    while (text < end && std::isspace(static_cast<unsigned char>(*text))) ++text;
    if (text + 1 < end && text[0] == '+' && text[1] != '-') ++text;
    double v = 0;
    const auto [stop, ec] = std::from_chars(text, end, v);
    if (ec != std::errc() || stop == text || !std::isfinite(v)) return fallback;
    return v;
}

int attr_int(const xml_element& e, const char* name, int fallback, int low, int high) {
    const std::string* text = attr_text(e, name);
    if (!text || text->empty()) return fallback;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text->c_str(), &end, 10);
    if (errno != 0 || end == text->c_str() || v < low || v > high) return fallback;
    return static_cast<int>(v);
}

bool attr_flag(const xml_element& e, const char* name) {
    const std::string* text = attr_text(e, name);
    return text && (*text == "TRUE" || *text == "true");
}

namespace {

// The attributes that say where something lies or how it turns.
constexpr const char* placing_attributes[] = {"x",    "y",       "startX",  "startY",  "endX",
                                              "endY", "centerX", "centerY", "rotation"};

}  // namespace

ipc_unplaceable ipc_find_unplaceable(const xml_element& e, double reach) {
    for (const char* name : placing_attributes) {
        const char* text = e.Attribute(name);
        if (!text) continue;
        const double v = attr_double(e, name, std::numeric_limits<double>::quiet_NaN());
        // A turn of any finite size is brought into range when it is placed;
        // only a length can lie out of reach.
        const bool turn = std::string_view(name) == "rotation";
        if (turn ? !std::isfinite(v) : !(std::fabs(v) <= reach)) return {&e, name, text};
    }
    for (const xml_element* c = e.FirstChildElement(); c; c = c->NextSiblingElement())
        if (const ipc_unplaceable found = ipc_find_unplaceable(*c, reach); found.element) return found;
    return {};
}

std::string ipc_path_below(const xml_element& root, const xml_element& element) {
    std::vector<const char*> names;
    for (const TiXmlNode* n = &element; n; n = n->Parent()) {
        names.push_back(n->Value());
        if (n == &root) break;
    }
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += *it;
    }
    return path;
}

}  // namespace dova::ipc
