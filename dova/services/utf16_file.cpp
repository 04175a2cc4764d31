/*
 * Converts between UTF-16 code units and little-endian byte pairs by shifts, so the result does
 * not depend on the machine's byte order.
 */
#include "services/utf16_file.h"

namespace dova::services {

std::u16string decode_utf16le(std::string_view bytes) {
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') bytes.remove_prefix(2);
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lo = static_cast<unsigned char>(bytes[2 * i]);
        const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
        // The low byte comes first: 2D 4E becomes 0x4E2D. Unsigned bytes keep a value above 7F
        // from spreading its sign into the other half.
        text[i] = static_cast<char16_t>(lo | hi << 8);
    }
    return text;
}

std::string encode_utf16le_with_bom(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(2 + 2 * text.size());
    bytes += "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

}  // namespace dova::services
