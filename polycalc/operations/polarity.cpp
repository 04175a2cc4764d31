#include "operations/polarity.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "list/primitives.h"
#include "operations/subtract.h"
#include "union/box_grid.h"

namespace polycalc {
namespace {

bool is_thin(const calc_shape& s) {
    return (s.type == CALC_LINE && s.line.width < thin_stroke_width) ||
           (s.type == CALC_ARC && s.arc.width < thin_stroke_width);
}

// Copies any kind; an arc polyline, which has no outline to cut, is copied
// whole.
shape_ptr copy_of(const calc_shape& s) {
    if (s.type != CALC_ARC_POLYLINE) return calc_shape_copy(s);
    shape_ptr c = make_arc_polyline(s.vertices);
    c->tag = s.tag;
    return c;
}

// The pieces of `shape` after one clear shape, by their relation.
bool cut_by(const calc_shape& shape, const calc_shape& clear, std::vector<shape_ptr>& out, double tolerance) {
    switch (calc_shapes_relation(shape, clear)) {
    case 0:
        out.push_back(copy_of(shape));
        return true;
    case 1:
        return subtract_shape(shape, clear, out);
    case 3:
        return split_shape_at(shape, clear, out, tolerance);
    default:  // inside the clear shape: erased
        return true;
    }
}

// The clear shapes of a list, found by their boxes: a dark shape is cut only
// by the clear shapes after it whose box meets its own, which leaves the
// result as cutting by every later clear shape would (a disjoint clear
// shape only copies), without pairing every dark shape with every clear one.
class clear_index {
public:
    explicit clear_index(const std::vector<calc_shape*>& shapes) : shapes_(shapes), boxes_(shapes.size()) {
        calc_box extent;
        size_t count = 0;
        for (size_t i = 0; i < shapes.size(); ++i) {
            boxes_[i] = calc_shape_box(*shapes[i]);
            if (shapes[i]->tag >= 0) continue;
            if (!usable(boxes_[i])) {
                unbounded_.push_back(i);
                continue;
            }
            extent.add(boxes_[i]);
            ++count;
        }
        // A grid cell holds about one clear shape; a shape much larger than a
        // cell would be entered in very many cells and is tested on its own.
        const double cells_per_side = std::sqrt(static_cast<double>(std::max<size_t>(count, 1)));
        const double wide_x = wide_cells * (extent.xmax - extent.xmin) / cells_per_side;
        const double wide_y = wide_cells * (extent.ymax - extent.ymin) / cells_per_side;
        std::vector<clip_box> grid_boxes;
        for (size_t i = 0; i < shapes.size(); ++i) {
            const calc_box& b = boxes_[i];
            if (shapes[i]->tag >= 0 || !usable(b)) continue;
            if (b.xmax - b.xmin > wide_x || b.ymax - b.ymin > wide_y) {
                wide_.push_back(i);
            } else {
                gridded_.push_back(i);
                grid_boxes.push_back(on_grid(b));
            }
        }
        grid_boxes_ = std::move(grid_boxes);
        grid_.emplace(grid_boxes_);
    }

    // The clear shapes after position k that may touch the shape at k, in
    // the order the resolution takes them: from the end of the list.
    void after(size_t k, std::vector<calc_shape*>& near) {
        near.clear();
        picked_.clear();
        calc_box query = boxes_[k];
        if (usable(query)) {
            query.grow(piece_margin);
            grid_->overlapping(on_grid(query), hits_);
            for (size_t h : hits_)
                if (gridded_[h] > k) picked_.push_back(gridded_[h]);
            for (size_t i : wide_)
                if (i > k && overlap(query, boxes_[i])) picked_.push_back(i);
        } else {
            for (size_t i : gridded_)
                if (i > k) picked_.push_back(i);
            for (size_t i : wide_)
                if (i > k) picked_.push_back(i);
        }
        for (size_t i : unbounded_)
            if (i > k) picked_.push_back(i);
        std::sort(picked_.begin(), picked_.end(), std::greater<>());
        for (size_t i : picked_) near.push_back(shapes_[i]);
    }

private:
    // Pieces cut from a dark shape may reach past its box by the flattening
    // of their arcs; the search box is grown by this much [inch] so that a
    // clear shape meeting only such a piece is still offered.
    static constexpr double piece_margin = 1e-3;
    static constexpr double wide_cells = 8.0;
    static constexpr double micro_inch = 1e6;

