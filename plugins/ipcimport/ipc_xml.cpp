#include "ipc_xml.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace dova::ipc {

double attr_double(const xml_element& e, const char* name, double fallback) {
    double v = 0;
    if (e.QueryDoubleAttribute(name, &v) != TIXML_SUCCESS || !std::isfinite(v)) return fallback;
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

}  // namespace dova::ipc
