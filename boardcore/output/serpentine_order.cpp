// Row-by-row (serpentine) visiting order of points.
#include "output/serpentine_order.h"

#include <algorithm>

namespace dova::boardcore {

bool compare_y_ascending(const point_order_record& a, const point_order_record& b) {
    return a.y != b.y ? a.y < b.y : a.index < b.index;
}
bool compare_x_ascending(const point_order_record& a, const point_order_record& b) {
    return a.x != b.x ? a.x < b.x : a.index < b.index;
}
// Only the coordinate is reversed; equal ones still go by rising index, so this is not the
// ascending order read backwards.
bool compare_y_descending(const point_order_record& a, const point_order_record& b) {
    return a.y != b.y ? a.y > b.y : a.index < b.index;
}
bool compare_x_descending(const point_order_record& a, const point_order_record& b) {
    return a.x != b.x ? a.x > b.x : a.index < b.index;
}

bool order_points_serpentine(std::vector<point_order_record>& records, int32_t direction, int32_t axis,
                             int32_t mode, double row_tolerance) {
    if (direction < 0 || direction > 3) return false;
    const bool rows = axis == 0;
    using compare = bool (*)(const point_order_record&, const point_order_record&);
    // Grouping below compares neighbours only, so it needs the whole list sorted along the
    // grouping coordinate first.
    std::sort(records.begin(), records.end(), rows ? compare_y_ascending : compare_x_ascending);

    // Group boundaries: each group is [starts[g], starts[g + 1]).
    std::vector<size_t> starts;
    for (size_t i = 0; i < records.size(); ++i) {
        const double here = rows ? records[i].y : records[i].x;
        const double before = i == 0 ? 0.0 : (rows ? records[i - 1].y : records[i - 1].x);
        // Measured from the previous record, not the group's first: with tolerance 1, y values 0,
        // 0.8, 1.6 and 3 give the groups {0, 0.8, 1.6} and {3}, hence starts 0, 3 and 4.
        if (i == 0 || here - before > row_tolerance) starts.push_back(i);
    }
    // The end mark closes the last group. Without records it is the only entry, so groups is 0 and
    // the loop below does nothing.
    starts.push_back(records.size());
    const size_t groups = starts.size() - 1;

    // Rows: direction bit 0 starts at the last row, bit 1 runs the first one
    // downwards; columns read the two bits the other way round.
    const bool backward = rows ? (direction & 1) != 0 : (direction & 2) != 0;
    const bool first_descending = rows ? (direction & 2) != 0 : (direction & 1) != 0;
    const compare up = rows ? compare_x_ascending : compare_y_ascending;
    const compare down = rows ? compare_x_descending : compare_y_descending;

    std::vector<point_order_record> sorted;
    // Leaves records empty for refilling, while sorted keeps the order that starts refers to.
    sorted.swap(records);
    records.reserve(sorted.size());
    for (size_t k = 0; k < groups; ++k) {
        const size_t g = backward ? groups - 1 - k : k;
        // Alternation follows the visiting position k, not the group number g. Three rows with
        // direction 3 and mode 0 are visited as g 2 descending, 1 ascending, 0 descending.
        const bool descending = (mode == 1 || k % 2 == 0) ? first_descending : !first_descending;
        auto first = sorted.begin() + static_cast<std::ptrdiff_t>(starts[g]);
        auto last = sorted.begin() + static_cast<std::ptrdiff_t>(starts[g + 1]);
        std::sort(first, last, descending ? down : up);
        records.insert(records.end(), first, last);
    }
    return true;
}

}  // namespace dova::boardcore
