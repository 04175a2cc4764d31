/*
 * Copies placement records into rows, sorts them by a column, finds a row by the start of its name
 * and makes the cell texts. FillPartList sets the rows in record order and OnColumnClick reorders
 * them in place, so a row index holds only until the next sort or fill, while the part position
 * kept in the row still leads to its record. The sort state is the caller's, held by reference. A
 * row index from FindPart can go to ShowRow, which hands the part position to the callback.
 */
#include "dialogs/parts/designator_list_edit.h"

#include <algorithm>
#include <cstring>

#include "dialogs/parts/part_list_edit.h"
#include "services/gbk_text.h"

namespace {

constexpr double mm_per_inch = 25.4;
constexpr int whole_match_bonus = 100;

int sign_of(int v) { return (v > 0) - (v < 0); }
int compare_numbers(double a, double b) { return (a > b) - (a < b); }

std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

// Texts compare by byte, so "R10" comes before "R2".
int ComparePartRows(const designator_row& a, const designator_row& b, int column) {
    switch (column) {
    case designator_list_edit::col_name: return sign_of(std::strcmp(a.name.c_str(), b.name.c_str()));
    case designator_list_edit::col_type: return sign_of(a.through_hole - b.through_hole);
    case designator_list_edit::col_side: return sign_of(a.bottom - b.bottom);
    case designator_list_edit::col_shape: return sign_of(std::strcmp(a.shape.c_str(), b.shape.c_str()));
    case designator_list_edit::col_x: return compare_numbers(a.x, b.x);
    case designator_list_edit::col_y: return compare_numbers(a.y, b.y);
    case designator_list_edit::col_angle: return compare_numbers(a.angle, b.angle);
    default: return 0;
    }
}

int FindScore(std::string_view text, std::string_view name) {
    std::size_t n = 0;
    while (n < text.size() && n < name.size()) {
        const char t = text[n];
        const char c = name[n];
        // Case folds one way only: the text "r1" matches the name "R1", but the text "R1" matches
        // no byte of "r1".
        const bool same = t == c || (t >= 'a' && t <= 'z' && c == t - 'a' + 'A');
        if (!same) break;
        ++n;
    }
    int score = static_cast<int>(n);
    // For the text "R1", the name "R1" scores 2+100+100 = 202, "R10" scores 102 and "R2" scores 1.
    if (n == text.size()) score += whole_match_bonus;
    if (n == name.size()) score += whole_match_bonus;
    return score;
}

designator_list_edit::designator_list_edit(designator_sort_state& sort, std::function<void(int32_t)> show_part,
                                           std::function<double()> unit_factor)
    : sort_(sort), show_part_(std::move(show_part)), unit_factor_(std::move(unit_factor)) {}

void designator_list_edit::FillPartList(std::span<const xy_record> records) {
    rows_.clear();
    rows_.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const xy_record& r = records[i];
        designator_row row;
        row.part = static_cast<int32_t>(i);
        row.x = r.x;
        row.y = r.y;
        row.angle = r.angle;
        row.name = r.label != nullptr ? r.label : "";
        row.shape = r.label2 != nullptr ? r.label2 : "";
        row.through_hole = r.xy_value;
        row.bottom = r.bottom;
        rows_.push_back(std::move(row));
    }
}

bool designator_list_edit::OnColumnClick(int column) {
    if (column < 0 || column >= column_count) return false;
    // The direction flips even when another column is clicked; from the initial state the first
    // click sorts descending.
    sort_.column = column;
    sort_.ascending = !sort_.ascending;
    // Exact keys, ties kept in list order: a sort of equal keys moves nothing.
    const bool up = sort_.ascending;
    std::stable_sort(rows_.begin(), rows_.end(), [column, up](const designator_row& a, const designator_row& b) {
        const int c = ComparePartRows(a, b, column);
        // Both directions test strictly, so equal rows compare false either way and keep their
        // order.
        return up ? c < 0 : c > 0;
    });
    return true;
}

int designator_list_edit::FindPart(std::u16string_view text) const {
    if (rows_.empty()) return -1;
    const std::string wanted = WideToGbk(text.substr(0, std::min(text.size(), max_find_chars)));
    int best = -1;
    int best_score = -1;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const int score = FindScore(wanted, rows_[r].name);
        // Only a higher score replaces the best, so the topmost of equal rows wins; starting at -1
        // lets even a score of 0 select a row.
        if (score > best_score) {
            best_score = score;
            best = static_cast<int>(r);
        }
    }
    return best;
}

void designator_list_edit::ShowRow(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || !show_part_) return;
    show_part_(rows_[static_cast<std::size_t>(row)].part);
}

std::u16string designator_list_edit::cell(std::size_t row, int column) const {
    const designator_row& r = rows_.at(row);
    const double factor = unit_factor_ ? unit_factor_() : mm_per_inch;
    switch (column) {
    // The number is the row's place in the current order, so it does not move with the part when
    // sorting.
    case col_id: return ascii(std::to_string(row + 1));
    case col_name: return GbkToWide(r.name);
    case col_type: return r.through_hole != 0 ? u"THT" : u"SMD";
    case col_side: return r.bottom != 0 ? u"BOT" : u"TOP";
    case col_shape: return r.shape.find(default_shape) != std::string::npos ? std::u16string() : GbkToWide(r.shape);
    case col_x: return ascii(FixedText(r.x * factor, 3));
    case col_y: return ascii(FixedText(r.y * factor, 3));
    case col_angle: return ascii(FixedText(r.angle, 1));
    default: return {};
    }
}
