/*
 * Turns the text of a placement list into placement rows. The text is cut into lines, the lines
 * into cells, and a role per column tells which cell holds which value; ParseRows then converts
 * each row or flags it as rejected. Rows, flags, numbers and cells run parallel by index, so
 * whatever adds or removes a row must touch all four. Text is loaded and cut first, defaults are
 * read next because they depend on the column count, and check() comes before ParseRows.
 */
#include "dialogs/layers/xy_import_edit.h"

#include <algorithm>

#include "dialogs/layers/xy_import_text.h"
#include "fs/fs.h"
#include "services/ini_numbers.h"
#include "services/profile_file.h"
#include "text/text.h"

namespace {

using dova::platform::gbk_to_utf16;
using dova::platform::utf16_to_gbk;
using dova::services::int_text;

// Indexed by the separator choice, so the order must stay that of the list, with the space at
// space_separator.
constexpr char16_t separator_chars[xy_import_edit::separator_items] = {u'\t', u',', u'|', u' '};

std::string column_key(int column) { return "col_" + int_text(column); }

// An index read from the defaults file, within its list.
int list_index(const std::filesystem::path& file, const char* key, int fallback, int items) {
    // The value comes from an editable file and later serves as an index, so one outside the list
    // gives way to the fallback.
    const int read = IniReadIntA(file, xy_defaults::section, key, fallback);
    return read >= 0 && read < items ? read : fallback;
}

std::u16string read_text(const std::filesystem::path& file, const char* key, std::u16string_view fallback) {
    return gbk_to_utf16(IniReadStringA(file, xy_defaults::section, key, utf16_to_gbk(fallback)));
}

}  // namespace

// Leaves the number untouched, as callers use it only when the answer is 0 or more.
int32_t NoBomMatch(std::string_view, int32_t&) { return -1; }

void xy_import_edit::load_text(std::u16string raw) {
    raw_ = std::move(raw);
    rows_ = SplitTextLines(raw_);
    flags_.assign(rows_.size(), 0);
    numbers_.resize(rows_.size());
    // Numbers are given once here and never renumbered, so after deletions they still point to the
    // line's place in the loaded list.
    for (std::size_t i = 0; i < numbers_.size(); ++i) numbers_[i] = static_cast<int32_t>(i + 1);
    cells_.assign(rows_.size(), {});
}

// Caps the width at max_data_columns so that every shown column has a slot in roles_. A widest row
// of 130 fields shows 127 columns and reports 3 dropped. With no fields at all the count is 0 and
// no role is found.
void xy_import_edit::set_cells(std::vector<std::vector<std::u16string>> cells) {
    cells_ = std::move(cells);
    std::size_t widest = 0;
    for (const auto& fields : cells_) widest = std::max(widest, fields.size());
    const auto shown = std::min<std::size_t>(widest, max_data_columns);
    dropped_columns_ = static_cast<int>(widest - shown);
    data_columns_ = static_cast<int>(shown);
    for (auto& fields : cells_)
        if (fields.size() > shown) fields.resize(shown);
}

void xy_import_edit::refill() {
    // A separator outside the list falls back to the first one, TAB.
    const int index = separator >= 0 && separator < separator_items ? separator : 0;
    std::vector<std::vector<std::u16string>> cells;
    cells.reserve(rows_.size());
    for (const std::u16string& row : rows_)
        cells.push_back(SplitFields(row, separator_chars[index], index == space_separator));
    set_cells(std::move(cells));
}

void xy_import_edit::split_by_spaces() { set_cells(SplitFixedWidth(rows_)); }

void xy_import_edit::delete_rows(std::vector<int> indices) {
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    // Erasing from the back keeps the smaller indices valid: {5, 2, 5} becomes {2, 5}, then 5 goes
    // before 2. Without removing duplicates, the second 5 would take the row that moved up into
    // its place.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        const int i = *it;
        if (i < 0 || i >= row_count()) continue;
        rows_.erase(rows_.begin() + i);
        flags_.erase(flags_.begin() + i);
        numbers_.erase(numbers_.begin() + i);
        if (i < static_cast<int>(cells_.size())) cells_.erase(cells_.begin() + i);
    }
}

