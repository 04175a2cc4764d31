#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <vector>

// Answers "which of these boxes overlap this one" for many queries against
// one set of boxes, through a uniform grid of about one box per cell.
namespace polycalc {

// A box on the clip grid [micro-inch]; empty until a point is added.
struct clip_box {
    double xmin = std::numeric_limits<double>::infinity(), ymin = std::numeric_limits<double>::infinity();
    double xmax = -std::numeric_limits<double>::infinity(), ymax = -std::numeric_limits<double>::infinity();
    void add(double x, double y) {
        xmin = std::min(xmin, x), xmax = std::max(xmax, x);
        ymin = std::min(ymin, y), ymax = std::max(ymax, y);
    }
    bool empty() const { return !(xmin <= xmax); }
    bool overlaps(const clip_box& b) const {
        return !(xmin > b.xmax || b.xmin > xmax || ymin > b.ymax || b.ymin > ymax);
    }
};

// The cell, of `count` along an axis, of a place k cells from the axis's low
// end: the floor of k, at most the last cell. Huge values scaled onto the
// grid reach infinity, and an extent that does makes its cells infinitely
// wide, so places along that axis come out 0 or NaN, whose cast would be
// undefined: NaN goes to the first cell with the rest, so each box still
// covers every cell between its ends.
inline size_t cell_along(double k, size_t count) {
    const double f = std::floor(k);
    if (!(f > 0.0)) return 0;
    return f < static_cast<double>(count - 1) ? static_cast<size_t>(f) : count - 1;
}

class box_grid {
public:
    explicit box_grid(std::span<const clip_box> boxes);
    // The same grid built in steps of a few thousand boxes, asking go_on
    // after each: a million boxes take a good part of a second. Null once
    // go_on answers false.
    static std::unique_ptr<box_grid> make(std::span<const clip_box> boxes, const std::function<bool()>& go_on);
    // Runs job(i) for every i below count, perhaps on several threads at
    // once; false when a job answered false or the work is to stop.
    using runner = std::function<bool(size_t count, const std::function<bool(size_t)>& job)>;
    // The same grid built in `ways` runs of the boxes side by side through
    // `run`, each run counting and entering its own boxes: a million boxes
    // on one thread held up every worker of a union. Null once a run
    // answered false.
    static std::unique_ptr<box_grid> make(std::span<const clip_box> boxes, const runner& run, size_t ways);
    // True when a box of the set overlaps b (touching counts).
    bool any_overlaps(const clip_box& b) const;
    // The positions of the boxes overlapping b (touching counts), ascending,
    // into out.
    void overlapping(const clip_box& b, std::vector<size_t>& out) const;

private:
    box_grid() = default;
    // False when go_on stopped it, the grid then unusable.
    bool fill(std::span<const clip_box> boxes, const std::function<bool()>& go_on);
    bool fill_in_runs(std::span<const clip_box> boxes, const runner& run, size_t ways);
    // The cells' count and size for boxes within all_.
    void size_cells(size_t boxes);
    // Calls f(cell) for every cell the box covers.
    template <class F>
    void each_cell(const clip_box& b, F&& f) const {
        for (size_t y = row(b.ymin), y1 = row(b.ymax); y <= y1; ++y)
            for (size_t x = column(b.xmin), x1 = column(b.xmax); x <= x1; ++x) f(y * side_ + x);
    }
    size_t column(double x) const;
    size_t row(double y) const;

    std::span<const clip_box> boxes_;
    clip_box all_;
    size_t side_ = 1;
    double cell_w_ = 1, cell_h_ = 1;
    std::vector<size_t> start_;  // per cell, into items_; one more at the end
    std::vector<size_t> items_;
};

}  // namespace polycalc
