#include "shell/layers/layer_name_cut.h"

namespace {

// Code page 936: a byte from 0x81 to 0xFE leads a two-byte character.
bool lead_byte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

}  // namespace

std::string CutLayerName(std::string_view name, std::size_t max_bytes) {
    std::size_t end = 0;
    while (end < name.size()) {
        const std::size_t width = lead_byte(static_cast<unsigned char>(name[end])) && end + 1 < name.size() ? 2 : 1;
        if (end + width > max_bytes) break;
        end += width;
    }
    return std::string(name.substr(0, end));
}
