#pragma once

#include <cstdint>
#include <vector>

namespace dova::boardcore {

// A point to visit and where it came from (its position in the caller's list).
struct point_order_record {
    double x = 0.0;
    double y = 0.0;
    int32_t index = 0;
};

// Strict orders by one coordinate; equal coordinates fall back to the index
// so that every run gives the same visiting order.
bool compare_y_ascending(const point_order_record& a, const point_order_record& b);
bool compare_x_ascending(const point_order_record& a, const point_order_record& b);
bool compare_y_descending(const point_order_record& a, const point_order_record& b);
bool compare_x_descending(const point_order_record& a, const point_order_record& b);

// Puts the records into rows (axis 0: grouped by y, each row ordered by x)
// or columns (other axis: grouped by x, ordered by y) and emits the groups
// one after the other. Consecutive sorted coordinates at most
// row_tolerance apart share a group, so a group may span more than it.
// Mode 1 runs every group the same way, any other mode alternates.
// direction 0 to 3 picks which group comes first and which way the first
// runs: for rows 1 starts at the last row and 2 runs the first row
// downwards; for columns 1 runs the first column downwards and 2 starts at
// the last column; 3 does both. Another direction is refused: false, the
// records unchanged.
bool order_points_serpentine(std::vector<point_order_record>& records, int32_t direction, int32_t axis,
                             int32_t mode, double row_tolerance);

}  // namespace dova::boardcore
