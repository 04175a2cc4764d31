#include "operations/polarity.h"

#include "operations/subtract.h"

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
    std::vector<shape_ptr> out;
    std::vector<calc_shape*> clears;
    const size_t n = others.size();
    const size_t step = (n + 99) / 100;
    size_t counter = 0;
    for (size_t k = n; k-- > 0;) {
        if (++counter == step) {
            if (progress) progress(static_cast<uint32_t>(100 * k / n), static_cast<uint32_t>(100 * k % n), 0);
            counter = 0;
        }
        calc_shape* s = others[k];
        if (s->tag < 0) {
            clears.push_back(s);
        } else if (clears.empty()) {
            out.push_back(copy_of(*s));
        } else if (!cut_dark_by_clears(*s, clears, out, tolerance)) {
            return false;
        }
    }
    for (auto& s : out) result.push_back(std::move(s));
    for (auto& s : thin) result.push_back(std::move(s));
    return true;
}

}  // namespace polycalc
