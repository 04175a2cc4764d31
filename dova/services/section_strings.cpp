#include "services/section_strings.h"

#include <cstdint>
#include <vector>

#include "services/gbk_text.h"

section_write_fn SectionWriteCallback = nullptr;
section_read_fn SectionReadCallback = nullptr;

namespace {

// Far above any name or path the program stores, far below what a damaged
// count could make us allocate.
constexpr int32_t max_section_string_bytes = 16 * 1024 * 1024;

}  // namespace

bool WriteGbkString(std::u16string_view text, void* stream) {
    if (!SectionWriteCallback) return false;
    const std::string bytes = WideToGbk(text);
    if (bytes.size() > static_cast<std::size_t>(max_section_string_bytes)) return false;
    const auto n = static_cast<uint32_t>(bytes.size());
    const unsigned char count[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                    static_cast<unsigned char>(n >> 16),
                                    static_cast<unsigned char>(n >> 24)};
    bool ok = SectionWriteCallback(count, 4, 1, stream) == 1;
    if (n > 0) ok = SectionWriteCallback(bytes.data(), 1, n, stream) == n && ok;
    return ok;
}

bool ReadGbkString(std::u16string& text, void* stream) {
    if (!SectionReadCallback) return false;
    unsigned char count[4];
    if (SectionReadCallback(count, 4, 1, stream) != 1) return false;
    const auto n = static_cast<int32_t>(static_cast<uint32_t>(count[0]) |
                                        static_cast<uint32_t>(count[1]) << 8 |
                                        static_cast<uint32_t>(count[2]) << 16 |
                                        static_cast<uint32_t>(count[3]) << 24);
    if (n <= 0) return true;
    if (n > max_section_string_bytes) return false;
    std::vector<char> bytes(static_cast<std::size_t>(n));
    if (SectionReadCallback(bytes.data(), 1, bytes.size(), stream) != bytes.size()) return false;
    // The text ends at its first zero byte, as it did when it was a C string.
    std::string_view gbk(bytes.data(), bytes.size());
    gbk = gbk.substr(0, gbk.find('\0'));
    text = GbkToWide(gbk);
    return true;
}
