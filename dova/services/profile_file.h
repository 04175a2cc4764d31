#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// One-key reads of code page 936 INI files that other programs also write
// (shape lists and the like), by the private-profile rules: section and key
// names match without regard to ASCII case, blanks around names and values
// do not count, and one pair of matching quotes around a value is dropped.
// A key that is missing is added to the file with the default, keeping every
// other byte of it; a file whose value is already there is never rewritten.

// The value of key in section, or the default when the file or key is missing.
std::string IniReadStringA(const std::filesystem::path& file, std::string_view section,
                           std::string_view key, std::string_view default_value);

// The leading integer of the value (as IniReadStringA with the default
// written "%d"), 0 when it does not start with one.
int IniReadIntA(const std::filesystem::path& file, std::string_view section, std::string_view key,
                int default_value);

namespace dova::services {

// The value that the rules above find in a file's text.
std::optional<std::string> profile_value(std::string_view text, std::string_view section,
                                         std::string_view key);

// The text with "key=value" added as the last line of the section's block,
// or with the section appended when the text has none; line ends follow the
// text's own (CR LF when it has none).
std::string profile_with_key(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value);

// The text with the key's first line in the section rewritten as
// "key=value" (its line end kept), or the key added as profile_with_key
// does when the section has none: a private-profile write.
std::string profile_with_value(std::string_view text, std::string_view section, std::string_view key,
                               std::string_view value);

}  // namespace dova::services
