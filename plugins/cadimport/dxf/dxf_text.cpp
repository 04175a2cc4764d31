/*
 * Brings string values to UTF-8 in two steps: conversion from the code page, skipped when the
 * version says the bytes are UTF-8 already, then replacement of the escapes. The version flag and
 * the code page are state that decode() reads, so a setter affects only strings decoded after it.
 * The escape pass keeps no state and can be called alone on UTF-8 text.
 */
#include "dxf_text.h"

#include <cstdint>

namespace dova::dxf {
namespace {

constexpr std::string_view first_utf8_version = "AC1021";
constexpr std::string_view default_codepage = "ANSI_1252";
constexpr std::string_view escape_lead = "\\U+";
constexpr std::size_t escape_size = 7;  // "\U+" and four hex digits

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The UTF-16 unit of the escape at pos, or -1 when there is none.
int32_t escape_at(std::string_view text, std::size_t pos) {
    // pos may equal text.size(), as when a high surrogate's escape closes the text, but must not
    // exceed it, or the unsigned subtraction would wrap.
    if (text.size() - pos < escape_size || text.compare(pos, escape_lead.size(), escape_lead) != 0) return -1;
    int32_t value = 0;
    for (std::size_t i = escape_lead.size(); i < escape_size; ++i) {
        const int d = hex_digit(text[pos + i]);
        if (d < 0) return -1;
        value = value * 16 + d;
    }
    return value;
}

// The first byte shows the length and each further byte carries six bits: U+00E9 becomes C3 A9,
// U+20AC becomes E2 82 AC. Surrogates are not checked here; the caller filters them out.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool is_high_surrogate(int32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(int32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string decode_unicode_escapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t found = text.find(escape_lead, pos);
        if (found == std::string_view::npos) break;
        out.append(text, pos, found - pos);
        const int32_t unit = escape_at(text, found);
        if (is_high_surrogate(unit)) {
            const int32_t low = escape_at(text, found + escape_size);
            if (is_low_surrogate(low)) {
                // Each half gives ten bits: D83D and DE00 make 0x10000 + 0xF400 + 0x200 = U+1F600.
                append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                pos = found + 2 * escape_size;
                continue;
            }
        }
        // Covers -1 (malformed or cut short) as well as zero. Only the lead is copied before the
        // search resumes, so an escape right after an unpaired surrogate is still found.
        if (unit <= 0 || is_high_surrogate(unit) || is_low_surrogate(unit)) {
            // Not an escape we can turn into a character: keep its bytes.
            out.append(text, found, escape_lead.size());
            pos = found + escape_lead.size();
            continue;
        }
        append_utf8(out, static_cast<char32_t>(unit));
        pos = found + escape_size;
    }
    out.append(text, pos);
    return out;
}

dxf_text_decoder::dxf_text_decoder() : codepage_(default_codepage) {}

// Plain text order works because the version names have equal length: "AC1015" sorts before
// "AC1021", "AC1032" after it.
void dxf_text_decoder::set_version(std::string_view acadver) { utf8_ = acadver >= first_utf8_version; }

void dxf_text_decoder::set_codepage(std::string_view dwgcodepage) {
    codepage_ = platform::dxf_codepage_decoder(dwgcodepage);
}

std::string dxf_text_decoder::decode(std::string_view raw) {
    // Conversion comes before the search because in UTF-8 a backslash byte is never part of a
    // longer character, while some double-byte code pages use it as a second byte.
    std::string text = utf8_ ? std::string(raw) : codepage_.to_utf8(raw);
    if (text.find(escape_lead) == std::string::npos) return text;
    return decode_unicode_escapes(text);
}

}  // namespace dova::dxf
