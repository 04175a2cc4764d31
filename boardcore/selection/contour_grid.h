#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/geo_types.h"

namespace dova::boardcore {

// The grid correction of pads found on a camera image: control points
// measured on a distorted grid are taken as the corners of cells of a
// regular grid of a given pitch, and a point inside (or beyond) a measured
// cell is carried to the same place of its regular cell. Lengths in inches.

// Control points whose y values lie within this distance of each other
// belong to one row. One value for the process; every grid built sets it to
// pitch x 0.2, and it keeps the last value set.
inline constexpr double grid_row_tolerance_at_load = 0.11811023622047245;  // 3 mm
inline constexpr double grid_row_tolerance_per_pitch = 0.2;
double grid_row_tolerance();
void set_grid_row_tolerance(double tolerance);

// A point joins the row being cut when its x is greater than the previous
// point's or within this distance of it [in].
inline constexpr double grid_row_join_tolerance = 0.001;
// A cell edge shorter than this across its interpolation direction [in]
// gives no usable cell.
inline constexpr double grid_min_cell_extent = 1e-5;

// The turn [deg] that straightens a board measured at angle [deg]: minus
// the difference between the angle and its nearest quarter turn (angles
// within 0.01 of 0 give 0). The angle must be finite.
double straightening_rotation(double angle);

// Rows of control points, each sorted by x; every row holds the same number
// of points.
class control_grid {
public:
    enum class status { built, uneven_rows, degenerate };

    // Sorts the points (rows by y, cut where neighbours lie further apart
    // than the row tolerance, which is first set to pitch x 0.2; each row by
    // x) and cuts them into rows. uneven_rows when two rows differ in
    // length; degenerate for fewer than two rows or two points a row, a
    // point or pitch that is not finite, a pitch not above 0, or a cell
    // narrower or lower than grid_min_cell_extent (its formulas would divide
    // by nothing). Only a built grid maps points.
    status build(std::span<const geo_point> points, double pitch);

    // Where a point of the measured board lands on the regular grid, whose
    // origin is the first point of the first row; nullopt when the point
    // lies beyond the first row and before the first column (it keeps its
    // place). The first case that applies, in this order: inside a cell
    // (row pairs, then cells, in order), before the first column, after the
    // last column, before the first row, after the last row, beyond the
    // first column's last corner, the last corner, and the first row's last
    // corner.
    std::optional<geo_point> map(geo_point p) const;

    const std::vector<std::vector<geo_point>>& rows() const { return rows_; }

private:
    struct cell {
        geo_point a, b, c, d;  // row r-1 column c-1, row r-1 column c, row r column c, row r column c-1
    };
    // Cell (row pair rr, cell cc).
    cell at(size_t rr, size_t cc) const;
    std::optional<geo_point> map_inside(geo_point p) const;
    std::optional<geo_point> map_outside(geo_point p) const;

    std::vector<std::vector<geo_point>> rows_;
    geo_point ref_{};
    double pitch_ = 0;
    // Per row: the least and greatest y; per row pair and cell the least
    // and greatest x of its corners. Each runs in order, so the cells whose
    // box holds a point form one range, found by binary search.
    std::vector<double> row_min_y_, row_max_y_;
    std::vector<std::vector<double>> cell_min_x_, cell_max_x_;
};

}  // namespace dova::boardcore
