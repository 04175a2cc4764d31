#include "services/section_strings.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "services/gbk_text.h"

section_write_fn SectionWriteCallback = nullptr;
section_read_fn SectionReadCallback = nullptr;

namespace {

// Far above any name or path the program stores, far below what a damaged
// count could make us allocate.
constexpr int32_t max_section_string_bytes = 16 * 1024 * 1024;
// A record's bytes arrive in pieces of this size, so a damaged count costs
// no more memory than the bytes the stream really holds.
constexpr std::size_t record_piece_bytes = 64 * 1024;

// Reads one record; record stays empty for a count of 0 or less.
bool read_record(std::optional<std::string>& record, void* stream) {
    if (!SectionReadCallback) return false;
    unsigned char count[4];
    if (SectionReadCallback(count, 4, 1, stream) != 1) return false;
    const auto n = static_cast<int32_t>(static_cast<uint32_t>(count[0]) |
                                        static_cast<uint32_t>(count[1]) << 8 |
                                        static_cast<uint32_t>(count[2]) << 16 |
                                        static_cast<uint32_t>(count[3]) << 24);
    if (n <= 0) return true;
    if (n > max_section_string_bytes) return false;
    std::string bytes;
    for (auto left = static_cast<std::size_t>(n); left > 0;) {
        const std::size_t piece = std::min(left, record_piece_bytes);
        const std::size_t at = bytes.size();
        bytes.resize(at + piece);
        if (SectionReadCallback(bytes.data() + at, 1, piece, stream) != piece) return false;
        left -= piece;
    }
    // The text ends at its first zero byte, as it did when it was a C string.
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    record = std::move(bytes);
    return true;
}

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

bool ReadGbkBytes(std::string& bytes, void* stream) {
    std::optional<std::string> record;
    if (!read_record(record, stream)) return false;
    if (record) bytes = std::move(*record);
    return true;
}

bool ReadGbkString(std::u16string& text, void* stream) {
    std::optional<std::string> record;
    if (!read_record(record, stream)) return false;
    if (record) text = GbkToWide(*record);
    return true;
}
