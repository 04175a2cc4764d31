#pragma once

#include <optional>
#include <string>
#include <string_view>

// Narrow text inside the program (layer names, settings, file-format texts)
// is code page 936. It is converted explicitly where it meets UTF-16 window
// text or UTF-8 file-system and toolkit text. Bytes that do not decode
// become U+FFFD (to wide) or '?' (to code page 936); nothing throws.
namespace dova::platform {

std::u16string gbk_to_utf16(std::string_view gbk);
std::string utf16_to_gbk(std::u16string_view text);
// The exact code page 936 form, or nothing when any character has none (an
// emoji, a lone surrogate): for names that must reach the file unchanged.
std::optional<std::string> utf16_to_gbk_exact(std::u16string_view text);

std::string gbk_to_utf8(std::string_view gbk);
std::string utf8_to_gbk(std::string_view utf8);
// The exact code page 936 form of UTF-8 text, or nothing when a character
// has none or the bytes are not UTF-8.
std::optional<std::string> utf8_to_gbk_exact(std::string_view utf8);

}  // namespace dova::platform
