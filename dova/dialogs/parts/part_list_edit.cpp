/*
 * Holds a copy of boardcore's part records and the rows now listed, and carries out the list's
 * searches and edits. Rows are indexes into the copy: shown_ maps a row to a record, and spelling_
 * runs parallel to it. Small edits are sent to boardcore and patched into the copy, while
 * operations that rename or regroup parts are followed by a reload. A reload replaces the records
 * that shown_ and group_first_ point into, so these have to be rebuilt or checked afterwards.
 * Records count from 0 here, but calls on a single part pass record + 1.
 */
#include "dialogs/parts/part_list_edit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numeric>

#include "fs/fs.h"
#include "services/gbk_text.h"
#include "services/ini_numbers.h"
#include "services/main_settings.h"

namespace {

constexpr char prec_section[] = "giv_partname_refresh_parts";
constexpr char prec_key[] = "prec";
constexpr char prec_default[] = "0.05";
constexpr char csv_section[] = "DOVA_MAIN";
constexpr char csv_key[] = "csv_save_path";
// Also the factor used when no unit_factor is linked.
constexpr double mm_per_inch = 25.4;
// Ends the record list in BreakApart, where the call is given no count.
constexpr int32_t list_end_mark = -1;

// An angle within this of zero is zero [degrees]; a hundredth is nudged by
// this much before it is cut, so 90.0 stored as 89.99999 still reads 90.
constexpr double zero_band = 0.001;
constexpr double hundredths_nudge = 0.3;
constexpr double hundredths_per_turn = 36000.0;

// A name may fill all 36 bytes without a terminator, so the length is bounded by the field. The
// view points into the record and must not outlive it.
std::string_view name_of(const char (&field)[36]) { return {field, strnlen(field, sizeof field)}; }

// The first `count` characters of a typed text, never half a surrogate pair.
std::u16string_view first_chars(std::u16string_view text, std::size_t count) {
    if (text.size() <= count) return text;
    std::size_t end = count;
    // With a count of 3, "AB" followed by a surrogate pair is cut to "AB", since the third unit is
    // only the pair's first half.
    if (end > 0 && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) --end;
    return text.substr(0, end);
}

// A typed number as atof reads it ("12.5deg" is 12.5), under every locale.
double typed_number(std::u16string_view text) {
    std::string ascii;
    // A character outside ASCII becomes 0x7F, which cannot belong to a number, so reading stops
    // there as it would at a letter.
    for (char16_t c : text) ascii += c < 0x80 ? static_cast<char>(c) : '\x7f';
    return dova::services::leading_double(ascii);
}

// Stores at most 35 bytes and zeroes the rest, so the field always ends in a zero byte, which
// strcmp in ComparePartNames needs.
void copy_name(char (&field)[36], std::string_view text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
}

}  // namespace

// Returns whole hundredths from 0 up to but not including 360, and 0 for infinity or NaN. Digits
// beyond that are cut, not rounded: 12.346 gives 12.34. -90 becomes -9000 hundredths, then 27000,
// so 270; 359.999 becomes 36000 hundredths and wraps to 0.
double NormaliseAngle(double degrees) {
    if (!std::isfinite(degrees)) return 0.0;
    double n = 0.0;
    if (degrees > zero_band) n = std::trunc(degrees * 100.0 + hundredths_nudge);
    else if (degrees < -zero_band) n = std::trunc(degrees * 100.0 - hundredths_nudge);
    n = std::fmod(n, hundredths_per_turn);
    if (n < 0) n += hundredths_per_turn;
    if (n == 0) n = 0;  // never -0, which prints as "-0.0"
    return n * 0.01;
}

// Null and empty count as the same name and sort before all others, so unnamed parts come first in
// the check.
int ComparePartNames(const char* a, const char* b) {
    const bool a_empty = a == nullptr || *a == '\0';
    const bool b_empty = b == nullptr || *b == '\0';
    if (a_empty || b_empty) return a_empty == b_empty ? 0 : (a_empty ? -1 : 1);
    return std::strcmp(a, b);  // compares as unsigned char
}

// Only a dot in the fourth place from the end counts as an extension: "a.txt" is kept, while
// "a.html" becomes "a.html.csv" and "a.b" becomes "a.b.csv".
std::string CsvPathOf(std::string_view chosen) {
    if (chosen.size() > 3 && chosen[chosen.size() - 4] == '.') return std::string(chosen);
    return std::string(chosen) + ".csv";
}

