#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/main_settings.h"

// The values of the program settings dialog and the rules that turn its
// texts into settings. No window: the dialog copies these into its controls
// and back.

// Display units per inch of a unit combo index: 1 for inch and for no
// selection, 1000 for mil, 25.4 for mm.
double unit_factor_of(int unit_index);

// The snap combo lists 10, 20 ... 60 pixels. A width it does not list shows
// as the first item.
int snap_index_of(int snap_pixels);
int snap_pixels_of(int index);

// The grid text "x:y" of two steps [inch] in a unit, four decimals.
std::u16string format_grid_text(double x_inch, double y_inch, double unit_factor);

// Two numbers of a grid text in its unit, read as the C library's atof reads
// from the first digit or point on; the second from the next digit or point
// after the first number's digits and points (0 when there is none). Signs
// and anything else are separators. Each value below 0.0001 becomes 0.00001,
// so no step is ever zero.
struct grid_values {
    double x = 0.0;
    double y = 0.0;
};
grid_values parse_grid_text(std::string_view gbk);

// The text as a number when all of it (blanks around it aside) is one; a
// number with trailing letters ("5mm") or none at all ("abc", "") is not.
std::optional<double> whole_number(std::u16string_view text);
std::optional<int> whole_int(std::u16string_view text);

// The number fields the dialog refuses to take unless they read wholly.
enum class settings_number_field { none, right_button, lines_to_arc, stencil_thickness, text_height };

struct settings_edit {
    int unit = 0;      // combo index, UNIT
    int language = 0;  // combo index, language
    int cursor = 0;    // combo index, mouse_show
    int snap = 0;      // combo index of snap_pixs
    int corner = 0;    // pol_ofset_type; shown, never taken back
    bool snap_shown = false;
    bool negative_in_edit_centre = false;
    bool split_rectangle_dcodes = false;
    bool text_to_gerber_folder = false;
    bool output_path_locked = false;
    bool show_tips = false;
    bool single_operation = false;
    std::u16string right_button_text;
    std::u16string thickness_text;
    std::u16string text_height_text;
    // The two texts shown in the display unit. Each remembers the text the
    // dialog made and the exact value it was made from, so a text the user
    // left alone gives back that value and not its rounded reading.
    std::u16string grid_text;
    std::u16string lines_to_arc_text;

    static settings_edit from(const main_settings& settings);

    // The user chose another unit: both unit texts are shown anew in it. An
    // edited text is read in the unit it was typed in first; a field that
    // does not read as a number stays as typed.
    void change_unit(int new_unit);

    // The first number field that does not read wholly, or none.
    settings_number_field first_bad_number() const;

    // Takes the values into the settings (call only without a bad field).
    // The corner mode becomes 0: its combo is not shown.
    void apply(main_settings& settings) const;

private:
    void show_grid(double x_inch, double y_inch);
    void show_lines_to_arc(double inch);
    grid_values grid_inches(double factor) const;

    std::u16string grid_made_;
    grid_values grid_made_inch_;
    std::u16string lines_to_arc_made_;
    double lines_to_arc_made_inch_ = 0.0;
};
