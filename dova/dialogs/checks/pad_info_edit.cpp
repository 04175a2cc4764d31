/*
 * Turns boardcore's pad records into a sortable list, its cell texts, a tab-separated copy and a
 * view centred on chosen rows. The two fill methods copy the records into rows_, which the text
 * methods read; centring goes back to boardcore's own buffer to set flags there. Record lengths
 * are in inches: cells scale them by factor(), ratios by 25.4 because the thickness is in
 * millimetres. Each fill first takes the thickness from thickness_text, so edits to that text
 * count from the next fill.
 */
#include "dialogs/checks/pad_info_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "dialogs/checks/check_values.h"

namespace {

constexpr double mm_per_inch = 25.4;

// Four decimals, so 2.54 gives "2.5400". A number too long for the buffer gives an empty text
// rather than one cut short.
std::string format(double v) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%.4f", v);
    return std::string(text, n > 0 && n < static_cast<int>(sizeof text) ? static_cast<std::size_t>(n) : 0);
}

// The records are packed: their doubles sit at any address, so they are
// read as values, never bound to the references std::min and
// std::optional's constructor take.
double narrow_side(const pad_info_record& r) {
    const double width = r.width, height = r.height;
    return std::min(width, height);
}

// Keys stay in inches and leave the thickness out: both are the same factor for every row and
// cannot change the order.
std::optional<double> sort_key(const pad_info_record& r, int column) {
    switch (column) {
    case 1: return double{r.x};
    case 2: return double{r.y};
    case 3: return double{r.area};
    case 4: return double{r.value};
    case 5: return narrow_side(r);
    case 6:
        // Written as a negated comparison so that a NaN divisor also ends up without a key.
        if (!(r.value > pad_info_edit::least_divisor)) return std::nullopt;
        return r.area / r.value;
    default: return static_cast<double>(r.index);
    }
}

}  // namespace

bool HasAreaRatio(int32_t shape_class) { return shape_class == 11 || shape_class == 12 || shape_class == 16; }

// Has to be a strict weak ordering for std::stable_sort. NaN compares false with everything and
// would break that, so it counts as having no key.
bool PadRowBefore(const pad_info_record& a, const pad_info_record& b, int column, bool ascending) {
    const std::optional<double> ka = sort_key(a, column);
    const std::optional<double> kb = sort_key(b, column);
    const bool has_a = ka && !std::isnan(*ka);
    const bool has_b = kb && !std::isnan(*kb);
    // Rows without a key go last in both directions.
    if (has_a != has_b) return has_a;
    if (has_a && *ka != *kb) return ascending ? *ka < *kb : *ka > *kb;
    // Column 0's key is the ID itself: it turns with the direction.
    if (column <= 0 || column >= pad_info_edit::column_count) return ascending ? a.index < b.index : a.index > b.index;
    // Ties keep rising IDs even in a descending sort: of two pads with equal area and IDs 7 and 3,
    // ID 3 comes first either way.
    return a.index < b.index;
}

pad_info_edit::pad_info_edit(pad_info_links links) : links_(std::move(links)) {
    // Needed before the first fill, which starts by parsing this text back into the thickness.
    thickness_text = ShownNumber(thickness(), 3);
}

double pad_info_edit::factor() const { return links_.unit_factor ? links_.unit_factor() : mm_per_inch; }

// The linked value wins when there is one; own_thickness_ serves only without it, and
// read_thickness writes to the same place.
double pad_info_edit::thickness() const { return links_.thickness_mm ? *links_.thickness_mm : own_thickness_; }

void pad_info_edit::read_thickness() {
    const double t = TypedNumber(thickness_text);
    if (links_.thickness_mm) *links_.thickness_mm = t;
    else own_thickness_ = t;
}

void pad_info_edit::read_rows() {
    pad_info_record* first = nullptr;
    const int32_t n = links_.core->_getPadsInfo(links_.work, &first, ready_layer);
    rows_.clear();
    // Copied, so that sorting leaves boardcore's buffer in its own order. A null buffer or a count
    // below 1 leaves the list empty.
    if (first != nullptr && n > 0) rows_.assign(first, first + n);
}

void pad_info_edit::FillPadList() {
    read_thickness();
    sort_column_ = 0;
    ascending_ = true;
    read_rows();
    thickness_text = ShownNumber(thickness(), 3);
}

void pad_info_edit::FillPadListSorted(int column, bool ascending) {
    read_thickness();
    // A negative column keeps the one sorted by last.
    if (column >= 0) sort_column_ = column;
    ascending_ = ascending;
    pad_info_record* first = nullptr;
    const int32_t n = links_.core->_getPadsInfo(links_.work, &first, ready_layer);
    // Unlike FillPadList, a read that brings no rows leaves the old ones in place.
    if (first == nullptr || n < 1) return;
    rows_.assign(first, first + n);
    const int c = sort_column_;
    std::stable_sort(rows_.begin(), rows_.end(),
                     [c, ascending](const pad_info_record& a, const pad_info_record& b) {
                         return PadRowBefore(a, b, c, ascending);
                     });
    thickness_text = ShownNumber(thickness(), 3);
}

