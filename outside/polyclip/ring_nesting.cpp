/*
 * Splits rings into outers and holes by the sign of their area, finds an owner for each hole and
 * flattens the result into the output set. Rings are named throughout by their index in the input,
 * which the boxes, areas and owners share. A grid over the outers' boxes gives each hole a short
 * list, which a box test, a sort by area and point tests then narrow to one owner. Both the grid's
 * cells and the holes of each owner are laid out by counting first and filling one flat array
 * after.
 */
#include "ring_nesting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

namespace polyclip {
namespace {

using ClipperLib::cInt;
using ClipperLib::Path;

// The sides start inside out, so that the first point or box merged in sets all four.
struct ring_box {
    cInt xmin = std::numeric_limits<cInt>::max(), ymin = std::numeric_limits<cInt>::max();
    cInt xmax = std::numeric_limits<cInt>::min(), ymax = std::numeric_limits<cInt>::min();
    // Shared edges count as held, since a hole may touch its outer ring.
    bool holds(const ring_box& b) const { return b.xmin >= xmin && b.xmax <= xmax && b.ymin >= ymin && b.ymax <= ymax; }
};

ring_box box_of(const Path& p) {
    ring_box b;
    for (const auto& q : p) {
        b.xmin = std::min(b.xmin, q.X), b.xmax = std::max(b.xmax, q.X);
        b.ymin = std::min(b.ymin, q.Y), b.ymax = std::max(b.ymax, q.Y);
    }
    return b;
}

// Cells of the grid along each side: about one outer ring per cell, and
// never so many that a ring spanning the board fills memory.
constexpr size_t max_grid_side = 1024;

class outer_grid {
public:
    // The extent, side count and cell sizes must be set before the first visit(), which uses them
    // to turn a box into cells.
    outer_grid(const std::vector<ring_box>& boxes, const std::vector<size_t>& outers) {
        for (const size_t i : outers) {
            all_.xmin = std::min(all_.xmin, boxes[i].xmin), all_.xmax = std::max(all_.xmax, boxes[i].xmax);
            all_.ymin = std::min(all_.ymin, boxes[i].ymin), all_.ymax = std::max(all_.ymax, boxes[i].ymax);
        }
        // The root is cut to a whole number: 10 outer rings give a side of 3, so 9 cells.
        side_ = std::clamp<size_t>(static_cast<size_t>(std::sqrt(static_cast<double>(outers.size()))), 1, max_grid_side);
        cell_w_ = cell_size(all_.xmin, all_.xmax), cell_h_ = cell_size(all_.ymin, all_.ymax);
        // Two passes: count per cell, then fill one flat array.
        start_.assign(side_ * side_ + 1, 0);
        for (const size_t i : outers) visit(boxes[i], [&](size_t c) { ++start_[c + 1]; });
        // Turns counts into start offsets: cells holding 2, 0 and 1 rings make start_ 0, 2, 2, 3,
        // so cell 2 owns items_[2] alone.
        for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
        items_.resize(start_.back());
        // The fill positions move on as rings are written, so they are a copy; start_ has to keep
        // the offsets for near().
        std::vector<size_t> fill(start_.begin(), start_.end() - 1);
        for (const size_t i : outers) visit(boxes[i], [&](size_t c) { items_[fill[c]++] = i; });
    }

    // Outer rings whose box may hold the point's cell.
    std::span<const size_t> near(cInt x, cInt y) const {
        // A ring around the point has it inside its box, and cell() never falls as the coordinate
        // grows, so the ring was entered in the point's cell too. One cell is therefore enough,
        // and it lists no ring twice.
        if (items_.empty() || x < all_.xmin || x > all_.xmax || y < all_.ymin || y > all_.ymax) return {};
        const size_t c = cell(y, all_.ymin, cell_h_) * side_ + cell(x, all_.xmin, cell_w_);
        return std::span<const size_t>(items_).subspan(start_[c], start_[c + 1] - start_[c]);
    }

private:
    // The limits are inclusive, hence the 1 added: 0 to 299 over 3 cells gives a width of 100, and
    // 299 falls in cell 2. Converting before subtracting keeps a wide extent from overflowing
    // cInt, and the floor of 1 applies when there are more cells than units.
    double cell_size(cInt lo, cInt hi) const {
        return std::max(1.0, (static_cast<double>(hi) - static_cast<double>(lo) + 1) / static_cast<double>(side_));
    }
    size_t cell(cInt v, cInt lo, double size) const {
        const double k = std::floor((static_cast<double>(v) - static_cast<double>(lo)) / size);
        // Both ends are clamped, so that rounding in the division cannot give an index off the
        // grid.
        return std::min(static_cast<size_t>(std::max(k, 0.0)), side_ - 1);
    }
    template <class F>
    void visit(const ring_box& b, F&& f) const {
        // Both passes of the constructor go through here, so the cells counted and the cells
        // filled are the same.
        const size_t x0 = cell(b.xmin, all_.xmin, cell_w_), x1 = cell(b.xmax, all_.xmin, cell_w_);
        const size_t y0 = cell(b.ymin, all_.ymin, cell_h_), y1 = cell(b.ymax, all_.ymin, cell_h_);
        for (size_t y = y0; y <= y1; ++y)
            for (size_t x = x0; x <= x1; ++x) f(y * side_ + x);
    }

