/*
 * Loads and saves the display flags and colours of component parts and passes them to boardcore.
 * Loading first updates the set from the settings, if linked, and then sends flags and colours
 * followed by the text height; without a send function it stops after the settings.
 */
#include "services/part_display_settings.h"

#include <cstring>

namespace {

part_display_links& program_links() {
    // Made on first use, so it exists whenever another function asks for it.
    static part_display_links links;
    return links;
}

}  // namespace

void LoadPartDisplaySettings(part_display_settings& set, const part_display_links& links) {
    if (links.settings) {
        CIni& ini = *links.settings;
        ini_batch batch(ini);
        for (std::size_t i = 0; i < part_display_keys.size(); ++i) {
            set.show_flags[i] = ini.GetInt(part_show_section, part_display_keys[i], set.show_flags[i]);
            set.colours[i] = ini.GetInt(part_colour_section, part_display_keys[i], set.colours[i]);
        }
        set.show_flags[part_show_angle_flag] = ini.GetInt(part_show_section, part_show_angle_key, 1);
    }
    if (!links.send) return;
    // send takes non-const pointers, so it gets copies and the const set stays untouched.
    std::array<int32_t, 6> flags = set.show_flags;
    // boardcore takes the five colours as the first int32 of its double
    // record.
    std::array<double, 3> colours{};
    static_assert(sizeof colours >= sizeof set.colours);
    // Five int32 values fill 20 of the 24 bytes of three doubles; the last four stay zero.
    std::memcpy(colours.data(), set.colours.data(), sizeof set.colours);
    links.send(part_view_operation, flags.data(), colours.data());
    // Without a height provider boardcore gets 0.5 mm.
    double height_mm = links.xy_text_height_mm ? links.xy_text_height_mm() : 0.5;
    links.send(xy_text_height_operation, nullptr, &height_mm);
}

void SavePartDisplaySettings(const part_display_settings& set, CIni& settings) {
    ini_batch batch(settings);
    settings.WriteInt(part_show_section, part_show_angle_key, set.show_flags[part_show_angle_flag]);
    for (std::size_t i = 0; i < part_display_keys.size(); ++i) {
        settings.WriteInt(part_show_section, part_display_keys[i], set.show_flags[i]);
        settings.WriteInt(part_colour_section, part_display_keys[i], set.colours[i]);
    }
}

part_display_settings& PartDisplaySettings() {
    static part_display_settings set;
    return set;
}

void SetPartDisplayLinks(part_display_links links) { program_links() = std::move(links); }

void LoadPartDisplaySettings() { LoadPartDisplaySettings(PartDisplaySettings(), program_links()); }
