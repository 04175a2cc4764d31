/*
 * Joins three byte strings into one length-prefixed package and cuts such a package up again, all
 * in memory. Unpacking eats the view from the front, tests each length before using it, and stops
 * at the first problem with an error text and no parts. The checks on the parts' contents run
 * after all three are cut out.
 */
#include "services/settings_package.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace {

constexpr std::size_t length_field_bytes = 4;
constexpr std::size_t shortcut_record_bytes = 16;  // four int32 per binding
constexpr std::array<const char*, 3> part_names{"shortcut", "layer-type", "settings"};

// Lowest byte first, whatever the machine's own byte order: 300 (0x12C) becomes 2C 01 00 00.
void put_length(std::string& out, std::uint32_t n) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}

// The caller must have made sure that four bytes are there. A length with its top bit set comes
// out negative, which UnpackSettings refuses.
std::int32_t get_length(std::string_view bytes) {
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(n);
}

settings_package_read refused(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

std::optional<std::string> PackSettings(const SettingsPackage& package) {
    std::string out;
    for (const std::string* part : {&package.shortcuts, &package.layer_types, &package.settings}) {
        if (part->size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
        put_length(out, static_cast<std::uint32_t>(part->size()));
        out += *part;
    }
    return out;
}

settings_package_read UnpackSettings(std::string_view bytes) {
    SettingsPackage package;
    const std::array<std::string*, 3> parts{&package.shortcuts, &package.layer_types, &package.settings};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string name = part_names[i];
        if (bytes.size() < length_field_bytes) return refused("the package ends before the " + name + " part");
        const std::int32_t length = get_length(bytes);
        bytes.remove_prefix(length_field_bytes);
        if (length < 0) return refused("the " + name + " part has a negative length");
        const auto wanted = static_cast<std::size_t>(length);
        const bool last = i + 1 == parts.size();
        if (!last && bytes.size() < wanted) return refused("the package ends inside the " + name + " part");
        if (last && bytes.size() > wanted) return refused("bytes follow the " + name + " part");
        // Shorter than wanted only for the last part: a length of 100 with 80 bytes left takes
        // those 80.
        const std::size_t taken = std::min(wanted, bytes.size());
        parts[i]->assign(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
    }
    // An empty part passes, as zero records.
    if (package.shortcuts.size() % shortcut_record_bytes != 0)
        return refused("the shortcut part is not whole records");
    if (package.layer_types.find('\0') != std::string::npos) return refused("the layer-type part holds a NUL byte");
    if (package.settings.find('\0') != std::string::npos) return refused("the settings part holds a NUL byte");
    return {std::move(package), {}};
}
