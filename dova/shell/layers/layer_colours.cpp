#include "shell/layers/layer_colours.h"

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
constexpr std::size_t groups_with_six = 16;

std::optional<std::string> matching_group(CIni& settings, std::string_view layer_name) {
    for (std::size_t g = 0; g < group_names.size(); ++g) {
        const std::string base(group_names[g]);
        const int patterns = g < groups_with_six ? 6 : 1;
        for (int j = 1; j <= patterns; ++j) {
            const std::string pattern =
                settings.GetString("PCB_COMP_ext_" + base, base + "_" + std::to_string(j), base);
            if (MatchLayerName(layer_name, pattern)) return base;
        }
    }
    return std::nullopt;
}

}  // namespace

int32_t LayerColourByName(CIni& settings, std::string_view layer_name, int32_t default_colour) {
    const auto group = matching_group(settings, layer_name);
    if (!group) return default_colour;
    return settings.GetInt("LS_COLOR_TYPE", "LAY_" + *group, default_colour);
}

void StoreLayerColourByName(CIni& settings, std::string_view layer_name, int32_t colour) {
    if (const auto group = matching_group(settings, layer_name))
        settings.WriteInt("LS_COLOR_TYPE", "LAY_" + *group, colour);
}