// Quotes a field only if it needs it, and doubles the quotes inside: R1,"A" becomes "R1,""A""".
// Looking at single bytes works for GBK text, since the second byte of a character is 0x40 or
// higher and cannot be a comma, quote or line end.
std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

std::string FixedText(double value, int decimals) {
    char buf[400];  // room for any double in fixed notation
    // to_chars ignores the locale, so the decimal sign is a point everywhere. A decimal comma
    // would split a number into two CSV fields.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc{}) return "0";
    return std::string(buf, r.ptr);
}

part_list_edit::part_list_edit(part_list_links links) : links_(std::move(links)) {}

// Multiplying by this turns a record's coordinates into the displayed unit; a typed length is
// divided by it.
double part_list_edit::factor() const { return links_.unit_factor ? links_.unit_factor() : mm_per_inch; }

void part_list_edit::RedrawBoard() const {
    if (links_.redraw_board) links_.redraw_board();
}

std::string part_list_edit::precision_text() const {
    return links_.settings ? links_.settings->GetString(prec_section, prec_key, prec_default) : prec_default;
}

std::string part_list_edit::csv_folder() const {
    return links_.settings ? links_.settings->GetString(csv_section, csv_key, "") : std::string();
}

void part_list_edit::store_csv_folder(std::string_view path) {
    // An empty path is the sign of a cancelled dialog and must not replace the stored one.
    if (links_.settings && !path.empty()) links_.settings->WriteString(csv_section, csv_key, path);
}

// Replaces the records but leaves shown_ alone, so each caller has to clear the rows beforehand or
// compare the record count afterwards. Without a core or parts the list is left empty.
void part_list_edit::load_records() {
    records_.clear();
    if (links_.core == nullptr) return;
    int32_t n = 0;
    part_list_record* list = links_.core->_getPtocs(work(), &n);
    if (list == nullptr || n <= 0) return;
    records_.assign(list, list + n);
    for (int32_t i = 0; i < n; ++i) {
        // The row number is written both into boardcore's array and into the copy, so the two
        // agree.
        list[i].row = i;
        records_[static_cast<std::size_t>(i)].row = i;
        // The texts behind these belong to boardcore's array; the list
        // never reads them, and a copy must not point into a freed one.
        records_[static_cast<std::size_t>(i)].text1 = nullptr;
        records_[static_cast<std::size_t>(i)].text2 = nullptr;
    }
}

void part_list_edit::clear_rows() {
    shown_.clear();
    spelling_.clear();
}

// A fresh row starts as listed and shows "SMD" for a surface part, until a mount command marks it
// as rewritten. Both vectors must grow together, as cell() reads them with the same row.
void part_list_edit::add_row(int32_t record) {
    shown_.push_back(record);
    spelling_.push_back(mount_spelling::listed);
}

void part_list_edit::RefreshPartList(int mode) {
    clear_rows();
    package_choice_ = -1;
    group_first_.clear();
    load_records();
    if (records_.empty()) return;
    // Notes where each run of equal group numbers starts: groups 5, 5, 7, 7, 7 give 0 and 2. There
    // is one entry per group only while a group's records are adjacent.
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (i == 0 || records_[i].group != records_[i - 1].group) group_first_.push_back(static_cast<int32_t>(i));
    switch (mode) {
    case mode_last_group:
        OnPackageChanged(static_cast<int>(group_first_.size()) - 1);
        break;
    case mode_all:
        for (std::size_t i = 0; i < records_.size(); ++i) add_row(static_cast<int32_t>(i));
        break;
    case mode_check:
        list_check();
        break;
    // Other modes reload but list nothing; FindAgain relies on that and picks the rows itself.
    default:
        break;
    }
}

void part_list_edit::OnPackageChanged(int choice) {
    clear_rows();
    package_choice_ = -1;
    // An index outside the groups leaves the list empty with no package chosen.
    if (choice < 0 || choice >= static_cast<int>(group_first_.size())) return;
    package_choice_ = choice;
    const int32_t group = records_[static_cast<std::size_t>(group_first_[static_cast<std::size_t>(choice)])].group;
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (records_[i].group == group) add_row(static_cast<int32_t>(i));
}

