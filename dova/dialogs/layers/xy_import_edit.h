#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/bom_user_section.h"

// The placement (XY) import without its window: the rows of a list, how
// they split into columns, the role of each column, the units and the
// defaults file, and the reading of the rows into placement rows.

// What a column means to the import.
enum xy_role : int32_t {
    xy_role_none = -1,
    xy_role_x = 0,
    xy_role_y = 1,
    xy_role_angle = 2,
    xy_role_designator = 3,
    xy_role_package = 4,
    xy_role_side = 5,
    xy_role_mount = 6,
    xy_role_number = 7,
    xy_role_text2 = 8,
    xy_role_count = 9,
};

// Where a PlacementRow keeps what the import reads into its ints.
namespace xy_row_field {
inline constexpr int mount = 0;   // 0 SMD, 1 through-hole
inline constexpr int side = 1;    // 0 top, 1 bottom
inline constexpr int number = 2;  // the number column's whole number
inline constexpr int bom_match = 3;
inline constexpr int bom_number = 4;
}  // namespace xy_row_field

// The package of a row whose package column is empty or missing.
inline constexpr char xy_default_package[] = "_d_e_f_a_u_l_t_s_h_a_p_e_";

// The BOM match rules' answer for a package (code page 936): the index of
// the matching record and its number, or -1 when none matches.
using xy_bom_lookup = std::function<int32_t(std::string_view package, int32_t& number)>;
// The stand-in until the BOM match rules are built: nothing matches.
int32_t NoBomMatch(std::string_view package, int32_t& number);

// The defaults file: section and keys, and the built-in marker lists.
namespace xy_defaults {
inline constexpr char file_name[] = "default_inputSxy.ini";
inline constexpr char section[] = "XY_DEFAULT_CF";
inline constexpr char16_t top_markers[] = u"T,t,TOP,top,Top";
inline constexpr char16_t bottom_markers[] = u"B,b,BOT,bot,Bot,Bottom";
inline constexpr char16_t smd_markers[] = u"SMD,YES,smd,Yes,yes,s,S";
inline constexpr char16_t tht_markers[] = u"THT,tht,T,t";
// A first run: ",", "mm" and degrees.
inline constexpr int separator = 1;
inline constexpr int unit = 0;
inline constexpr int angle_unit = 0;
}  // namespace xy_defaults

// What an import needs before it may read the rows.
enum class xy_import_check { ok, missing_roles, no_package_column, bad_xy_multiplier, bad_angle_multiplier };

class xy_import_edit {
public:
    // The list keeps a role per column, column 0 (the row numbers) included.
    static constexpr int list_columns = 128;
    static constexpr int max_data_columns = list_columns - 1;
    // Data columns the list shows before any text is loaded.
    static constexpr int initial_data_columns = 9;

    // The separator list: "\t" (TAB), ",", "|", "space".
    static constexpr int separator_items = 4;
    static constexpr int space_separator = 3;
    // The x/y unit list ("mm", "micro", "inch", "mil") in millimetres.
    static constexpr std::array<double, 4> mm_per_unit{1.0, 0.001, 25.4, 0.0254};
    // The angle unit list: degrees, radians.
    static constexpr int radian_unit = 1;
    static constexpr double degrees_per_radian = 57.29577951308232;

    // Loaded text: the raw text is kept, its non-empty lines become the
    // rows, numbered from 1, every flag 0. Call refill() or
    // split_by_spaces() to cut the rows into columns.
    void load_text(std::u16string raw);
    const std::u16string& raw_text() const { return raw_; }

    // Cuts every row into fields by the chosen separator.
    void refill();
    // Cuts the rows into fixed-width columns.
    void split_by_spaces();
    // Removes the rows at these indices; the others keep their numbers.
    void delete_rows(std::vector<int> indices);

    int row_count() const { return static_cast<int>(rows_.size()); }
    const std::vector<std::u16string>& rows() const { return rows_; }
    // Per row: -1 rejected by the last import, else its side; 0 after loading.
    const std::vector<int32_t>& flags() const { return flags_; }
    // The number column 0 shows for each row.
    const std::vector<int32_t>& numbers() const { return numbers_; }
    // The fields of a row, data column 1 first; rows may be short.
    const std::vector<std::vector<std::u16string>>& cells() const { return cells_; }
    std::u16string cell(int row, int data_column) const;
    // Data columns shown (at most max_data_columns).
    int data_columns() const { return data_columns_; }
    // Columns of the last cut beyond the last the list can show.
    int dropped_columns() const { return dropped_columns_; }

    // Role of a list column (1 and up), -1 for none.
    int32_t role(int column) const;
    // The column menu's entry chosen for a column: the last entry of a list
    // of entry_count names clears the column's role; any other gives its
    // role to the column after taking it from every other column.
    void choose_role(int column, int entry, int entry_count);
    // The shown data column holding the role (the rightmost of several), or -1.
    int column_of(int32_t role) const;
    // The side radios count while no shown column holds the side role.
    bool side_radios_shown() const { return column_of(xy_role_side) < 0; }

    // The choices of the dialog's controls.
    int separator = 0;
    int unit = 0;
    int angle_unit = 0;
    std::u16string xy_multiplier = u"1.0";
    std::u16string angle_multiplier = u"1.0";
    int side = 0;  // of every row while no column has the side role
    bool save_as_defaults = false;

    // Marker lists (comma lists) of the side and mount type columns.
    std::u16string top_markers = xy_defaults::top_markers;
    std::u16string bottom_markers = xy_defaults::bottom_markers;
    std::u16string smd_markers = xy_defaults::smd_markers;
    std::u16string tht_markers = xy_defaults::tht_markers;

    // Reads the defaults file, writing back each default the file lacks;
    // roles for the shown data columns, and for later columns those the
    // file names.
    void LoadDefaults(const std::filesystem::path& file);
    // Writes the three list choices, the two multipliers and a role per
    // shown data column; the marker lists stay as they are.
    void SaveDefaults(const std::filesystem::path& file) const;

    // The checks before an import, in the order they are told.
    xy_import_check check() const;
    // Reads every row: accepted rows become placement rows (and their flag
    // their side), the others get the flag -1. Run after check() said ok.
    void ParseRows(const xy_bom_lookup& lookup = NoBomMatch);
    const std::vector<PlacementRow>& placement_rows() const { return placement_; }
    // The numbers (as column 0 shows them) of the rows the last read rejected.
    std::vector<int32_t> rejected_numbers() const;

private:
    void set_cells(std::vector<std::vector<std::u16string>> cells);
    struct row_factors {
        double unit_mm;        // the chosen x/y unit
        double xy_multiplier;
        double angle;          // degrees per angle unit, times its multiplier
    };
    double unit_mm() const;
    double angle_factor() const;
    std::optional<PlacementRow> read_row(int row, const row_factors& k, const xy_bom_lookup& lookup) const;

    std::u16string raw_;
    std::vector<std::u16string> rows_;
    std::vector<int32_t> flags_;
    std::vector<int32_t> numbers_;
    std::vector<std::vector<std::u16string>> cells_;
    int data_columns_ = initial_data_columns;
    int dropped_columns_ = 0;
    std::array<int32_t, list_columns> roles_ = filled_roles();
    std::vector<PlacementRow> placement_;

    static constexpr std::array<int32_t, list_columns> filled_roles() {
        std::array<int32_t, list_columns> a{};
        a.fill(xy_role_none);
        return a;
    }
};
