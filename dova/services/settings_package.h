#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The user's settings travel as one package: three parts in this order, each
// a little-endian int32 length followed by that many bytes.
struct SettingsPackage {
    std::string shortcuts;    // "userfiles/usershortkey.so", 16-byte records
    std::string layer_types;  // "userfiles/lay_type.ini"
    std::string settings;     // "userfiles/env_dova.ini" without its window positions
};

// The most bytes a package may have: what the settings server hands out.
constexpr std::size_t settings_package_capacity = 122878;


// The package's bytes, each length the true size of its part; nothing when
// a part is too large for its length field.
std::optional<std::string> PackSettings(const SettingsPackage& package);

// A received package's parts, or why it is refused. The last part may hold
// fewer bytes than its length says (older uploads gave the settings file's
// length before its window positions were left out); every other part must
// be whole, the shortcut part whole records, the two settings texts free of
// NUL bytes, and nothing may follow the last part.
struct settings_package_read {
    std::optional<SettingsPackage> package;
    std::string error;
};
settings_package_read UnpackSettings(std::string_view bytes);
