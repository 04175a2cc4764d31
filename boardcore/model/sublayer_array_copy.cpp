// Array copies of a sub-layer's selection: a grid of moved clones, or
// copies turned about a centre, which come out as traces of the items'
// outline shapes.
#include <algorithm>
#include <climits>

#include "geometry/shape_list.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_sublayer.h"
#include "model/item_shapes.h"
#include "model/shape_traces.h"
#include "model/sublayer_edit_p.h"
#include "model/sublayer_input_p.h"

namespace dova::boardcore {

namespace {

constexpr int32_t array_grid = 0;
constexpr int32_t array_turned_by_step = 1;
constexpr int32_t array_turned_around = 2;

// A count given as a double: +0.5, then truncated; below 0 (or NaN) gives
// 0, and the result stays an int32.
int32_t rounded_count(double value) {
    const double r = value + 0.5;
    if (!(r >= 0.0)) return 0;
    if (r >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(r);
}

void add_grid_copies(const item_list& sources, double a, double b, double c, double d, item_list& made) {
    const int32_t columns = std::max(1, rounded_count(c));
    const int32_t rows = std::max(1, rounded_count(d));
    for (int32_t i = 0; i < columns; ++i) {
        for (int32_t j = 0; j < rows; ++j) {
            if (i == 0 && j == 0) continue;
            for (const item_ptr& item : sources) {
                item_ptr copy = item->clone();
                copy->move({i * a, j * b});
                copy->update_bounds();
                made.push_back(std::move(copy));
            }
        }
    }
}

// Copy i (1 .. n-1) of the sources' shapes turned by i * step degrees about
// the centre, as traces by the shape trace rule (clear for a negative tag).
void add_turned_copies(const item_list& sources, geo_point centre, double step, int32_t n, item_list& made) {
    Tbase_shapeEx shapes;
    items_to_shapes(std::span<const item_ptr>(sources), shapes);
    shapes.remove_empty();  // texts have no outline
    shapes.move_by({-centre.x, -centre.y});
    for (int32_t i = 1; i < n; ++i) {
        Tbase_shapeEx turned;
        for (int32_t k = 0; k < shapes.size(); ++k) {
            shape_value copy = shapes.at(k).clone();
            copy.rotate(i * step);
            copy.move_by(centre);
            const size_t at = static_cast<size_t>(k);
            turned.set_current_tag(at < shapes.tags().size() ? shapes.tags()[at] : shapes.current_tag());
            turned.add_shape(std::move(copy));
        }
        take_shapes_as_traces(turned, made);
    }
}

}  // namespace

void gbr_sublayer::array_copy_selected(int32_t type, double a, double b, double c, double d, item_list& out) {
    if (!all_finite({a, b, c, d})) return;
    // Each selected item once, in selection order: a repeated entry must
    // not give two copies at one place.
    const item_list sources = ranked_items(*this, rank_selection(*this));
    if (sources.empty()) return;
    item_list made;
    if (type == array_grid) {
        add_grid_copies(sources, a, b, c, d, made);
    } else if (type == array_turned_by_step || type == array_turned_around) {
        const int32_t n = rounded_count(d);
        if (n < 2) return;
        const double step = type == array_turned_by_step ? c : 360.0 / n;
        add_turned_copies(sources, {a, b}, step, n, made);
    }
    add_items(made);
    out.insert(out.end(), made.begin(), made.end());
}

}  // namespace dova::boardcore
