// Joining the selected strokes of each layer into paths: strokes of one
// aperture and width whose ends meet become one path, as one undo step.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "document/history/action_recording.h"
#include "document/work/pcb_work.h"
#include "model/gbr_dcode.h"
#include "model/gbr_item_trace.h"
#include "model/item_shapes.h"
#include "model/shape_traces.h"

namespace dova::boardcore {

namespace {

// Neighbouring widths of the sorted strokes further apart than this [in]
// start a new group; closer ones share a pen.
constexpr double same_width_in = 1e-9;

// The selected strokes of the layer, each once, in list order. The items'
// scratch marks say which were found (a table of a large layer's strokes
// would cost a cache miss per item).
item_list selected_strokes(const gbr_layer& l) {
    std::vector<gbr_item*> found;
    l.collect_stroked_traces(found);
    for (const auto& sub : l.sublayers)
        for (const item_ptr& item : sub->items) item->mark = 0;
    for (gbr_item* item : found) item->mark = 1;
    item_list out;
    out.reserve(found.size());
    for (const auto& sub : l.sublayers)
        for (const item_ptr& item : sub->items)
            if (item->mark == 1) {
                item->mark = 0;
                out.push_back(item);
            }
    return out;
}

// Groups of strokes drawn with one aperture at one width. The strokes are
// sorted by the exact key (aperture, then width), ties by list order, and
// the sorted run is cut wherever the aperture changes or neighbouring widths
// differ by more than same_width_in: a tolerance inside the sort itself
// would not be an ordering.
std::vector<item_list> group_by_aperture_width(const item_list& strokes) {
    std::vector<double> width(strokes.size());
    for (size_t i = 0; i < strokes.size(); ++i) width[i] = stroke_width(static_cast<const gbr_item_trace&>(*strokes[i]));
    std::vector<size_t> order(strokes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    const auto aperture = [&](size_t i) { return reinterpret_cast<uintptr_t>(strokes[i]->dcode); };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (aperture(a) != aperture(b)) return aperture(a) < aperture(b);
        if (width[a] != width[b]) return width[a] < width[b];
        return a < b;
    });
    std::vector<item_list> groups;
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t i = order[k];
        const bool joins = k > 0 && aperture(order[k - 1]) == aperture(i) &&
                           std::fabs(width[i] - width[order[k - 1]]) <= same_width_in;
        if (!joins) groups.emplace_back();
        groups.back().push_back(strokes[i]);
    }
    return groups;
}

}  // namespace

void pcb_work::join_connected_lines(double tolerance) {
    if (!(tolerance > 0.0) || !std::isfinite(tolerance)) return;
    action_recording recording(*this);
    edit_step* step = nullptr;
    for (const layer_ptr& l : layers) {
        const item_list strokes = selected_strokes(*l);
        if (strokes.size() < 2) continue;
        bool changed = false;
        for (item_list& group : group_by_aperture_width(strokes)) {
            if (group.size() < 2) continue;
            Tbase_shapeEx paths;
            items_to_shapes(std::span<const item_ptr>(group), paths);
            if (!paths.join_paths(tolerance)) continue;
            // The group's list order, so that undo puts each stroke back in
            // its place.
            edit_change taken = taken_out_from(l, group);
            l->remove_items(nullptr, group);
            item_list made;
            take_shapes_as_traces(paths, made);
            gbr_dcode* const aperture = group.front()->dcode;
            for (const item_ptr& item : made) {
                item->dcode = aperture;
                item->dcode_number = aperture ? aperture->number() : 0;
                item->update_bounds();
            }
            l->first_sublayer().add_items(made);
            changed = true;
            if (!step) step = history.begin_step();
            step->changes.push_back(std::move(taken));
            step->changes.push_back(added_at(l, std::move(made)));
        }
        if (changed) l->note_items_edited();
    }
}

}  // namespace dova::boardcore
