/*
 * Moves the main settings between a main_settings object and the INI file, repairing bad values as
 * they are loaded. Loading also settles what depends on the settings: the display factor follows
 * the unit, and the language is passed to settings_files before the layer type table is loaded.
 * Loading and saving each wrap their INI access in one batch. Saving does not write the image
 * resolution, the image grid, the panel width or the MAINBCOLOR parts, so a change to those in
 * memory does not reach the file from here.
 */
#include "services/main_settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "dialogs/layers/layer_type_table.h"
#include "services/settings_files.h"

namespace {

constexpr std::string_view main_section = "DOVA_MAIN";
constexpr std::string_view colour_section = "AAA_DOVA";
constexpr std::string_view env_colour_section = "DOVA_ENVcolor";
constexpr std::string_view language_marker = "fslan.bn";

// The two last colours share the empty key, so both hold whatever was
// written last for it; files already rely on that key.
constexpr std::array<std::string_view, dova::env_color_count> env_colour_keys{
    "EditCenter Pad", "Edit Temp Lines", "EditCenter WH", "EditCenter FindPads", "Image Back Color",
    "Find P", "Find S", "", ""};

constexpr std::array<int, 7> image_dpis{300, 600, 900, 1200, 1500, 1800, 2800};
constexpr int default_image_dpi = 600;
constexpr double image_grid_inch = 1.0;
constexpr double image_grid_cm = 0.3937007874015748;  // one centimetre in inches
constexpr double image_grid_inch_tolerance = 0.001;
constexpr int min_panel_width = 100;   // [pixels]
constexpr int max_panel_width = 1000;  // [pixels]

// Units per inch: 0.1 inch is 100 mil or 2.54 mm. Values outside 1 and 2 count as inches, which
// agrees with the callers resetting a bad unit to 0.
double unit_factor(int unit) {
    switch (unit) {
    case 1: return 1000.0;  // mil
    case 2: return 25.4;    // mm
    default: return 1.0;    // inch
    }
}

bool unit_in_range(int unit) { return unit >= 0 && unit <= 2; }

// Tests by opening, so a marker that is there but cannot be read counts as missing.
bool marker_exists(const std::filesystem::path& marker) {
    std::ifstream in(marker, std::ios::binary);
    return in.is_open();
}

// Failures are not reported. If the marker cannot be made, the next load takes the first-run path
// again and replaces the stored language.
void make_marker(const std::filesystem::path& marker) {
    std::error_code ec;
    std::filesystem::create_directories(marker.parent_path(), ec);
    std::ofstream out(marker, std::ios::binary);  // empty; only its presence counts
}

}  // namespace

dova::env_color_table main_settings::default_env_colors() {
    dova::env_color_table table;
    constexpr std::array<std::int32_t, dova::env_color_count> colours{
        0xFF0000, 0x00FF00, 0x0000FF, 0x00FFFF, 0x000000, 0x00FFFF, 0x00FFFF, 0x00FFFF, 0x00FFFF};
    for (int i = 0; i < dova::env_color_count; ++i)
        table.entries[static_cast<std::size_t>(dova::env_color_first + i)] = colours[static_cast<std::size_t>(i)];
    return table;
}

// The match is exact and case-sensitive after the encoding or modifier is cut off: "zh_CN.GBK"
// gives 1, while "zh_HK", "zh" and an empty name give 0.
int first_run_language(std::string_view locale_name) {
    // "zh_TW.UTF-8", "zh_CN.GBK", "zh_TW": language and territory decide.
    const std::string_view tag = locale_name.substr(0, locale_name.find_first_of(".@"));
    if (tag == "zh_TW") return 2;
    if (tag == "zh_CN") return 1;
    return 0;
}

// The order is the POSIX precedence for messages: LC_ALL overrides LC_MESSAGES, which overrides
// LANG. A variable set to nothing counts as unset.
std::string system_locale_name() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

// Cuts to at most max_bytes without splitting a two-byte character: three such characters (6
// bytes) cut to 5 leave 4 bytes. It has to walk from the start, because a trail byte can look like
// a lead byte or like plain ASCII when seen alone. A lead byte that ends the text counts as one
// byte.
std::string cut_gbk_text(std::string_view text, std::size_t max_bytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        const auto lead = static_cast<unsigned char>(text[end]);
        const std::size_t length = (lead >= 0x81 && lead <= 0xFE && end + 1 < text.size()) ? 2 : 1;
        if (end + length > max_bytes) break;
        end += length;
    }
    return std::string(text.substr(0, end));
}