// Lists unnamed parts and parts that share a name. For the names R2, empty, R1, R2 the sorted
// order is empty, R1, R2, R2, and all but R1 are listed.
void part_list_edit::list_check() {
    // A part without a name is missing one even when it is the only part.
    std::vector<int32_t> order(records_.size());
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps parts of the same name in record order.
    std::stable_sort(order.begin(), order.end(), [this](int32_t a, int32_t b) {
        return ComparePartNames(records_[static_cast<std::size_t>(a)].name,
                                records_[static_cast<std::size_t>(b)].name) < 0;
    });
    for (std::size_t k = 0; k < order.size(); ++k) {
        const part_list_record& r = records_[static_cast<std::size_t>(order[k])];
        // Equal names are neighbours after the sort, so comparing with the one before and the one
        // after finds every duplicate. The bounds test covers the last entry.
        const auto same = [&](std::size_t other) {
            return other < order.size() &&
                   ComparePartNames(r.name, records_[static_cast<std::size_t>(order[other])].name) == 0;
        };
        if (name_of(r.name).empty() || (k > 0 && same(k - 1)) || same(k + 1)) add_row(order[k]);
    }
}

// Sorts matches into three classes and lists only the best one that has any. With R1, R10 and R100
// on the board, "R1" lists only R1, "R" lists all three as prefixes, and "10" lists R10 and R100
// as inner matches. Case matters, since bytes are compared.
void part_list_edit::Find(std::u16string_view pattern) {
    clear_rows();
    package_choice_ = -1;
    const std::string p = WideToGbk(first_chars(pattern, max_typed_chars));
    std::vector<int32_t> exact, prefix, inside;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        // An empty pattern or one beginning with a star takes every part; text after the star is
        // not looked at.
        if (p.empty() || p[0] == '*') {
            exact.push_back(index);
            continue;
        }
        const std::string_view name = name_of(records_[i].name);
        if (name.empty() || name.size() < p.size()) continue;
        // A name starting with the pattern's first byte is only matched
        // from its start: C1 does not find CC1.
        if (name[0] == p[0]) {
            if (name.starts_with(p)) (name.size() == p.size() ? exact : prefix).push_back(index);
            continue;
        }
        // Begins at the second byte, as the first is already known to differ.
        if (name.find(p, 1) != std::string_view::npos) inside.push_back(index);
    }
    const std::vector<int32_t>* chosen = !exact.empty() ? &exact : !prefix.empty() ? &prefix : &inside;
    if (!chosen->empty()) {
        for (int32_t i : *chosen) add_row(i);
        return;
    }
    // Nothing matched, so all parts are listed rather than none.
    for (std::size_t i = 0; i < records_.size(); ++i) add_row(static_cast<int32_t>(i));
}

// Works only while a package is chosen, since the regrouping starts from that group's first
// record.
void part_list_edit::FindAgain(std::u16string_view precision_text) {
    if (package_choice_ < 0 || links_.core == nullptr) return;
    const std::u16string_view typed = first_chars(precision_text, max_typed_chars);
    if (links_.settings) links_.settings->WriteString(prec_section, prec_key, WideToGbk(typed));
    // Typed in the displayed unit: with a factor of 25.4, 0.05 is sent as about 0.00197.
    const double value = typed_number(typed) / factor();
    // RefreshPartList resets package_choice_ to -1, so the choice is saved first. If the
    // regrouping leaves fewer groups than that, OnPackageChanged lists nothing.
    const int choice = package_choice_;
    const int32_t first = group_first_[static_cast<std::size_t>(choice)];
    links_.core->_givePsName_single(work(), first + 1, &value, op_rebuild_group);
    RefreshPartList(mode_none);
    OnPackageChanged(choice);
    RedrawBoard();
}

void part_list_edit::SetMountType(int choice) {
    // -1 comes from a box with nothing chosen.
    if ((choice != 0 && choice != 1) || links_.core == nullptr) return;
    const int32_t value = choice;
    for (std::size_t row = 0; row < shown_.size(); ++row) {
        const int32_t record = shown_[row];
        // boardcore reads an int32 through the pointer.
        links_.core->_givePsName_single(work(), record + 1, reinterpret_cast<const double*>(&value), op_mount);
        // Patched here so that the rows show the new type without a reload.
        records_[static_cast<std::size_t>(record)].mount_kind = value;
        spelling_[row] = mount_spelling::rewritten;
    }
}

// Callers check links_.core first, as it is used here unchecked. Copy and board get the same
// value.
void part_list_edit::send_rotation(int32_t record, double degrees) {
    records_[static_cast<std::size_t>(record)].display_angle = degrees;
    links_.core->_givePsName_single(work(), record + 1, &degrees, op_rotation);
}

