#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "common/selection_records.h"

// The pad information list without a window: the pads of the ready-pads
// layer as rows with position, area, perimeter and the two stencil ratios
// (width to thickness, area ratio), sorted by any column, shown on the
// board and copied as tab-separated text.
//
// The rows are the list's own copies of boardcore's records, taken at each
// refill: boardcore's buffer changes at its next pad listing.
struct pad_info_links {
    const BoardcoreExportTable* core = nullptr;
    void* work = nullptr;
    std::function<double()> unit_factor;  // display units per inch; empty: mm
    double* thickness_mm = nullptr;       // the program's stencil thickness; null: 0.15
    std::function<void()> redraw;         // the board redrawn
};

class pad_info_edit {
public:
    static constexpr int32_t ready_layer = 1;
    static constexpr int column_count = 7;
    static constexpr int ratio_column = 6;
    // A ratio whose divisor is at most this shows as "-".
    static constexpr double least_divisor = 1e-12;
    // The view centres on a square this far around the rows' mean [in].
    static constexpr double centre_margin = 0.01;

    explicit pad_info_edit(pad_info_links links);

    // The thickness field's text; every refill reads it into the program's
    // thickness and writes it back as "%.3f".
    std::u16string thickness_text;

    // Boardcore's order; the sort state goes back to column 0 ascending.
    void FillPadList();
    // Sorted by the column (negative: the last one); a layer without pads
    // leaves the rows as they are.
    void FillPadListSorted(int column, bool ascending);
    // A heading click: a new column starts ascending, the same one turns.
    void OnColumnClick(int column);

    const std::vector<pad_info_record>& rows() const { return rows_; }
    int sort_column() const { return sort_column_; }
    bool ascending() const { return ascending_; }

    // The text of a cell (row in list order), and of a whole row (column 6
    // left out where the row has no area ratio).
    std::u16string cell(std::size_t row, int column) const;
    std::vector<std::string> row_cells(std::size_t row) const;
    // The selected rows (list order; all rows when none) as text lines.
    std::string CopyPadRows(const std::vector<int>& selected) const;
    // Flags the selected rows' pads in boardcore, which selects them, and
    // centres the view on their mean. When boardcore's list no longer has
    // as many rows the list is filled again and nothing is selected: false.
    bool CentreOnClickedPads(const std::vector<int>& selected);

private:
    void read_thickness();
    void read_rows();
    double factor() const;
    double thickness() const;
    // "%.4f" of the ratio, "-" without a thickness or divisor.
    std::string ratio(double mm, double divisor_mm) const;
    std::vector<std::string> fields(const pad_info_record& r) const;

    pad_info_links links_;
    std::vector<pad_info_record> rows_;
    int sort_column_ = 0;
    bool ascending_ = true;
    double own_thickness_ = 0.15;
};

// Whether the kind code has an area ratio (closed shapes and boxes).
bool HasAreaRatio(int32_t shape_class);
// The order of two rows by a column: the key, then the ID; a row without a
// key (column 6 of a row without perimeter) after every row with one.
bool PadRowBefore(const pad_info_record& a, const pad_info_record& b, int column, bool ascending);