// Data column 1 is field 0. A short row or an index out of range reads as empty text, which lets
// read_row treat missing and blank cells alike.
std::u16string xy_import_edit::cell(int row, int data_column) const {
    if (row < 0 || row >= static_cast<int>(cells_.size()) || data_column < 1) return {};
    const auto& fields = cells_[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(data_column) <= fields.size() ? fields[static_cast<std::size_t>(data_column - 1)]
                                                                   : std::u16string();
}

int32_t xy_import_edit::role(int column) const {
    return column >= 1 && column < list_columns ? roles_[static_cast<std::size_t>(column)] : xy_role_none;
}

void xy_import_edit::choose_role(int column, int entry, int entry_count) {
    if (column < 1 || column >= list_columns || entry < 0 || entry >= entry_count) return;
    // Entries before the last are stored as role values directly, so the menu must list its names
    // in the order of xy_role. With 10 entries, entry 9 clears the column.
    if (entry == entry_count - 1) {
        roles_[static_cast<std::size_t>(column)] = xy_role_none;
        return;
    }
    // Hidden columns lose the role as well, so it cannot turn up twice when a later cut shows more
    // columns.
    for (int32_t& r : roles_)
        if (r == entry) r = xy_role_none;
    roles_[static_cast<std::size_t>(column)] = entry;
}

int xy_import_edit::column_of(int32_t wanted) const {
    // Roles read from the defaults file are not checked for duplicates, so one role may sit on
    // several columns; the scan from the right settles which counts.
    for (int c = data_columns_; c >= 1; --c)
        if (roles_[static_cast<std::size_t>(c)] == wanted) return c;
    return -1;
}

// Roles are read for the columns of the current cut, so the text must be split beforehand.
void xy_import_edit::LoadDefaults(const std::filesystem::path& file) {
    separator = list_index(file, "_COMBOxyspc", xy_defaults::separator, separator_items);
    unit = list_index(file, "_COMBOxyunit", xy_defaults::unit, static_cast<int>(mm_per_unit.size()));
    angle_unit = list_index(file, "_COMBOxyrunit", xy_defaults::angle_unit, radian_unit + 1);
    angle_multiplier = read_text(file, "_EDITxyrscale", u"");
    xy_multiplier = read_text(file, "_EDITxyscale", u"");
    top_markers = read_text(file, "side_top", xy_defaults::top_markers);
    bottom_markers = read_text(file, "side_bot", xy_defaults::bottom_markers);
    smd_markers = read_text(file, "side_typesmd", xy_defaults::smd_markers);
    tht_markers = read_text(file, "side_typetht", xy_defaults::tht_markers);
    for (int c = 1; c <= data_columns_; ++c)
        roles_[static_cast<std::size_t>(c)] = IniReadIntA(file, xy_defaults::section, column_key(c), xy_role_none);
    // Roles saved for columns of a wider list than the one shown now come
    // back too, without filling the file with a key per possible column.
    if (const std::optional<std::string> text = dova::platform::read_file(file)) {
        // With 5 shown columns this looks up col_6 to col_127. A column whose key is absent keeps
        // the role it already had.
        for (int c = data_columns_ + 1; c < list_columns; ++c)
            if (auto v = dova::services::profile_value(*text, xy_defaults::section, column_key(c)))
                roles_[static_cast<std::size_t>(c)] = dova::services::leading_int(*v);
    }
}

void xy_import_edit::SaveDefaults(const std::filesystem::path& file) const {
    using dova::services::profile_with_value;
    // All changes are made to the text in memory and written once at the end; a file that cannot
    // be read starts as empty text.
    std::string text = dova::platform::read_file(file).value_or("");
    const auto put = [&text](const std::string& key, const std::string& value) {
        text = profile_with_value(text, xy_defaults::section, key, value);
    };
    put("_COMBOxyspc", int_text(separator));
    put("_COMBOxyunit", int_text(unit));
    put("_COMBOxyrunit", int_text(angle_unit));
    put("_EDITxyrscale", utf16_to_gbk(angle_multiplier));
    put("_EDITxyscale", utf16_to_gbk(xy_multiplier));
    // Columns without a role are written too, as -1, so a role cleared by the user does not come
    // back from an older save.
    for (int c = 1; c <= data_columns_; ++c) put(column_key(c), int_text(roles_[static_cast<std::size_t>(c)]));
    dova::platform::save_file_atomically(file, text);
}

double xy_import_edit::unit_mm() const {
    return unit >= 0 && unit < static_cast<int>(mm_per_unit.size()) ? mm_per_unit[static_cast<std::size_t>(unit)]
                                                                     : mm_per_unit[0];
}

double xy_import_edit::angle_factor() const {
    // Radians with a multiplier of 2 give about 114.59 degrees per unit. An unusable multiplier
    // counts as 1 here, while check() reports it.
    return (angle_unit == radian_unit ? degrees_per_radian : 1.0) * MultiplierValue(angle_multiplier).value_or(1.0);
}

xy_import_check xy_import_edit::check() const {
    if (column_of(xy_role_x) < 0 || column_of(xy_role_y) < 0 || column_of(xy_role_designator) < 0)
        return xy_import_check::missing_roles;
    if (!MultiplierValue(xy_multiplier)) return xy_import_check::bad_xy_multiplier;
    if (!MultiplierValue(angle_multiplier)) return xy_import_check::bad_angle_multiplier;
    // Tested last, since rows can still be read without a package column: read_row then fills in
    // xy_default_package.
    if (column_of(xy_role_package) < 0) return xy_import_check::no_package_column;
    return xy_import_check::ok;
}

std::optional<PlacementRow> xy_import_edit::read_row(int row, const row_factors& k,
                                                     const xy_bom_lookup& lookup) const {
    const auto text = [&](int32_t role) {
        const int column = column_of(role);
        return column < 0 ? std::u16string() : cell(row, column);
    };
    const std::u16string x = text(xy_role_x), y = text(xy_role_y), designator = text(xy_role_designator);
    if (x.empty() || y.empty() || designator.empty()) return std::nullopt;
    if (!IsCoordinateText(x) || !IsCoordinateText(y)) return std::nullopt;
    // The angle can reject a row only when a column holds its role; otherwise r.angle keeps its
    // initial value.
    const bool has_angle = column_of(xy_role_angle) >= 0;
    const std::u16string angle = text(xy_role_angle);
    if (has_angle && !StartsLikeNumber(angle)) return std::nullopt;
    // A unit word replaces the chosen unit; the multiplier holds for both.
    const std::optional<double> x_mm = CoordinateMm(x, k.unit_mm);
    const std::optional<double> y_mm = CoordinateMm(y, k.unit_mm);
    if (!x_mm || !y_mm) return std::nullopt;

    PlacementRow r;
    // With mil chosen and a multiplier of 2, a plain 100 becomes 100 * 0.0254 * 2 = 5.08 mm.
    r.x = *x_mm * k.xy_multiplier;
    r.y = *y_mm * k.xy_multiplier;
    if (has_angle) r.angle = LeadingNumber(angle) * k.angle;
    r.reference = utf16_to_gbk(designator);
    r.text2 = utf16_to_gbk(text(xy_role_package));
    r.text3 = utf16_to_gbk(text(xy_role_text2));
    r.ints[xy_row_field::number] = LeadingWholeNumber(text(xy_role_number));
    // The lookup stands in for a missing or non-positive number. It must run before the default
    // package is filled in below, or that placeholder would be looked up as if the list had named
    // it.
    if (r.ints[xy_row_field::number] < 1 && !r.text2.empty()) {
        int32_t number = 0;
        r.ints[xy_row_field::bom_match] = lookup(r.text2, number);
        if (r.ints[xy_row_field::bom_match] >= 0) r.ints[xy_row_field::bom_number] = number;
    }
    if (r.text2.empty()) r.text2 = xy_default_package;
    // Only the answer 1 means through-hole, so text found in neither marker list counts as SMD.
    if (column_of(xy_role_mount) >= 0)
        r.ints[xy_row_field::mount] = ClassifyByMarkerLists(text(xy_role_mount), smd_markers, tht_markers) == 1 ? 1 : 0;
    // The chosen side is set first and replaced whenever a column has the side role, even if the
    // cell is blank; anything but the answer 1 then means top.
    r.ints[xy_row_field::side] = side;
    if (column_of(xy_role_side) >= 0)
        r.ints[xy_row_field::side] =
            ClassifyByMarkerLists(text(xy_role_side), top_markers, bottom_markers) == 1 ? 1 : 0;
    return r;
}

void xy_import_edit::ParseRows(const xy_bom_lookup& lookup) {
    const row_factors k{unit_mm(), MultiplierValue(xy_multiplier).value_or(1.0), angle_factor()};
    // Calling an empty std::function throws, so an empty lookup is replaced by the one that
    // matches nothing.
    const xy_bom_lookup bom = lookup ? lookup : xy_bom_lookup(NoBomMatch);
    placement_.clear();
    for (int row = 0; row < row_count(); ++row) {
        int32_t& flag = flags_[static_cast<std::size_t>(row)];
        // Set before reading, so a rejected row keeps -1 when the loop moves on. If the second of
        // three top-side rows fails, the flags are 0, -1, 0 and placement_ holds two rows, so its
        // indices are not row indices.
        flag = -1;
        std::optional<PlacementRow> r = read_row(row, k, bom);
        if (!r) continue;
        flag = r->ints[xy_row_field::side];
        placement_.push_back(std::move(*r));
    }
}

std::vector<int32_t> xy_import_edit::rejected_numbers() const {
    std::vector<int32_t> out;
    for (std::size_t i = 0; i < flags_.size(); ++i)
        if (flags_[i] < 0) out.push_back(numbers_[i]);
    return out;
}