// Turns every listed part, not just the selected one. A text that reads as infinity or NaN changes
// nothing.
void part_list_edit::ChangeRotation(rotation_change change, std::u16string_view angle_text) {
    if (links_.core == nullptr) return;
    const double a = typed_number(angle_text);
    if (!std::isfinite(a)) return;
    for (int32_t record : shown_) {
        const double rotation = records_[static_cast<std::size_t>(record)].display_angle;
        double c = 0.0;
        // Whole turns come off first: stepping a huge angle down by 360
        // would never end.
        if (change == rotation_change::modulo_180) {
            // Folds the angle into half a turn: 270 becomes 90, 180 becomes 0, and -90 becomes 90
            // after one step up.
            c = std::isfinite(rotation) ? std::fmod(rotation, 180.0) : 0.0;
            while (c > 179.999) c -= 180.0;
            while (c < -0.0001) c += 180.0;
        } else {
            // Adding 90 to 350 gives 440 and then 80; setting -90 gives 270.
            c = change == rotation_change::add ? a + rotation : a;
            c = std::isfinite(c) ? std::fmod(c, 360.0) : 0.0;
            while (c > 359.99) c -= 360.0;
            while (c < -0.001) c += 360.0;
        }
        send_rotation(record, NormaliseAngle(c));
    }
}

void part_list_edit::ThroughHoleByLayer(int layer) {
    if (layer < 0 || shown_.empty() || links_.core == nullptr) return;
    std::vector<int32_t> list;
    list.reserve(shown_.size() + 1);
    // The layer goes first, and the count passed includes it: layer 2 with records 0 and 4 is sent
    // as 2, 0, 4 with a count of 3. Unlike in the calls for a single part, the records stay
    // counted from 0.
    list.push_back(layer);
    list.insert(list.end(), shown_.begin(), shown_.end());
    // boardcore reads that many int32 values through the pointer.
    links_.core->_givePsName_single(work(), static_cast<int32_t>(list.size()),
                                    reinterpret_cast<const double*>(list.data()), op_tht_on_layer);
    const std::size_t before = records_.size();
    load_records();
    // A different number of records means the old rows may point at other parts or past the end,
    // so everything is listed anew. Otherwise the rows are kept and only their spelling changes.
    if (records_.size() != before) {
        RefreshPartList(mode_all);
        return;
    }
    std::fill(spelling_.begin(), spelling_.end(), mount_spelling::rewritten);
}

void part_list_edit::AutoName() {
    if (links_.core == nullptr) return;
    links_.core->_givePsName_auto(work(), 1);
    // boardcore has changed the names in its own records, so the copy is reloaded, and the full
    // list replaces any search or package choice.
    RefreshPartList(mode_all);
}

void part_list_edit::BatchName(std::u16string_view prefix) {
    if (links_.core == nullptr) return;
    const std::string p = WideToGbk(first_chars(prefix, max_prefix_chars));
    links_.core->_givePsName_auto_pstr(work(), p.c_str());
    RefreshPartList(mode_all);
    RedrawBoard();
}

void part_list_edit::BreakApart() {
    if (shown_.empty() || links_.core == nullptr) return;
    // Works on a copy, because the end mark is no record and must not become a row. Records 3 and
    // 8 are sent as 3, 8, -1.
    std::vector<int32_t> list = shown_;
    list.push_back(list_end_mark);
    links_.core->_s_gbr_to_cad(work(), op_break_apart, list.data());
    RedrawBoard();
    RefreshPartList(mode_all);
}

void part_list_edit::PartLayout() {
    if (links_.show_part_layout) links_.show_part_layout();
    // Reloaded once the layout call returns, so the rows do not rest on records from before it.
    RefreshPartList(mode_all);
}

void part_list_edit::SelectRow(int row) {
    if (row < 0 || row >= static_cast<int>(shown_.size()) || links_.core == nullptr) return;
    const int32_t record = shown_[static_cast<std::size_t>(row)];
    const part_list_record& r = records_[static_cast<std::size_t>(record)];
    void* w = work();
    links_.core->_givePsName_single(w, record + 1, nullptr, op_select);
    // The position is passed as the record holds it, not multiplied by factor(), which is for
    // display only.
    links_.core->_moveLPtoMiddle(w, r.x, r.y, r.x, r.y);
    links_.core->_cf_drawRect(w, r.x, r.y, r.x, r.y);
    RedrawBoard();
}

void part_list_edit::CommitName(int row, std::u16string_view text) {
    if (row < 0 || row >= static_cast<int>(shown_.size()) || links_.core == nullptr) return;
    const int32_t record = shown_[static_cast<std::size_t>(row)];
    // Cut twice, first by typed characters and then by bytes, because one character can take two
    // bytes in GBK. The string is a local variable so that the pointer passed below stays valid
    // during the call.
    const std::string name = cut_gbk_text(WideToGbk(first_chars(text, max_name_chars)), max_name_bytes);
    // boardcore reads the text through the pointer.
    links_.core->_givePsName_single(work(), record + 1, reinterpret_cast<const double*>(name.c_str()), op_name);
    copy_name(records_[static_cast<std::size_t>(record)].name, name);
}

