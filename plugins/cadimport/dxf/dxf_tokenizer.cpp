/*
 * Walks a DXF buffer one group at a time. The constructor inspects the first bytes to choose text
 * or binary and, for binary, the width of the codes; next() then dispatches on that choice. Both
 * readers share the cursor pos_, take the code first and let its value type decide how the value
 * is read. The first failure is stored and stops all further reading, so a cursor left in
 * mid-group does no harm. A group's contents count only when next() returns step::group.
 */
#include "dxf_tokenizer.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace dova::dxf {
namespace {

// The length is given explicitly because the sentinel itself ends in a zero byte, which a view
// built from the bare literal would drop.
constexpr std::string_view binary_sentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};
constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";
constexpr int code_escape = 255;  // one-byte codes: two code bytes follow

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool parse_real(std::string_view s, double& out) {
    s = trimmed(s);
    // std::from_chars accepts neither blanks nor a leading plus, so both are removed first. It
    // does accept "inf" and "nan", hence the final isfinite test; the end check refuses trailing
    // characters such as "1.5x".
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

bool parse_integer(std::string_view s, int64_t& out) {
    s = trimmed(s);
    std::string_view digits = s;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return false;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    if (ec == std::errc() && end == digits.data() + digits.size()) return true;
    // Some writers put "1.0" where an integer belongs; only whole numbers pass.
    double real = 0.0;
    // Below 9.0e15 a double still holds every whole number exactly, so the cast loses nothing.
    // "1.0" gives 1, "1.5" fails, and digits too long for int64_t come here too and fail on the
    // limit.
    if (!parse_real(s, real) || real != std::trunc(real) || std::fabs(real) > 9.0e15) return false;
    out = static_cast<int64_t>(real);
    return true;
}

// Integers of text files must fit what a binary file could hold; 16- and
// 32-bit values are also taken unsigned, as some writers put them.
bool integer_fits(dxf_value_type type, int64_t v) {
    // The value keeps its written sign: 65535 passes as int16 and stays 65535, while 65536 fails.
    // An int64 needs no test beyond the parse.
    switch (type) {
    case dxf_value_type::int16: return v >= -32768 && v <= 65535;
    case dxf_value_type::int32: return v >= std::numeric_limits<int32_t>::min() && v <= 0xFFFFFFFFLL;
    case dxf_value_type::boolean: return v >= -128 && v <= 255;
    default: return true;
    }
}

template <class T>
T little_endian(std::string_view bytes) {
    // memcpy because values start at arbitrary offsets, where a cast pointer could be misaligned.
    // The caller must have taken at least sizeof(T) bytes.
    T v;
    static_assert(std::endian::native == std::endian::little, "binary drawings are read on little-endian hosts");
    std::memcpy(&v, bytes.data(), sizeof v);
    return v;
}

}  // namespace

dxf_tokenizer::dxf_tokenizer(std::string_view bytes) : bytes_(bytes) {
    if (bytes_.substr(0, binary_sentinel.size()) == binary_sentinel) {
        format_ = dxf_format::binary;
        pos_ = binary_sentinel.size();
        // The first group is code 0 ("SECTION") or 999: two zero bytes (or
        // 999 little-endian) mean two-byte codes, anything else one-byte.
        if (bytes_.size() >= pos_ + 2) {
            const auto b0 = static_cast<unsigned char>(bytes_[pos_]);
            const auto b1 = static_cast<unsigned char>(bytes_[pos_ + 1]);
            // With one-byte codes, code 0 is followed by the "S" of "SECTION", so the bytes 00 53
            // read as 0x5300 and select one-byte. 00 00 and E7 03 (999) select two-byte.
            const int two_byte_code = b0 | (b1 << 8);
            one_byte_codes_ = !(two_byte_code == 0 || two_byte_code == 999);
        }
    } else if (bytes_.substr(0, utf8_bom.size()) == utf8_bom) {
        pos_ = utf8_bom.size();
    }
}

dxf_tokenizer::step dxf_tokenizer::fail(dxf_error kind, uint64_t offset, std::string text) {
    // Only the first error is recorded, so the reported offset stays at the group that broke the
    // reading.
    if (error_ == dxf_error::none) {
        error_ = kind;
        error_offset_ = offset;
        error_text_ = std::move(text);
    }
    return step::failed;
}

dxf_tokenizer::step dxf_tokenizer::next(dxf_group& g) {
    if (error_ != dxf_error::none) return step::failed;
    return format_ == dxf_format::text ? next_text(g) : next_binary(g);
}

bool dxf_tokenizer::take_line(std::string_view& line) {
    if (pos_ >= bytes_.size()) return false;
    const char* start = bytes_.data() + pos_;
    const std::size_t left = bytes_.size() - pos_;
    const void* nl = std::memchr(start, '\n', left);
    // A last line without a line feed is still a line, reaching to the end of the buffer.
    const std::size_t length = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : left;
    line = std::string_view(start, length);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ += nl ? length + 1 : length;
    return true;
}

bool dxf_tokenizer::take_bytes(std::size_t count, std::string_view& out) {
    // pos_ never passes the end, so the subtraction cannot wrap, whereas pos_ + count could
    // overflow. On failure the cursor stays put.
    if (bytes_.size() - pos_ < count) return false;
    out = bytes_.substr(pos_, count);
    pos_ += count;
    return true;
}

