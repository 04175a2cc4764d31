#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/xy_record.h"

// The reference designator list without a window: the placed parts of the
// board's placement layers as rows, sorted by a column and found by the
// start of a name.
//
// The rows are the list's own copies of the records and their texts, taken
// at each fill: boardcore replaces the records at its next placement
// listing, and the list may stay open long after. A row names its record
// by its position in the list it was filled from.
struct designator_row {
    int32_t part = 0;  // position in the list of the fill
    double x = 0.0;    // inches
    double y = 0.0;
    double angle = 0.0;  // degrees
    std::string name;    // code page 936
    std::string shape;
    int32_t through_hole = 0;
    int32_t bottom = 0;
};

// The direction of the next sort: one flag for every column, inverted at
// every heading click, kept for the whole run.
struct designator_sort_state {
    int column = 0;
    bool ascending = true;
};

class designator_list_edit {
public:
    static constexpr int column_count = 8;
    enum column : int { col_id, col_name, col_type, col_side, col_shape, col_x, col_y, col_angle };
    // A shape of this name is the package match's stand-in: shown empty.
    static constexpr std::string_view default_shape = "_d_e_f_a_u_l_t_s_h_a_p_e_";
    // A find text is read up to this many characters.
    static constexpr std::size_t max_find_chars = 1019;

    // The state must outlive the list; show_part gets a row's part position.
    designator_list_edit(designator_sort_state& sort, std::function<void(int32_t part)> show_part,
                         std::function<double()> unit_factor = {});

    // Copies the records (none: the rows are emptied).
    void FillPartList(std::span<const xy_record> records);
    // A heading click: the column remembered, the direction inverted, the
    // rows sorted. A column outside the table is ignored (false).
    bool OnColumnClick(int column);
    // The row whose name best matches the start of the text (-1 without
    // rows).
    int FindPart(std::u16string_view text) const;
    // The part of the row shown on the board.
    void ShowRow(int row) const;

    std::size_t row_count() const { return rows_.size(); }
    const designator_row& row(std::size_t r) const { return rows_.at(r); }
    std::u16string cell(std::size_t row, int column) const;

private:
    designator_sort_state& sort_;
    std::function<void(int32_t)> show_part_;
    std::function<double()> unit_factor_;
    std::vector<designator_row> rows_;
};

// The order of two rows by the column: <0, 0 or >0 on the stored values
// (names and shapes byte-wise, numbers exactly); 0 for column 0 and others.
int ComparePartRows(const designator_row& a, const designator_row& b, int column);
// The find score of a name: matched bytes from the start (a lower-case
// letter of the text also matches its upper case), +100 when the whole text
// matched, +100 when the whole name did.
int FindScore(std::string_view text, std::string_view name);