// The angle is rounded but not wrapped: 45.26 is sent as 45.3, and -90 is sent as -90 while the
// cell shows 270.0. Text that reads as infinity or NaN leaves the part as it was.
void part_list_edit::CommitRotation(int row, std::u16string_view text) {
    if (row < 0 || row >= static_cast<int>(shown_.size()) || links_.core == nullptr) return;
    const double typed = typed_number(text);
    if (!std::isfinite(typed)) return;
    // One decimal, as the cell shows it.
    send_rotation(shown_[static_cast<std::size_t>(row)], dova::services::leading_double(FixedText(typed, 1)));
}

// Gives -1 for a part that the current rows leave out.
int part_list_edit::RowOfPart(int32_t part) const {
    const auto it = std::find(shown_.begin(), shown_.end(), part);
    return it == shown_.end() ? -1 : static_cast<int>(it - shown_.begin());
}

// Writes every part on the board, whatever the rows show, and leaves records_ untouched. A failed
// write returns before commit() is reached.
part_list_edit::csv_result part_list_edit::WriteCsv(const std::filesystem::path& path) {
    dova::platform::atomic_file file(path);
    if (!file.ok()) return csv_result::open_failed;
    // The board's parts as they are now, not as the rows last showed them.
    std::vector<part_list_record> parts;
    if (links_.core != nullptr) {
        int32_t n = 0;
        const part_list_record* list = links_.core->_getPtocs(work(), &n);
        if (list != nullptr && n > 0) parts.assign(list, list + n);
    }
    const double f = factor();
    for (const part_list_record& r : parts) {
        // There is no heading line. A part R1 at 1, 2 turned by 90 in package 0603 gives
        // R1,25.4000,50.8000,90.00,0603 with a factor of 25.4. Names go out as GBK bytes,
        // unconverted.
        const std::string line = CsvField(name_of(r.name)) + ',' + FixedText(r.x * f, 4) + ',' +
                                 FixedText(r.y * f, 4) + ',' + FixedText(NormaliseAngle(r.display_angle), 2) + ',' +
                                 CsvField(name_of(r.package)) + "\r\n";
        if (std::fwrite(line.data(), 1, line.size(), file.stream()) != line.size()) return csv_result::open_failed;
    }
    if (!file.commit()) return csv_result::open_failed;
    return parts.empty() ? csv_result::no_parts : csv_result::written;
}

// Formats one cell from the copy without asking boardcore. at() throws for a row that is not
// listed, so callers stay below row_count().
std::u16string part_list_edit::cell(std::size_t row, int column) const {
    const int32_t record = shown_.at(row);
    const part_list_record& r = records_.at(static_cast<std::size_t>(record));
    // Widens byte by byte, which is right only for ASCII; names therefore go through GbkToWide
    // instead.
    const auto wide = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
    switch (column) {
    case col_id: return wide(std::to_string(record + 1));
    case col_name: return GbkToWide(name_of(r.name));
    case col_rotation: return wide(FixedText(NormaliseAngle(r.display_angle), 1));
    case col_x: return wide(FixedText(r.x * factor(), 3));
    case col_y: return wide(FixedText(r.y * factor(), 3));
    case col_mount:
        // Any value but 0 reads THT. For 0 the text tells whether the type was set from this list
        // (SMT) or just loaded (SMD).
        if (r.mount_kind != 0) return u"THT";
        return spelling_.at(row) == mount_spelling::rewritten ? u"SMT" : u"SMD";
    case col_package: return GbkToWide(name_of(r.package));
    default: return {};
    }
}

// Entry i belongs to group_first_[i], so the index chosen in the box can go straight to
// OnPackageChanged.
std::vector<std::u16string> part_list_edit::package_choices() const {
    std::vector<std::u16string> out;
    for (int32_t first : group_first_) out.push_back(GbkToWide(name_of(records_[static_cast<std::size_t>(first)].package)));
    return out;
}

// Listed rows before all records: 12 of 340 parts under the title "PNs" read "PNs ( 12 / 340 )".
std::u16string part_list_edit::caption(std::u16string_view title) const {
    const std::string counts =
        " ( " + std::to_string(shown_.size()) + " / " + std::to_string(records_.size()) + " )";
    return std::u16string(title) + std::u16string(counts.begin(), counts.end());
}