    ring_box all_;
    size_t side_ = 1;
    double cell_w_ = 1, cell_h_ = 1;
    std::vector<size_t> start_;
    std::vector<size_t> items_;
};

// 1 inside, 0 outside, judged at the first vertex of the hole that is not on
// the ring; a hole lying wholly on the ring counts as inside.
bool hole_inside(const Path& hole, const Path& ring) {
    for (const auto& q : hole) {
        // ClipperLib answers -1 for a point on the ring's edge, which decides nothing, so the next
        // vertex is asked.
        const int r = ClipperLib::PointInPolygon(q, ring);
        if (r != -1) return r == 1;
    }
    return true;
}

// Coordinates go out as x, y pairs in one flat list. The two arrays of the set run in parallel, so
// a ring and its flag are added together.
void push(const Path& ring, bool hole, polygon_set& out) {
    std::vector<double> xy;
    xy.reserve(ring.size() * 2);
    for (const auto& p : ring) {
        xy.push_back(static_cast<double>(p.X));
        xy.push_back(static_cast<double>(p.Y));
    }
    out.polygons.push_back(std::move(xy));
    out.holes.push_back(hole ? 1 : 0);
}

}  // namespace

polygon_set nest_rings(ClipperLib::Paths&& rings) {
    const size_t n = rings.size();
    std::vector<ring_box> boxes(n);
    std::vector<double> areas(n);
    std::vector<size_t> outers, holes;
    for (size_t i = 0; i < n; ++i) {
        // An empty ring is in neither list and so never reaches the output. This also lets the
        // code below read the first vertex of a hole unchecked.
        if (rings[i].empty()) continue;
        boxes[i] = box_of(rings[i]);
        areas[i] = ClipperLib::Area(rings[i]);
        (areas[i] >= 0 ? outers : holes).push_back(i);
    }
    // Owner of each hole; a hole no outer ring holds (which the clipper does
    // not give) stays on its own at the end rather than being lost.
    constexpr size_t none = std::numeric_limits<size_t>::max();
    std::vector<size_t> owner(n, none);
    if (!holes.empty() && !outers.empty()) {
        const outer_grid grid(boxes, outers);
        std::vector<size_t> candidates;
        for (const size_t h : holes) {
            candidates.clear();
            for (const size_t o : grid.near(rings[h][0].X, rings[h][0].Y))
                if (boxes[o].holds(boxes[h])) candidates.push_back(o);
            // Smallest area first, so the first ring that passes is the innermost one. Equal areas
            // fall back to the index, which keeps the result the same from run to run.
            std::sort(candidates.begin(), candidates.end(),
                      [&](size_t a, size_t b) { return areas[a] < areas[b] || (areas[a] == areas[b] && a < b); });
            for (size_t k = 0; k < candidates.size(); ++k) {
                // The last candidate is taken without a point test, so a lone candidate costs
                // none.
                if (k + 1 == candidates.size() || hole_inside(rings[h], rings[candidates[k]])) {
                    owner[h] = candidates[k];
                    break;
                }
            }
        }
    }
    // Holes grouped by owner, each group in output order.
    std::vector<size_t> first(n + 1, 0);
    // Counted one place up, so that the sum leaves the holes of ring i at first[i] up to first[i +
    // 1]. With 4 rings and holes 1 and 3 both owned by ring 2, first becomes 0, 0, 0, 2, 2.
    for (const size_t h : holes)
        if (owner[h] != none) ++first[owner[h] + 1];
    for (size_t i = 1; i <= n; ++i) first[i] += first[i - 1];
    std::vector<size_t> grouped(first.back());
    {
        std::vector<size_t> fill(first.begin(), first.end() - 1);
        for (const size_t h : holes)
            if (owner[h] != none) grouped[fill[owner[h]]++] = h;
    }
    polygon_set out;
    out.polygons.reserve(outers.size() + holes.size());
    out.holes.reserve(outers.size() + holes.size());
    for (const size_t o : outers) {
        push(rings[o], false, out);
        for (size_t k = first[o]; k < first[o + 1]; ++k) push(rings[grouped[k]], true, out);
    }
    for (const size_t h : holes)
        if (owner[h] == none) push(rings[h], true, out);
    return out;
}

}  // namespace polyclip