    // A box that is not finite places its shape nowhere: that shape is
    // offered to every query, and a dark one meets every clear shape.
    static bool usable(const calc_box& b) {
        return std::isfinite(b.xmin) && std::isfinite(b.xmax) && std::isfinite(b.ymin) && std::isfinite(b.ymax) &&
               !b.is_empty();
    }
    static bool overlap(const calc_box& a, const calc_box& b) {
        return !(a.xmin > b.xmax || b.xmin > a.xmax || a.ymin > b.ymax || b.ymin > a.ymax);
    }
    // The grid works in micro-inches; scaling keeps every overlap.
    static clip_box on_grid(const calc_box& b) {
        clip_box c;
        c.add(b.xmin * micro_inch, b.ymin * micro_inch);
        c.add(b.xmax * micro_inch, b.ymax * micro_inch);
        return c;
    }

    const std::vector<calc_shape*>& shapes_;
    std::vector<calc_box> boxes_;
    std::vector<size_t> gridded_;  // grid entry -> position in the list
    std::vector<size_t> wide_, unbounded_;
    std::vector<clip_box> grid_boxes_;
    std::optional<box_grid> grid_;
    std::vector<size_t> hits_, picked_;
};

}  // namespace

bool cut_dark_by_clears(const calc_shape& dark, shape_set clears, std::vector<shape_ptr>& pieces, double tolerance) {
    // Clear shapes inside the dark one are taken after the others, so the
    // partial cuts, which need no splitting, come first.
    std::vector<const calc_shape*> order, enclosed;
    for (const calc_shape* c : clears) (calc_shapes_relation(dark, *c) == 3 ? enclosed : order).push_back(c);
    order.insert(order.end(), enclosed.begin(), enclosed.end());
    std::vector<shape_ptr> current;
    bool started = false;
    for (const calc_shape* c : order) {
        std::vector<shape_ptr> next;
        if (!started) {
            if (!cut_by(dark, *c, next, tolerance)) return false;
            started = true;
        } else {
            for (const auto& p : current)
                if (!cut_by(*p, *c, next, tolerance)) return false;
        }
        current = std::move(next);
        if (current.empty()) break;  // erased
    }
    if (!started) current.push_back(copy_of(dark));
    for (auto& p : current) pieces.push_back(std::move(p));
    return true;
}

bool resolve_list_polarity(shape_set source, std::vector<shape_ptr>& result, calc_progress_callback progress,
                           double tolerance) {
    std::vector<calc_shape*> others;
    std::vector<shape_ptr> thin;
    for (calc_shape* s : source) {
        const bool dark = s->tag >= 0;
        if (is_thin(*s) || s->type == CALC_ARC_POLYLINE) {
            if (dark) thin.push_back(copy_of(*s));
        } else {
            others.push_back(s);
        }
    }
    clear_index clears(others);
    std::vector<shape_ptr> out;
    std::vector<calc_shape*> near;
    const size_t n = others.size();
    const size_t step = (n + 99) / 100;
    size_t counter = 0;
    for (size_t k = n; k-- > 0;) {
        if (++counter == step) {
            if (progress) progress(static_cast<uint32_t>(100 * k / n), static_cast<uint32_t>(100 * k % n), 0);
            counter = 0;
        }
        calc_shape* s = others[k];
        if (s->tag < 0) continue;
        clears.after(k, near);
        if (near.empty()) {
            out.push_back(copy_of(*s));
        } else if (!cut_dark_by_clears(*s, near, out, tolerance)) {
            return false;
        }
    }
    for (auto& s : out) result.push_back(std::move(s));
    for (auto& s : thin) result.push_back(std::move(s));
    return true;
}

}  // namespace polycalc
