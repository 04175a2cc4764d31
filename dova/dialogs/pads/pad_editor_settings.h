#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/ini_store.h"

// The last values of the pad editor's size fields, kept from one run to the
// next in section "pedt_edit" of the settings file. Lengths are thousandths
// of an inch; counts are whole numbers; the area ratio is a plain number.
// They are loaded once at start-up, put into the edit centre's fields when
// it opens and read back from them and saved when it closes.

enum class pad_setting_kind { length, count, ratio };

// Where a value is shown: a page of the edit centre by its tab index, the
// edit centre's own controls, or nowhere.
inline constexpr int pad_page_single = 0;
inline constexpr int pad_page_multiple = 1;
inline constexpr int pad_page_chamfer = 2;
inline constexpr int pad_page_two_pads = 3;
inline constexpr int pad_page_centre = -1;
inline constexpr int pad_page_none = -2;

struct pad_setting_row {
    const char* key;
    pad_setting_kind kind;
    double initial;
    int page;
    int control;
};

// In the order the fields are filled.
inline constexpr pad_setting_row pad_setting_rows[] = {
    {"pedt_xa", pad_setting_kind::length, 10, pad_page_single, 1013},
    {"pedt_xb", pad_setting_kind::length, 10, pad_page_single, 1221},
    {"pedt_ya", pad_setting_kind::length, 10, pad_page_single, 1222},
    {"pedt_yb", pad_setting_kind::length, 10, pad_page_single, 1223},
    {"pedt_zom", pad_setting_kind::length, 10, pad_page_single, 1015},
    {"pedt_2padspc", pad_setting_kind::length, 20, pad_page_none, 0},
    // The two-pad spacing field shows the last measured size instead.
    {"pedt_2padspc2", pad_setting_kind::length, 20, pad_page_two_pads, 1013},
    {"pedt_ICfront", pad_setting_kind::length, 10, pad_page_multiple, 1013},
    {"pedt_ICbank", pad_setting_kind::length, 10, pad_page_multiple, 1221},
    {"pedt_ICwidth", pad_setting_kind::length, 30, pad_page_multiple, 1222},
    {"pedt_bragexspc", pad_setting_kind::length, 2, pad_page_multiple, 1232},
    {"pedt_brageyspc", pad_setting_kind::length, 2, pad_page_multiple, 1233},
    {"pedt_bragexnum", pad_setting_kind::count, 4, pad_page_multiple, 1028},
    {"pedt_brageynum", pad_setting_kind::count, 4, pad_page_multiple, 1169},
    {"pedt_bragebili", pad_setting_kind::ratio, 60, pad_page_multiple, 1237},
    {"gg_m_edt_brage_x22", pad_setting_kind::length, 10, pad_page_multiple, 1234},
    {"gg_m_edt_brage_y22", pad_setting_kind::length, 10, pad_page_multiple, 1235},
    {"gg_m_edt_brage_gap2", pad_setting_kind::length, 10, pad_page_multiple, 1236},
    {"gg_m_edt_brage_rnum22", pad_setting_kind::count, 4, pad_page_multiple, 1172},
    // Read back from its field, never shown ("auto" reads as 0).
    {"gg_m_brageAngle22", pad_setting_kind::count, 0, pad_page_none, 1171},
    {"pedt_findspc", pad_setting_kind::length, 1, pad_page_centre, 1015},
    {"pedt_angle_line", pad_setting_kind::length, 1, pad_page_chamfer, 1015},
};
inline constexpr std::size_t pad_setting_count = std::size(pad_setting_rows);
inline constexpr char pad_settings_section[] = "pedt_edit";

struct PadEditorSettings {
    PadEditorSettings();
    // The value of a key of the table; 0 for any other key.
    double value(std::string_view key) const;
    void set(std::string_view key, double v);

    std::array<double, pad_setting_count> values{};
};

void LoadPadEditorSettings(PadEditorSettings& settings, CIni& ini);
// One file write for all keys.
void SavePadEditorSettings(const PadEditorSettings& settings, CIni& ini);

// A field's text, by page and control.
struct pad_field_text {
    int page = 0;
    int control = 0;
    std::string text;
};
// The texts the fields receive, in fill order, at unit_factor display
// units per inch; the two-pad spacing field is not among them.
std::vector<pad_field_text> PadEditorSettingsTexts(const PadEditorSettings& settings, double unit_factor);
// Reads each field back: lengths as their leading number in the display
// unit, counts as their leading whole number, the ratio as it stands. A
// field the reader does not answer keeps its value; "pedt_2padspc" is
// never read.
using pad_field_reader = std::function<std::optional<std::string>(int page, int control)>;
void ReadPadEditorSettings(PadEditorSettings& settings, double unit_factor, const pad_field_reader& field);
