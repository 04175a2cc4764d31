#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

// Numbers for the tools' UTF-16 texts, as printf's "%.Nf" and "%d" print
// them but independent of the C locale, which a Qt program may have changed.
namespace dova::tools {

inline std::u16string ascii_text(std::string_view text) { return std::u16string(text.begin(), text.end()); }

inline std::u16string fixed_text(double value, int decimals) {
    char buf[400];  // room for any double in fixed notation
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc{}) return u"?";
    return ascii_text(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

inline std::u16string int_text(int64_t value) { return ascii_text(std::to_string(value)); }

// Decimals of positions and distances in a display unit of `factor` units
// per inch: 2 for mil, 3 for mm, 4 for inch.
inline int position_decimals(double factor) { return factor > 100 ? 2 : factor > 10 ? 3 : 4; }

}  // namespace dova::tools
