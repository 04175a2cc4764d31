#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The cells an object covers, row by row. Cell (i, j) is the unit square
// centred on the whole point (i, j); a cell counts as covered when the
// object meets it, borders included, so footprints of objects that touch
// always share or neighbour a cell.
namespace gapraster {

struct cell_span {
    int32_t x0 = 0;
    int32_t x1 = 0;  // inclusive
};

class footprint {
public:
    footprint(int32_t columns, int32_t rows);

    void clear();
    // Covered cells of a filled polygon (any orientation, self-crossing
    // filled by the non-zero rule), of a disc, a rectangle, and a band
    // around the segment with round or square ends.
    void add_polygon(std::span<const double> xy);
    void add_disc(double x, double y, double radius);
    void add_rect(double x1, double y1, double x2, double y2);
    void add_band(double x1, double y1, double x2, double y2, double width, bool round_ends);

    // Sorts and merges the spans of every touched row.
    void finish();
    // Rows holding spans, ascending (after finish).
    const std::vector<int32_t>& touched_rows() const { return touched_; }
    const std::vector<cell_span>& row(int32_t y) const { return rows_[static_cast<size_t>(y)]; }
    bool empty() const { return touched_.empty(); }

    // Replaces `out` with this footprint grown by r cells in x and y
    // (a square neighbourhood, so it holds every cell within distance r).
    void dilate_into(int32_t r, footprint& out) const;

    int32_t columns() const { return columns_; }
    int32_t rows() const { return rows_count_; }

private:
    // Covers cells whose squares meet x in [xa, xb] on row y; clipped to the grid.
    void add_range(int32_t y, double xa, double xb);
    void add_cells(int32_t y, int32_t x0, int32_t x1);
    void add_segment_cells(double x0, double y0, double x1, double y1);

    int32_t columns_;
    int32_t rows_count_;
    std::vector<std::vector<cell_span>> rows_;
    std::vector<int32_t> touched_;
    std::vector<double> crossings_scratch_;
    std::vector<int> winding_scratch_;
};

}  // namespace gapraster