void pad_info_edit::OnColumnClick(int column) {
    // The first click on another column sorts ascending and each further click on it reverses:
    // column 3 goes ascending, descending, ascending.
    const bool ascending = column != sort_column_ || !ascending_;
    sort_column_ = column;
    ascending_ = ascending;
    FillPadListSorted(column, ascending);
}

std::string pad_info_edit::ratio(double mm, double divisor_mm) const {
    const double t = thickness();
    if (!(t > 0.0) || !(divisor_mm * t > least_divisor) || !(std::fabs(divisor_mm) > least_divisor)) return "-";
    return format(mm / divisor_mm / t);
}

std::vector<std::string> pad_info_edit::fields(const pad_info_record& r) const {
    const double u = factor();
    std::vector<std::string> f;
    f.reserve(column_count);
    char id[16];
    std::snprintf(id, sizeof id, "%d", r.index);
    f.emplace_back(id);
    f.push_back(format(r.x * u));
    f.push_back(format(r.y * u));
    // An area takes the unit factor twice: 0.0001 square inches at 25.4 shows as "0.0645".
    f.push_back(format(r.area * u * u));
    f.push_back(format(r.value * u));
    // The ratios are taken in millimetres, as the thickness is.
    f.push_back(ratio(narrow_side(r) * mm_per_inch, 1.0));
    // Other shape classes end up with six fields instead of seven, so readers must check the size,
    // as cell() does.
    if (HasAreaRatio(r.shape_class)) f.push_back(ratio(r.area * mm_per_inch * mm_per_inch, r.value * mm_per_inch));
    return f;
}

std::vector<std::string> pad_info_edit::row_cells(std::size_t row) const {
    return row < rows_.size() ? fields(rows_[row]) : std::vector<std::string>{};
}

std::u16string pad_info_edit::cell(std::size_t row, int column) const {
    if (row >= rows_.size() || column < 0) return {};
    const std::vector<std::string> f = fields(rows_[row]);
    if (static_cast<std::size_t>(column) >= f.size()) return {};
    const std::string& s = f[static_cast<std::size_t>(column)];
    // The fields hold only number text or "-", so widening byte by byte is enough.
    return std::u16string(s.begin(), s.end());
}

std::string pad_info_edit::CopyPadRows(const std::vector<int>& selected) const {
    std::vector<const pad_info_record*> chosen;
    for (int r : selected)
        if (r >= 0 && static_cast<std::size_t>(r) < rows_.size()) chosen.push_back(&rows_[static_cast<std::size_t>(r)]);
    // With no valid row selected, the whole list is copied in its present order; otherwise the
    // rows follow the order of selected.
    if (chosen.empty())
        for (const pad_info_record& r : rows_) chosen.push_back(&r);
    std::string text;
    for (const pad_info_record* r : chosen) {
        for (const std::string& f : fields(*r)) {
            text += f;
            text += '\t';
        }
        // Each field has already added its tab, so a line ends with a tab and then the newline.
        text += '\n';
    }
    return text;
}

bool pad_info_edit::CentreOnClickedPads(const std::vector<int>& selected) {
    if (rows_.empty()) return true;
    pad_info_record* first = nullptr;
    const int32_t n = links_.core->_getPadsInfo(links_.work, &first, ready_layer);
    // A different count means the list is out of date. The refill also resets the sorting, so the
    // caller's row numbers no longer apply and false tells it so.
    if (first == nullptr || n != static_cast<int32_t>(rows_.size())) {
        FillPadList();
        return false;
    }
    // first points into boardcore's buffer, so these writes reach it; clearing all flags drops the
    // previous selection.
    for (int32_t i = 0; i < n; ++i) first[i].flag = 0;
    double sx = 0.0, sy = 0.0;
    int taken = 0;
    for (int r : selected) {
        if (r < 0 || static_cast<std::size_t>(r) >= rows_.size()) continue;
        const pad_info_record& row = rows_[static_cast<std::size_t>(r)];
        // boardcore numbers its rows from 0 in buffer order.
        if (row.index >= 0 && row.index < n && first[row.index].index == row.index) {
            first[row.index].flag = 1;
        } else {
            // Slower search by ID, for a buffer whose numbering does not match its positions.
            for (int32_t i = 0; i < n; ++i)
                if (first[i].index == row.index) {
                    first[i].flag = 1;
                    break;
                }
        }
        sx += row.x;
        sy += row.y;
        ++taken;
    }
    // The old flags are gone by now, but the view does not move.
    if (taken == 0) return true;
    // The centre is the mean of the pad positions, not the middle of their extent: x values 1, 1
    // and 4 give 2.
    const double cx = sx / taken, cy = sy / taken;
    links_.core->_moveLPtoMiddle(links_.work, cx - centre_margin, cy - centre_margin, cx + centre_margin,
                                 cy + centre_margin);
    links_.core->_getPadsInfo(links_.work, nullptr, ready_layer);
    // Comes last, so the redraw follows both the new flags and the moved view.
    if (links_.redraw) links_.redraw();
    return true;
}
