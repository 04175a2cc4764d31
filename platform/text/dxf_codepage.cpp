#include "text/dxf_codepage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

namespace dova::platform {
namespace {

struct codepage_name {
    std::string_view dxf;
    std::string_view charset;
};

// Exact names as drawing headers spell them; compared without case.
constexpr std::array<codepage_name, 14> codepages{{
    {"ANSI_874", "CP874"},
    {"ANSI_932", "CP932"},
    {"ANSI_936", "CP936"},
    {"ANSI_949", "CP949"},
    {"ANSI_950", "CP950"},
    {"ANSI_1250", "CP1250"},
    {"ANSI_1251", "CP1251"},
    {"ANSI_1252", "CP1252"},
    {"ANSI_1253", "CP1253"},
    {"ANSI_1254", "CP1254"},
    {"ANSI_1255", "CP1255"},
    {"ANSI_1256", "CP1256"},
    {"ANSI_1257", "CP1257"},
    {"ANSI_1258", "CP1258"},
}};
constexpr std::string_view fallback_charset = "CP1252";
constexpr std::string_view replacement_utf8 = "\xEF\xBF\xBD";

bool same_without_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

iconv_t as_iconv(void* handle) { return static_cast<iconv_t>(handle); }
const iconv_t no_converter = reinterpret_cast<iconv_t>(-1);

}  // namespace

std::string_view dxf_codepage_charset(std::string_view codepage_name) {
    for (const auto& cp : codepages)
        if (same_without_case(cp.dxf, codepage_name)) return cp.charset;
    return fallback_charset;
}

dxf_codepage_decoder::dxf_codepage_decoder(std::string_view codepage_name)
    : charset_(dxf_codepage_charset(codepage_name)) {
    // charset_ views one of the constant names above, so it is terminated.
    const iconv_t cd = ::iconv_open("UTF-8", charset_.data());
    if (cd != no_converter) handle_ = cd;
}

dxf_codepage_decoder::~dxf_codepage_decoder() { close(); }

dxf_codepage_decoder::dxf_codepage_decoder(dxf_codepage_decoder&& other) noexcept
    : charset_(other.charset_), handle_(std::exchange(other.handle_, nullptr)) {}

dxf_codepage_decoder& dxf_codepage_decoder::operator=(dxf_codepage_decoder&& other) noexcept {
    if (this != &other) {
        close();
        charset_ = other.charset_;
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

void dxf_codepage_decoder::close() {
    if (handle_) ::iconv_close(as_iconv(handle_));
    handle_ = nullptr;
}

std::string dxf_codepage_decoder::to_utf8(std::string_view text) {
    if (is_ascii(text)) return std::string(text);
    std::string out;
    if (!handle_) {
        // Without a converter only ASCII is known; the rest is marked.
        for (const char c : text) {
            if (static_cast<unsigned char>(c) < 0x80) out += c;
            else out += replacement_utf8;
        }
        return out;
    }
    const iconv_t cd = as_iconv(handle_);
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // One input byte never becomes more than 4 bytes of UTF-8 (3 for the
    // replacement), so the first size is usually enough.
    out.resize(text.size() * 4 + 8);
    char* src = const_cast<char*>(text.data());
    std::size_t src_left = text.size();
    std::size_t used = 0;
    while (src_left > 0) {
        char* dst = out.data() + used;
        std::size_t dst_left = out.size() - used;
        const std::size_t rc = ::iconv(cd, &src, &src_left, &dst, &dst_left);
        used = out.size() - dst_left;
        if (rc != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ, or EINVAL for a lead byte cut off at the end: mark one
        // byte and go on with the next, so a damaged pair loses one byte only.
        ++src;
        --src_left;
        if (out.size() - used < replacement_utf8.size()) out.resize(out.size() * 2 + replacement_utf8.size());
        std::memcpy(out.data() + used, replacement_utf8.data(), replacement_utf8.size());
        used += replacement_utf8.size();
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
}

}  // namespace dova::platform
