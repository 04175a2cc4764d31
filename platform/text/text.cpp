#include "text/text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <type_traits>

namespace dova::platform {
namespace {

class converter {
public:
    converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
    ~converter() {
        if (ok()) ::iconv_close(cd_);
    }
    converter(const converter&) = delete;
    converter& operator=(const converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of in; an undecodable input unit is skipped (in_step
    // bytes) and replaced by the bytes of bad.
    std::string run(std::string_view in, std::size_t in_step, std::string_view bad) {
        return run_units(in, [in_step](std::string_view) { return in_step; }, bad);
    }

    // The same with input units of varying length: unit_length(rest) gives
    // the length of the unit that starts the rest of the input.
    template <class UnitLength>
    std::string run_units(std::string_view in, UnitLength unit_length, std::string_view bad) {
        std::string out;
        if (!ok()) return out;
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.resize(in.size() * 4 + 16);
        char* src = const_cast<char*>(in.data());
        std::size_t src_left = in.size();
        std::size_t used = 0;
        while (src_left > 0) {
            char* dst = out.data() + used;
            std::size_t dst_left = out.size() - used;
            const std::size_t rc = ::iconv(cd_, &src, &src_left, &dst, &dst_left);
            used = out.size() - dst_left;
            if (rc != static_cast<std::size_t>(-1)) break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL (a truncated sequence at the end): replace and go on.
            const std::size_t skip = std::min(src_left, unit_length(std::string_view(src, src_left)));
            src += skip;
            src_left -= skip;
            if (out.size() - used < bad.size()) out.resize(out.size() * 2 + bad.size());
            std::memcpy(out.data() + used, bad.data(), bad.size());
            used += bad.size();
            ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(used);
        return out;
    }

private:
    iconv_t cd_;
};

// A UTF-8 character with no code page 936 form is one character, however
// many bytes it takes: its lead byte and the continuation bytes that follow
// (at most three) go together. A stray continuation byte or a byte that
// cannot lead is a unit of its own.
std::size_t utf8_unit_length(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    std::size_t want = 1;
    if (lead >= 0xC2 && lead <= 0xDF) want = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) want = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) want = 4;
    std::size_t n = 1;
    while (n < want && n < rest.size() && (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80) ++n;
    return n;
}

constexpr char replacement_utf16le[] = {'\xFD', '\xFF'};
constexpr char replacement_utf8[] = {'\xEF', '\xBF', '\xBD'};

std::string_view bytes_of(std::u16string_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)};
}

std::u16string utf16_from_bytes(const std::string& bytes) {
    std::u16string out(bytes.size() / 2, u'\0');
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(char16_t));
    return out;
}

// Each thread keeps its converters: opening one loads the C library's
// code page modules, and a start converts many short texts. A
// conversion starts from the initial state whatever the last one left.
converter& gbk_to_utf16_converter() {
    thread_local converter c("UTF-16LE", "CP936");
    return c;
}

converter& utf16_to_gbk_converter() {
    thread_local converter c("CP936", "UTF-16LE");
    return c;
}

// Code page 936 keeps ASCII as it is, one byte a character, as UTF-8 and
// UTF-16 do: most texts a start converts (menu and button labels, paths,
// layer names) are ASCII and need no converter.
template <class Char>
bool is_ascii(std::basic_string_view<Char> text) {
    return std::all_of(text.begin(), text.end(),
                       [](Char c) { return static_cast<std::make_unsigned_t<Char>>(c) < 0x80; });
}

}  // namespace

std::u16string gbk_to_utf16(std::string_view gbk) {
    if (is_ascii(gbk)) return std::u16string(gbk.begin(), gbk.end());
    return utf16_from_bytes(gbk_to_utf16_converter().run(gbk, 1, {replacement_utf16le, 2}));
}

std::string utf16_to_gbk(std::u16string_view text) {
    if (is_ascii(text)) return std::string(text.begin(), text.end());
    return utf16_to_gbk_converter().run(bytes_of(text), 2, "?");
}

namespace {

// Converts the whole input exactly: nothing when iconv stops or replaces.
std::optional<std::string> convert_exact(const char* from, std::string_view in) {
    const iconv_t cd = ::iconv_open("CP936", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    const std::unique_ptr<void, int (*)(iconv_t)> close(cd, ::iconv_close);
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    // Every UTF-16 unit or UTF-8 byte with a code page 936 form takes at
    // most two bytes.
    std::string out(in.size() * 2 + 1, '\0');
    char* dst = out.data();
    std::size_t dst_left = out.size();
    // A non-zero count means some character was replaced by a look-alike.
    if (::iconv(cd, &src, &src_left, &dst, &dst_left) != 0) return std::nullopt;
    out.resize(out.size() - dst_left);
    return out;
}

}  // namespace

std::optional<std::string> utf16_to_gbk_exact(std::u16string_view text) {
    return convert_exact("UTF-16LE", bytes_of(text));
}

std::optional<std::string> utf8_to_gbk_exact(std::string_view utf8) { return convert_exact("UTF-8", utf8); }

std::string gbk_to_utf8(std::string_view gbk) {
    if (is_ascii(gbk)) return std::string(gbk);
    converter c("UTF-8", "CP936");
    return c.run(gbk, 1, {replacement_utf8, 3});
}

std::string utf8_to_gbk(std::string_view utf8) {
    if (is_ascii(utf8)) return std::string(utf8);
    converter c("CP936", "UTF-8");
    return c.run_units(utf8, utf8_unit_length, "?");
}

}  // namespace dova::platform
