#include "union/box_grid.h"

#include <algorithm>
#include <cmath>

namespace polycalc {
namespace {

// Cells per side at most: a box that spans the board is entered in every
// cell, so the side stays small enough for that to be cheap.
constexpr size_t max_side = 512;
// Boxes a step of building handles between two looks at go_on.
constexpr size_t boxes_per_step = 16384;

}  // namespace

box_grid::box_grid(std::span<const clip_box> boxes) { fill(boxes, {}); }

std::unique_ptr<box_grid> box_grid::make(std::span<const clip_box> boxes, const std::function<bool()>& go_on) {
    std::unique_ptr<box_grid> grid(new box_grid);
    if (!grid->fill(boxes, go_on)) return nullptr;
    return grid;
}

bool box_grid::fill(std::span<const clip_box> boxes, const std::function<bool()>& go_on) {
    boxes_ = boxes;
    // Calls f(i) for every box, asking go_on between steps.
    auto each_box = [&](auto&& f) {
        for (size_t first = 0; first < boxes.size(); first += boxes_per_step) {
            if (first > 0 && go_on && !go_on()) return false;
            for (size_t i = first, end = std::min(boxes.size(), first + boxes_per_step); i < end; ++i) f(i);
        }
        return true;
    };
    const bool bounded = each_box([&](size_t i) {
        const clip_box& b = boxes[i];
        if (b.empty()) return;
        all_.add(b.xmin, b.ymin);
        all_.add(b.xmax, b.ymax);
    });
    if (!bounded) return false;
    if (all_.empty()) return true;
    size_cells(boxes.size());
    // Count per cell, then fill one flat array.
    start_.assign(side_ * side_ + 1, 0);
    const bool counted = each_box([&](size_t i) {
        if (!boxes[i].empty()) each_cell(boxes[i], [&](size_t c) { ++start_[c + 1]; });
    });
    if (!counted) return false;
    for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    items_.resize(start_.back());
    std::vector<size_t> fill(start_.begin(), start_.end() - 1);
    return each_box([&](size_t i) {
        if (!boxes[i].empty()) each_cell(boxes[i], [&](size_t c) { items_[fill[c]++] = i; });
    });
}

void box_grid::size_cells(size_t boxes) {
    side_ = std::clamp<size_t>(static_cast<size_t>(std::sqrt(static_cast<double>(boxes))), 1, max_side);
    cell_w_ = std::max((all_.xmax - all_.xmin) / static_cast<double>(side_), 1.0);
    cell_h_ = std::max((all_.ymax - all_.ymin) / static_cast<double>(side_), 1.0);
}

std::unique_ptr<box_grid> box_grid::make(std::span<const clip_box> boxes, const runner& run, size_t ways) {
    std::unique_ptr<box_grid> grid(new box_grid);
    if (!grid->fill_in_runs(boxes, run, ways)) return nullptr;
    return grid;
}

// Each run takes a stretch of the boxes: its counts per cell become, in
// turn, where its boxes go in each cell, after those of the runs before it,
// so every cell lists its boxes in ascending order as the one-thread fill
// lists them.
bool box_grid::fill_in_runs(std::span<const clip_box> boxes, const runner& run, size_t ways) {
    boxes_ = boxes;
    const size_t runs = std::clamp<size_t>(boxes.size() / boxes_per_step, 1, std::max<size_t>(ways, 1));
    const auto stretch = [&](size_t j) {
        return std::pair(boxes.size() * j / runs, boxes.size() * (j + 1) / runs);
    };
    std::vector<clip_box> bounds(runs);
    if (!run(runs, [&](size_t j) {
            const auto [first, end] = stretch(j);
            for (size_t i = first; i < end; ++i) {
                if (boxes[i].empty()) continue;
                bounds[j].add(boxes[i].xmin, boxes[i].ymin);
                bounds[j].add(boxes[i].xmax, boxes[i].ymax);
            }
            return true;
        }))
        return false;
    // Minima and maxima come out the same in any order.
    for (const clip_box& b : bounds)
        if (!b.empty()) all_.add(b.xmin, b.ymin), all_.add(b.xmax, b.ymax);
    if (all_.empty()) return true;
    size_cells(boxes.size());
    const size_t cells = side_ * side_;
    std::vector<std::vector<size_t>> at(runs);
    if (!run(runs, [&](size_t j) {
            at[j].assign(cells, 0);
            const auto [first, end] = stretch(j);
            for (size_t i = first; i < end; ++i)
                if (!boxes[i].empty()) each_cell(boxes[i], [&](size_t c) { ++at[j][c]; });
            return true;
        }))
        return false;
    start_.assign(cells + 1, 0);
    for (size_t c = 0, next = 0; c < cells; ++c) {
        start_[c] = next;
        for (size_t j = 0; j < runs; ++j) {
            const size_t n = at[j][c];
            at[j][c] = next;
            next += n;
        }
        start_[c + 1] = next;
    }
    items_.resize(start_.back());
    return run(runs, [&](size_t j) {
        const auto [first, end] = stretch(j);
        for (size_t i = first; i < end; ++i)
            if (!boxes[i].empty()) each_cell(boxes[i], [&](size_t c) { items_[at[j][c]++] = i; });
        return true;
    });
}

size_t box_grid::column(double x) const { return cell_along((x - all_.xmin) / cell_w_, side_); }

size_t box_grid::row(double y) const { return cell_along((y - all_.ymin) / cell_h_, side_); }

bool box_grid::any_overlaps(const clip_box& b) const {
    if (items_.empty() || b.empty() || !all_.overlaps(b)) return false;
    for (size_t y = row(b.ymin), y1 = row(b.ymax); y <= y1; ++y)
        for (size_t x = column(b.xmin), x1 = column(b.xmax); x <= x1; ++x) {
            const size_t c = y * side_ + x;
            for (size_t k = start_[c]; k < start_[c + 1]; ++k)
                if (boxes_[items_[k]].overlaps(b)) return true;
        }
    return false;
}

void box_grid::overlapping(const clip_box& b, std::vector<size_t>& out) const {
    out.clear();
    if (items_.empty() || b.empty() || !all_.overlaps(b)) return;
    const size_t rows = row(b.ymax) - row(b.ymin) + 1, columns = column(b.xmax) - column(b.xmin) + 1;
    if (2 * rows * columns >= side_ * side_) {
        // Half the grid or more (a pour's piece spans the board): one pass
        // over the boxes finds them in order, where the cells would meet
        // most boxes once and the long ones many times, then sort them all.
        for (size_t i = 0; i < boxes_.size(); ++i)
            if (!boxes_[i].empty() && boxes_[i].overlaps(b)) out.push_back(i);
        return;
    }
    for (size_t y = row(b.ymin), y1 = row(b.ymax); y <= y1; ++y)
        for (size_t x = column(b.xmin), x1 = column(b.xmax); x <= x1; ++x) {
            const size_t c = y * side_ + x;
            for (size_t k = start_[c]; k < start_[c + 1]; ++k)
                if (boxes_[items_[k]].overlaps(b)) out.push_back(items_[k]);
        }
    // A box spanning several cells is met in each.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace polycalc
