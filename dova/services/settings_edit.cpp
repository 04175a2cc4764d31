/*
 * Turns the program settings into the texts and indices the settings dialog shows, and turns these
 * back into settings. Lengths are kept in inches and shown multiplied by the factor of the chosen
 * unit; reading divides by the same factor. For the grid and the lines-to-arc texts the made text
 * and its exact inch value are remembered, so an untouched field gives back the exact value and an
 * edited one is parsed. A dialog run goes through from, perhaps change_unit several times, then
 * first_bad_number, and apply only when that finds nothing.
 */
#include "services/settings_edit.h"

#include <charconv>
#include <cmath>

#include "services/gbk_text.h"

namespace {

constexpr int snap_step_px = 10;    // the combo's items go up in tens from 10
constexpr int snap_item_count = 6;
constexpr double smallest_grid = 0.0001;  // [display unit] below this a step is
constexpr double raised_grid = 0.00001;   // raised to this, never zero
constexpr int grid_decimals = 4;
constexpr int lines_to_arc_decimals = 5;

std::u16string ascii_wide(std::string_view text) { return {text.begin(), text.end()}; }

// to_chars ignores the locale, so the decimal mark is a point everywhere and the parsers here can
// read the text back. A value too long for the buffer gives "0".
std::u16string fixed_text(double value, int decimals) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return u"0";
    return ascii_wide(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

bool number_start(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// atof from a digit or point: the longest number there, 0 when there is none.
double leading_number(std::string_view text) {
    // A number outside the range of double also gives 0, which parse_grid_text then raises, so an
    // absurd entry ends as a tiny step and not as infinity.
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || !std::isfinite(value)) return 0.0;
    return value;
}

double raised(double value) { return value < smallest_grid ? raised_grid : value; }

// The text in ASCII without the blanks around it, or nothing when it holds
// anything else than ASCII.
std::optional<std::string> trimmed_ascii(std::u16string_view text) {
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    std::string out;
    for (const char16_t c : text) {
        if (c > 0x7F) return std::nullopt;
        out.push_back(static_cast<char>(c));
    }
    // from_chars takes a minus but no plus, so one leading plus is dropped: "+5" reads as 5. "+-5"
    // keeps its plus and is refused further on; without that test it would pass as -5.
    if (out.size() > 1 && out.front() == '+' && out[1] != '-') out.erase(0, 1);
    return out;
}

template <class Number>
std::optional<Number> whole(std::u16string_view text) {
    const auto ascii = trimmed_ascii(text);
    if (!ascii || ascii->empty()) return std::nullopt;
    Number value{};
    const char* first = ascii->data();
    const char* last = first + ascii->size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // The end test is what refuses "5mm", and for int also "2.5", where reading stops at the
    // point. A number too large for its type fails through ec.
    if (ec != std::errc() || end != last) return std::nullopt;
    // from_chars reads "inf" and "nan" as doubles, so they need a refusal of their own.
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

}  // namespace

double unit_factor_of(int unit_index) {
    switch (unit_index) {
    case 1: return 1000.0;
    case 2: return 25.4;
    default: return 1.0;
    }
}

// 30 gives 30 / 10 - 1 = 2. 25 is no multiple of ten and 70 would be index 6, past the last item,
// so both give 0; zero and negative widths also end there.
int snap_index_of(int snap_pixels) {
    if (snap_pixels % snap_step_px != 0) return 0;
    const int index = snap_pixels / snap_step_px - 1;
    return index >= 1 && index < snap_item_count ? index : 0;
}

int snap_pixels_of(int index) { return snap_step_px * index + snap_step_px; }

std::u16string format_grid_text(double x_inch, double y_inch, double unit_factor) {
    return fixed_text(x_inch * unit_factor, grid_decimals) + u":" +
           fixed_text(y_inch * unit_factor, grid_decimals);
}

// "2.5:x" gives x = 2.5 and no second number, so y is 0 and is raised to 0.00001. An empty text
// gives 0.00001 twice. The limits apply to the numbers as typed, before any conversion to inches.
grid_values parse_grid_text(std::string_view gbk) {
    grid_values values;
    std::size_t at = 0;
    while (at < gbk.size() && !number_start(gbk[at])) ++at;
    values.x = leading_number(gbk.substr(at));
    while (at < gbk.size() && number_start(gbk[at])) ++at;
    while (at < gbk.size() && !number_start(gbk[at])) ++at;
    values.y = at < gbk.size() ? leading_number(gbk.substr(at)) : 0.0;
    values.x = raised(values.x);
    values.y = raised(values.y);
    return values;
}

std::optional<double> whole_number(std::u16string_view text) { return whole<double>(text); }
std::optional<int> whole_int(std::u16string_view text) { return whole<int>(text); }

settings_edit settings_edit::from(const main_settings& s) {
    settings_edit e;
    e.unit = s.UNIT;
    e.language = s.language;
    e.cursor = s.mouse_show;
    e.snap = snap_index_of(s.snap_pixs);
    e.corner = s.pol_ofset_type;
    e.snap_shown = s.snap_shw_pixs != 0;
    e.negative_in_edit_centre = s.g_ato_neg_editcenter != 0;
    e.split_rectangle_dcodes = s.g_nocode_expgbr != 0;
    e.text_to_gerber_folder = s.g_out_txt_togbrfolder != 0;
    e.output_path_locked = s.g_save_path_type != 0;
    e.show_tips = s.g_show_dotip != 0;
    e.single_operation = s.once_do_yfxj != 0;
    e.right_button_text = ascii_wide(std::to_string(s.right_btnmouse_exp));
    e.thickness_text = fixed_text(s.g_gangwang_houdu_mm, 3);
    e.text_height_text = fixed_text(s.g_xy_txt_height, 3);
    // The two show calls scale by e.unit, so the unit must have been set before them.
    e.show_grid(s.grid_step_x, s.grid_step_y);
    e.show_lines_to_arc(s.g_linestoarc_spc);
    return e;
}

void settings_edit::show_grid(double x_inch, double y_inch) {
    grid_made_inch_ = {x_inch, y_inch};
    grid_made_ = format_grid_text(x_inch, y_inch, unit_factor_of(unit));
    grid_text = grid_made_;
}

void settings_edit::show_lines_to_arc(double inch) {
    lines_to_arc_made_inch_ = inch;
    lines_to_arc_made_ = fixed_text(inch * unit_factor_of(unit), lines_to_arc_decimals);
    lines_to_arc_text = lines_to_arc_made_;
}

// The factor must belong to the unit the text is shown in. It matters only for an edited text,
// since the remembered value is already in inches.
grid_values settings_edit::grid_inches(double factor) const {
    if (grid_text == grid_made_) return grid_made_inch_;
    const grid_values shown = parse_grid_text(WideToGbk(grid_text));
    return {shown.x / factor, shown.y / factor};
}

// Both fields are read with the old factor before unit changes, because the show functions use the
// new one. "1.27:1.27" typed in mm becomes 0.05 inch and, after a change to mil, shows as
// "50.0000:50.0000".
void settings_edit::change_unit(int new_unit) {
    const double old_factor = unit_factor_of(unit);
    const grid_values grid = grid_inches(old_factor);
    std::optional<double> lines_to_arc;
    if (lines_to_arc_text == lines_to_arc_made_) {
        lines_to_arc = lines_to_arc_made_inch_;
    } else if (const auto typed = whole_number(lines_to_arc_text)) {
        lines_to_arc = *typed / old_factor;
    }
    unit = new_unit;
    show_grid(grid.x, grid.y);
    if (lines_to_arc) show_lines_to_arc(*lines_to_arc);
}

// The grid text is not tested here, as parse_grid_text gets two steps above zero out of whatever
// was typed.
settings_number_field settings_edit::first_bad_number() const {
    if (!whole_int(right_button_text)) return settings_number_field::right_button;
    if (!whole_number(lines_to_arc_text)) return settings_number_field::lines_to_arc;
    if (!whole_number(thickness_text)) return settings_number_field::stencil_thickness;
    if (!whole_number(text_height_text)) return settings_number_field::text_height;
    return settings_number_field::none;
}

void settings_edit::apply(main_settings& s) const {
    const double factor = unit_factor_of(unit);
    // A negative index means no selection: the language then stays as it is, while the unit
    // becomes 0, which matches the factor 1 that unit_factor_of gives for it.
    if (language >= 0) s.language = language;
    s.UNIT = unit < 0 ? 0 : unit;
    s.DisplayUnitFactor = factor;
    s.mouse_show = cursor;
    s.pol_ofset_type = 0;
    s.snap_pixs = snap_pixels_of(snap);
    s.snap_shw_pixs = snap_shown ? 1 : 0;
    s.once_do_yfxj = single_operation ? 1 : 0;
    s.g_save_path_type = output_path_locked ? 1 : 0;
    // A text that does not read leaves the old setting in place, here and in the next two lines.
    s.right_btnmouse_exp = whole_int(right_button_text).value_or(s.right_btnmouse_exp);
    s.g_gangwang_houdu_mm = whole_number(thickness_text).value_or(s.g_gangwang_houdu_mm);
    s.g_xy_txt_height = whole_number(text_height_text).value_or(s.g_xy_txt_height);
    s.g_ato_neg_editcenter = negative_in_edit_centre ? 1 : 0;
    s.g_out_txt_togbrfolder = text_to_gerber_folder ? 1 : 0;
    s.g_show_dotip = show_tips ? 1 : 0;
    s.g_nocode_expgbr = split_rectangle_dcodes ? 1 : 0;
    const grid_values grid = grid_inches(factor);
    s.grid_step_x = grid.x;
    s.grid_step_y = grid.y;
    // The untouched text is tested first so that opening the dialog and pressing OK does not round
    // the stored value to five decimals.
    if (lines_to_arc_text == lines_to_arc_made_) {
        s.g_linestoarc_spc = lines_to_arc_made_inch_;
    } else if (const auto typed = whole_number(lines_to_arc_text)) {
        s.g_linestoarc_spc = *typed / factor;
    }
}