void LoadMainSettings(main_settings& s, settings_files& files, CIni& layer_type_ini, layer_type_table& layer_types,
                      std::string_view locale_name) {
    const main_settings defaults;
    CIni& ini = files.env_ini();
    {
        ini_batch batch(ini);  // every missing key is stored, in one write

        s.UNIT = ini.GetInt(main_section, "UNIT", defaults.UNIT);
        if (!unit_in_range(s.UNIT)) {
            s.UNIT = 0;
            // Unlike the resolution, grid and panel width below, a bad unit is corrected in the
            // file as well.
            ini.WriteInt(main_section, "UNIT", 0);
        }
        // Derived from UNIT and not stored in the file; code that changes UNIT must recompute it,
        // as SaveMainSettings does.
        s.DisplayUnitFactor = unit_factor(s.UNIT);

        s.language = ini.GetInt(main_section, "language", defaults.language);
        const std::filesystem::path marker = files.folders().user_files / language_marker;
        // A missing marker means a first run: the language then comes from the locale and
        // overwrites even a value already in the file. Without a user-files folder the check is
        // skipped and the stored language stands.
        if (!files.folders().user_files.empty() && !marker_exists(marker)) {
            s.language = first_run_language(locale_name);
            ini.WriteInt(main_section, "language", s.language);
            make_marker(marker);
        }
        files.set_language(s.language);

        s.snap_pixs = ini.GetInt(main_section, "snap_pixs", defaults.snap_pixs);
        s.grid_step_x = ini.GetDouble(main_section, "grid_step_x", defaults.grid_step_x);
        s.grid_step_y = ini.GetDouble(main_section, "grid_step_y", defaults.grid_step_y);
        s.mouse_show = ini.GetInt(main_section, "mouse_show", defaults.mouse_show);
        s.pol_ofset_type = 0;  // never read back

        // A stored 0 cannot be told from a missing part.
        const auto colour_part = [&](std::string_view key, int fallback) {
            const int value = ini.GetInt(colour_section, key, fallback);
            return value == 0 ? fallback : value;
        };
        s.MAINBCOLORR = colour_part("MAINBCOLORR", defaults.MAINBCOLORR);
        s.MAINBCOLORG = colour_part("MAINBCOLORG", defaults.MAINBCOLORG);
        s.MAINBCOLORB = colour_part("MAINBCOLORB", defaults.MAINBCOLORB);

        // The stored resolution and grid are left as they are when fixed.
        s.img_dpi = ini.GetInt(main_section, "img_dpi", s.img_dpi);
        // Only the listed resolutions pass; a stored 1000 becomes 600.
        if (std::find(image_dpis.begin(), image_dpis.end(), s.img_dpi) == image_dpis.end())
            s.img_dpi = default_image_dpi;
        s.img_grid = ini.GetDouble(main_section, "img_grid", s.img_grid);
        // Leaves just two possible grids: 1.0005 is within the tolerance and becomes one inch,
        // while 1.002 or 0.5 becomes one centimetre.
        s.img_grid = std::fabs(s.img_grid - image_grid_inch) <= image_grid_inch_tolerance ? image_grid_inch
                                                                                           : image_grid_cm;
        s.snap_shw_pixs = ini.GetInt(main_section, "snap_shw_pixs", defaults.snap_shw_pixs);
        s.once_do_yfxj = ini.GetInt(main_section, "once_do_yfxj", defaults.once_do_yfxj);
        s.once_do_show_center_cross =
            ini.GetInt(main_section, "once_do_show_center_cross", defaults.once_do_show_center_cross);
        s.right_btnmouse_exp = ini.GetInt(main_section, "right_btnmouse_exp", defaults.right_btnmouse_exp);
        s.g_gangwang_houdu_mm = ini.GetDouble(main_section, "g_gangwang_houdu_mm", defaults.g_gangwang_houdu_mm);
        s.g_xy_txt_height = ini.GetDouble(main_section, "g_xy_txt_height", defaults.g_xy_txt_height);
        s.g_save_path_type = ini.GetInt(main_section, "g_save_path_type", defaults.g_save_path_type);
        s.g_ato_neg_editcenter = ini.GetInt(main_section, "g_ato_neg_editcenter", defaults.g_ato_neg_editcenter);
        s.g_out_txt_togbrfolder = ini.GetInt(main_section, "g_out_txt_togbrfolder", defaults.g_out_txt_togbrfolder);
        s.g_show_dotip = ini.GetInt(main_section, "g_show_dotip", defaults.g_show_dotip);
        s.g_linestoarc_spc = ini.GetDouble(main_section, "g_linestoarc_spc", defaults.g_linestoarc_spc);
        s.g_nocode_expgbr = ini.GetInt(main_section, "g_nocode_expgbr", defaults.g_nocode_expgbr);

        for (std::size_t i = 0; i < env_colour_keys.size(); ++i) {
            // Bound by reference, so the entry serves both as the fallback and as the target.
            std::int32_t& entry = s.EnvColorTable.entries[dova::env_color_first + i];
            entry = ini.GetInt(env_colour_section, env_colour_keys[i], entry);
        }

        // The stored width is left as it is when clamped.
        s.gm_VIEW_SHAPEHEIGHT = std::clamp(ini.GetInt(main_section, "gm_VIEW_SHAPEHEIGHT", defaults.gm_VIEW_SHAPEHEIGHT),
                                           min_panel_width, max_panel_width);
        // The limit is in bytes, not characters, hence the cut along character bounds.
        // SaveMainSettings writes the name uncut, so a longer one set in memory is shortened at
        // the next load.
        s.PADS_layname =
            cut_gbk_text(ini.GetString(main_section, "PADS_layname", defaults.PADS_layname), max_pad_layer_name_bytes);
        s.Ready_layname = cut_gbk_text(ini.GetString(main_section, "Ready_layname", defaults.Ready_layname),
                                       max_pad_layer_name_bytes);
    }

    // The hook may be empty. It is called once all fields of s have their final values.
    if (s.update_unit_button) s.update_unit_button();
    LoadLayerTypeTable(layer_types, layer_type_ini, files.languages());
}