dxf_tokenizer::step dxf_tokenizer::next_text(dxf_group& g) {
    // Blank lines where a group would start at the very end are not a group.
    const std::size_t start = pos_;
    g.offset = start;
    std::string_view code_line;
    if (!take_line(code_line)) return step::end;
    const std::string_view code_text = trimmed(code_line);
    // A blank code line ends the input only if nothing but blanks follows; with content after it,
    // it fails below as a bad code.
    if (code_text.empty() && bytes_.substr(start).find_first_not_of(" \t\r\n") == std::string_view::npos)
        return step::end;
    int code = 0;
    const auto [end, ec] = std::from_chars(code_text.data(), code_text.data() + code_text.size(), code);
    // The whole trimmed line must be a number. The message quotes at most 40 characters, as the
    // line may be arbitrarily long.
    if (ec != std::errc() || end != code_text.data() + code_text.size() || code_text.empty())
        return fail(dxf_error::invalid, start, "not a group code: \"" + std::string(code_text.substr(0, 40)) + "\"");
    const auto type = group_value_type(code);
    if (!type) return fail(dxf_error::invalid, start, "group code " + std::to_string(code) + " is outside every range");
    std::string_view value;
    if (!take_line(value)) return fail(dxf_error::truncated, start, "group " + std::to_string(code) + " has no value");
    g.code = code;
    // Text files hold binary chunks as written characters, which are passed on undecoded; the type
    // says text so that nobody takes them for raw bytes.
    g.type = *type == dxf_value_type::binary ? dxf_value_type::text : *type;
    // The line is kept untrimmed, since blanks can belong to a string. It is set for numbers too,
    // unlike in next_binary, where their text is empty.
    g.text = value;
    g.real = 0.0;
    g.integer = 0;
    switch (g.type) {
    case dxf_value_type::text: break;
    case dxf_value_type::real:
        if (!parse_real(value, g.real))
            return fail(dxf_error::invalid, start, "group " + std::to_string(code) + ": not a number");
        break;
    default:
        if (!parse_integer(value, g.integer) || !integer_fits(g.type, g.integer))
            return fail(dxf_error::invalid, start, "group " + std::to_string(code) + ": not an integer of its size");
        break;
    }
    return step::group;
}

dxf_tokenizer::step dxf_tokenizer::next_binary(dxf_group& g) {
    const std::size_t start = pos_;
    g.offset = start;
    if (pos_ >= bytes_.size()) return step::end;
    std::string_view raw;
    int code = 0;
    if (one_byte_codes_) {
        // Cannot fail: the end of input was ruled out above.
        take_bytes(1, raw);
        code = static_cast<unsigned char>(raw[0]);
        if (code == code_escape) {
            if (!take_bytes(2, raw)) return fail(dxf_error::truncated, start, "group code cut short");
            // For example, FF E8 03 is code 1000.
            code = little_endian<uint16_t>(raw);
        }
    } else {
        if (!take_bytes(2, raw)) return fail(dxf_error::truncated, start, "group code cut short");
        code = little_endian<uint16_t>(raw);
    }
    const auto type = group_value_type(code);
    // Without a type the value's length is unknown, so the group cannot be skipped and reading has
    // to stop.
    if (!type) return fail(dxf_error::invalid, start, "group code " + std::to_string(code) + " is outside every range");
    g.code = code;
    g.type = *type;
    g.text = {};
    g.real = 0.0;
    g.integer = 0;
    const auto cut_short = [&] {
        return fail(dxf_error::truncated, start, "value of group " + std::to_string(code) + " cut short");
    };
    switch (*type) {
    case dxf_value_type::text: {
        const char* begin = bytes_.data() + pos_;
        const void* zero = std::memchr(begin, '\0', bytes_.size() - pos_);
        if (!zero)
            return fail(dxf_error::truncated, start, "string of group " + std::to_string(code) + " has no terminator");
        const auto length = static_cast<std::size_t>(static_cast<const char*>(zero) - begin);
        g.text = std::string_view(begin, length);
        // The terminator is stepped over but left out of the view; an empty string takes one byte.
        pos_ += length + 1;
        break;
    }
    case dxf_value_type::binary: {
        if (!take_bytes(1, raw)) return cut_short();
        // The length is a single unsigned byte, so a chunk holds 0 to 255 bytes, zeros included.
        const auto length = static_cast<unsigned char>(raw[0]);
        if (!take_bytes(length, g.text)) return cut_short();
        break;
    }
    case dxf_value_type::real:
        if (!take_bytes(8, raw)) return cut_short();
        g.real = little_endian<double>(raw);
        if (!std::isfinite(g.real)) return fail(dxf_error::invalid, start, "group " + std::to_string(code) + ": not a number");
        break;
    case dxf_value_type::int16:
        if (!take_bytes(2, raw)) return cut_short();
        g.integer = little_endian<int16_t>(raw);
        break;
    case dxf_value_type::int32:
        if (!take_bytes(4, raw)) return cut_short();
        g.integer = little_endian<int32_t>(raw);
        break;
    case dxf_value_type::int64:
        if (!take_bytes(8, raw)) return cut_short();
        g.integer = little_endian<int64_t>(raw);
        break;
    case dxf_value_type::boolean:
        if (!take_bytes(1, raw)) return cut_short();
        // Read unsigned, so FF gives 255, not -1.
        g.integer = static_cast<unsigned char>(raw[0]);
        break;
    }
    return step::group;
}

}  // namespace dova::dxf
