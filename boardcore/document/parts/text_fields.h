#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace dova::boardcore {

// Copies text (code page 936, up to its first NUL) into a fixed field of
// size bytes, zero-filled: at most size - 1 bytes, cut between characters
// so that a lead byte never loses its trail byte, then a NUL.
inline void copy_text_field(char* field, size_t size, std::string_view text) {
    std::memset(field, 0, size);
    if (size == 0) return;
    size_t n = 0;
    while (n < text.size() && text[n] != '\0') {
        const auto c = static_cast<unsigned char>(text[n]);
        const size_t width = c >= 0x81 && c <= 0xFE ? 2 : 1;
        if (n + width > size - 1 || n + width > text.size()) break;
        n += width;
    }
    std::memcpy(field, text.data(), n);
}

// The text of a host's fixed field of size bytes: up to its first NUL, at
// most size - 1 bytes even when the host left no NUL.
inline std::string_view read_text_field(const char* field, size_t size) {
    return {field, strnlen(field, size == 0 ? 0 : size - 1)};
}

}  // namespace dova::boardcore