// index counts from 0 within the environment colours, whereas the colour itself sits at
// env_color_first + index in the table. An index out of range gives an empty name.
std::string_view EnvColorName(int index) {
    if (index < 0 || index >= static_cast<int>(env_colour_keys.size())) return {};
    return env_colour_keys[static_cast<std::size_t>(index)];
}

// Takes s by non-const reference because a unit out of range is reset in s itself, so that memory
// and file agree afterwards.
void SaveMainSettings(main_settings& s, CIni& ini) {
    if (!unit_in_range(s.UNIT)) s.UNIT = 0;
    s.DisplayUnitFactor = unit_factor(s.UNIT);

    ini_batch batch(ini);
    ini.WriteInt(main_section, "UNIT", s.UNIT);
    ini.WriteInt(main_section, "language", s.language);
    ini.WriteInt(main_section, "snap_pixs", s.snap_pixs);
    ini.WriteDouble(main_section, "grid_step_x", s.grid_step_x);
    ini.WriteDouble(main_section, "grid_step_y", s.grid_step_y);
    ini.WriteInt(main_section, "mouse_show", s.mouse_show);
    // Written although loading ignores it and sets 0, so the value lasts only until the next load;
    // the hook after it passes the current value on.
    ini.WriteInt(main_section, "pol_ofset_type", s.pol_ofset_type);
    if (s.give_pol_ofst_tp) s.give_pol_ofst_tp(s.pol_ofset_type);
    ini.WriteInt(main_section, "snap_shw_pixs", s.snap_shw_pixs);
    ini.WriteInt(main_section, "once_do_yfxj", s.once_do_yfxj);
    ini.WriteInt(main_section, "once_do_show_center_cross", s.once_do_show_center_cross);
    ini.WriteInt(main_section, "right_btnmouse_exp", s.right_btnmouse_exp);
    ini.WriteDouble(main_section, "g_gangwang_houdu_mm", s.g_gangwang_houdu_mm);
    ini.WriteDouble(main_section, "g_xy_txt_height", s.g_xy_txt_height);
    ini.WriteInt(main_section, "g_save_path_type", s.g_save_path_type);
    ini.WriteInt(main_section, "g_out_txt_togbrfolder", s.g_out_txt_togbrfolder);
    ini.WriteInt(main_section, "g_show_dotip", s.g_show_dotip);
    ini.WriteInt(main_section, "g_ato_neg_editcenter", s.g_ato_neg_editcenter);
    ini.WriteInt(main_section, "g_nocode_expgbr", s.g_nocode_expgbr);
    ini.WriteDouble(main_section, "g_linestoarc_spc", s.g_linestoarc_spc);
    // Relies on DisplayUnitFactor having been recomputed above.
    if (s.update_unit_button) s.update_unit_button();
    for (std::size_t i = 0; i < env_colour_keys.size(); ++i)
        ini.WriteInt(env_colour_section, env_colour_keys[i], s.EnvColorTable.entries[dova::env_color_first + i]);
    ini.WriteString(main_section, "PADS_layname", s.PADS_layname);
    ini.WriteString(main_section, "Ready_layname", s.Ready_layname);
}

// Made on the first call and shared by the two overloads without arguments, so they load and save
// the same object.
main_settings& MainSettings() {
    static main_settings settings;
    return settings;
}

void LoadMainSettings() {
    LoadMainSettings(MainSettings(), process_settings_files(), GetLayerTypeIni(), LayerTypeTable(),
                     system_locale_name());
}

void SaveMainSettings() { SaveMainSettings(MainSettings(), GetEnvIni()); }
