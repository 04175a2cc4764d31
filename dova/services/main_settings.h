#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/host_settings.h"
#include "services/ini_store.h"

class settings_files;
struct layer_type_table;

// The main options every part of the program reads, kept in section
// "DOVA_MAIN" (and "AAA_DOVA", "DOVA_ENVcolor") of the settings file.
// Lengths are inches unless a name says otherwise.
struct main_settings {
    int UNIT = 2;                     // display unit: 0 inch, 1 mil, 2 mm
    double DisplayUnitFactor = 25.4;  // display units per inch, follows UNIT
    int language = 1;                 // 0 English, 1 simplified, 2 traditional Chinese
    int snap_pixs = 60;               // snap capture width [screen pixels]
    double grid_step_x = 0.1;
    double grid_step_y = 0.1;
    int mouse_show = 0;               // cursor: 0 small, 1 large
    int pol_ofset_type = 0;           // polygon offset corners: 0 square, 1 round, 2 miter
    int MAINBCOLORR = 213;            // image background colour parts
    int MAINBCOLORG = 218;
    int MAINBCOLORB = 220;
    int img_dpi = 600;                // image-pad resolution [dots per inch]
    double img_grid = 1.0;            // image-pad grid unit: one inch or one centimetre
    int snap_shw_pixs = 0;
    int once_do_yfxj = 0;             // single-operation move/copy/rotate/mirror (non-zero)
    int once_do_show_center_cross = 0;
    int right_btnmouse_exp = 100;     // right-button jitter ignored [pixels]
    double g_gangwang_houdu_mm = 0.15;  // stencil thickness [mm]
    double g_xy_txt_height = 0.5;       // coordinate text height [mm]
    int g_save_path_type = 0;
    int g_ato_neg_editcenter = 0;
    int g_out_txt_togbrfolder = 1;
    int g_show_dotip = 0;
    double g_linestoarc_spc = 0.0007874015748031497;  // lines-to-arc tolerance (0.02 mm)
    int g_nocode_expgbr = 0;
    int gm_VIEW_SHAPEHEIGHT = 230;    // layer panel width [pixels]
    std::string PADS_layname = "PADS";        // code page 936, at most 64 bytes
    std::string Ready_layname = "ReadyPads";  // code page 936, at most 64 bytes
    dova::env_color_table EnvColorTable = default_env_colors();

    // Called after every load and save: the main window's unit button.
    std::function<void()> update_unit_button;
    // Hands the polygon offset corner mode to boardcore at every save.
    std::function<void(int)> give_pol_ofst_tp;

    static dova::env_color_table default_env_colors();
};

constexpr int max_pad_layer_name_bytes = 64;

// The settings-file key of a settings colour, which is also its name in the
// settings dialog; empty for the last two and outside the nine.
std::string_view EnvColorName(int index);

// The language a first start takes from the locale names of LC_ALL,
// LC_MESSAGES and LANG (the first non-empty one): 2 traditional Chinese
// (zh_TW), 1 simplified Chinese (zh_CN), else 0.
int first_run_language(std::string_view locale_name);
// That locale name from the environment.
std::string system_locale_name();

// The longest start of a code page 936 text within max_bytes that does not
// split a double-byte character.
std::string cut_gbk_text(std::string_view text, std::size_t max_bytes);

// Fills the settings from the files' settings file (storing every missing
// key), decides the language on a first start (no marker "fslan.bn" in the
// user-files folder) from locale_name, and rebuilds the layer-type table from
// layer_type_ini and the files' language table.
void LoadMainSettings(main_settings& settings, settings_files& files, CIni& layer_type_ini,
                      layer_type_table& layer_types, std::string_view locale_name);
// Writes the settings back in one file write and calls both hooks.
void SaveMainSettings(main_settings& settings, CIni& env_ini);

// The program's own, over its settings files and layer-type table.
main_settings& MainSettings();
void LoadMainSettings();
void SaveMainSettings();
