/*
 * Finds a layer's colour through name groups: the name is matched against each group's patterns
 * from the settings, and the group found names the key its colour is kept under. Reading and
 * storing use the same search, so a stored colour comes back for every name that falls in that
 * group. A separate function picks a colour that no other layer uses.
 */
#include "shell/layers/layer_colours.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "shell/layers/layer_names.h"

namespace {

// The first 16 groups have six patterns each, the others one.
constexpr std::array<std::string_view, 35> group_names{
    "nowpads",  "nowreadys", "gtl",      "gbl",       "gts",        "gbs",      "gtp",         "gbp",
    "gto",      "gbo",       "gko",      "drl",       "PWR",        "GND",      "SMT",         "SMB",
    "ReadyPads", "PADS",     "pads_find", "ObjBounds", "safecheck", "safecut", "saferesult", "tmpLayer",
    "top_pads", "bot_pads",  "Top_x/y",  "Bottom_x/y", "x/y",       "get_X/Y",  "LMD_DRAW",   "LMD_PAD",
    "find_p",   "find_s",    "measure"};
// Counts from the front of group_names, so the order of the table matters: a name inserted among
// the first 16 pushes "gbo" to index 16 or beyond and leaves it one pattern.
constexpr std::size_t groups_with_six = 16;

// Colours that stay apart on the dark board background (0x00BBGGRR): the
// full hues first, then their light and dark forms.
constexpr std::array<uint32_t, 24> distinct_palette{
    0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x0080FF, 0xFF0080,
    0x00FF80, 0xFF8000, 0x8000FF, 0x80FF00, 0x8080FF, 0x80FF80, 0xFF8080, 0x80FFFF,
    0xFF80FF, 0xFFFF80, 0x0000A0, 0x00A000, 0xA00000, 0x00A0A0, 0xA000A0, 0xA0A0A0};

// The first match wins, by table order and then by pattern number, so a name that fits two groups
// belongs to the earlier one. No match gives nullopt.
std::optional<std::string> matching_group(CIni& settings, std::string_view layer_name) {
    for (std::size_t g = 0; g < group_names.size(); ++g) {
        const std::string base(group_names[g]);
        const int patterns = g < groups_with_six ? 6 : 1;
        for (int j = 1; j <= patterns; ++j) {
            // For "gtl" and j = 2 this reads key "gtl_2" in section "PCB_COMP_ext_gtl". The
            // group's own name is the default, so a group without settings is still matched by
            // "gtl".
            const std::string pattern =
                settings.GetString("PCB_COMP_ext_" + base, base + "_" + std::to_string(j), base);
            if (MatchLayerName(layer_name, pattern)) return base;
        }
    }
    return std::nullopt;
}

}  // namespace

// The default is returned in two cases: no group fits the name, or the group has no stored colour.
int32_t LayerColourByName(CIni& settings, std::string_view layer_name, int32_t default_colour) {
    const auto group = matching_group(settings, layer_name);
    if (!group) return default_colour;
    return settings.GetInt("LS_COLOR_TYPE", "LAY_" + *group, default_colour);
}

void StoreLayerColourByName(CIni& settings, std::string_view layer_name, int32_t colour) {
    // A name outside all groups has no key to be stored under, so nothing is written. Otherwise
    // the colour applies to the whole group, not to this one layer.
    if (const auto group = matching_group(settings, layer_name))
        settings.WriteInt("LS_COLOR_TYPE", "LAY_" + *group, colour);
}

uint32_t DistinctLayerColour(uint32_t wanted, std::span<const uint32_t> in_use) {
    // Colours are compared as whole values, so two nearly equal shades count as different.
    const auto used = [&](uint32_t c) { return std::find(in_use.begin(), in_use.end(), c) != in_use.end(); };
    if (!used(wanted)) return wanted;
    // Takes the first free palette entry. With 0x0000FF and 0x00FF00 in use and 0x00FF00 wanted,
    // the first two are passed over and 0xFF0000 is returned.
    const auto free = std::find_if(distinct_palette.begin(), distinct_palette.end(), [&](uint32_t c) { return !used(c); });
    // With all 24 in use the wanted colour is returned although it is taken, so the result is not
    // certain to be unique.
    return free == distinct_palette.end() ? wanted : *free;
}
