// The board as it will be made: the material layer "FR-4" computed from the
// outline layers, and the found-parts layer.
#include "output/operations/board_material.h"

#include <algorithm>
#include <map>

#include "document/work/pcb_work.h"
#include "model/shape_traces.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"
#include "output/calc_shape_adders.h"

namespace dova::boardcore {

namespace {

constexpr uint32_t layer_kind_board_material = 41;
constexpr uint32_t layer_kind_gerber_outline = 60;
constexpr uint32_t layer_kind_find_parts = 601;
constexpr const char* board_material_layer_name = "FR-4";
constexpr const char* find_parts_layer_name = "FindParts";
// A cut-out this wide or high [in] is a window in the panel whose inside is
// drawn for itself; a smaller one is a hole, cut out whole.
constexpr double large_cut_out_in = 1.0;

double width_of(const geo_rect& b) { return b.x2 - b.x1; }
double height_of(const geo_rect& b) { return b.y2 - b.y1; }

// The group number of each region's outer contour (0: it made no object).
bool outer_contour_groups(const std::vector<Tbase_shapeEx>& regions, std::vector<uint32_t>& groups) {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    if (!pc.create || !pc.destroy || !pc.set_tag) return false;
    calc_list_handle list(pc);
    if (!list.get()) return false;
    // Each region's outer contour under a tag of its own (index + 1), so the
    // objects can be traced back to their regions.
    for (size_t i = 0; i < regions.size(); ++i) {
        if (regions[i].size() == 0) continue;
        pc.set_tag(list.get(), static_cast<int32_t>(i + 1));
        add_grown_shape_to_calc(list.get(), regions[i].at(0), 0.0);
    }
    std::vector<calc_tag_group> runs;
    if (!calc_list_tag_groups(list.get(), runs)) return false;
    groups = groups_of_tags(runs, regions.size());
    return true;
}

void lend(Tbase_shapeEx& result, const shape_value& shape, int32_t tag) {
    result.set_current_tag(tag);
    result.add_lent(shape);
}

}  // namespace

bool board_material_outline(const std::vector<Tbase_shapeEx>& regions, Tbase_shapeEx& result) {
    std::vector<uint32_t> groups;
    if (!outer_contour_groups(regions, groups)) return false;
    // Members per group in region order; a region whose contour made no
    // object stands alone (a key of its own below every group number).
    std::map<int64_t, std::vector<size_t>> members;
    for (size_t i = 0; i < regions.size(); ++i) {
        if (regions[i].size() == 0) continue;
        const int64_t key = groups[i] != 0 ? static_cast<int64_t>(groups[i]) : -1 - static_cast<int64_t>(i);
        members[key].push_back(i);
    }
    for (const auto& [key, list] : members) {
        size_t main = list.front();
        double widest = width_of(regions[main].at(0).get_bounds());
        for (const size_t i : list) {
            const double w = width_of(regions[i].at(0).get_bounds());
            if (w > widest) main = i, widest = w;
        }
        // The board first, then what is cut out of it.
        const Tbase_shapeEx& board = regions[main];
        if (board.size() == 1) lend(result, board.at(0), 1);
        for (int32_t k = 1; k < board.size(); ++k) lend(result, board.at(k), 1);
        for (const size_t i : list) {
            if (i == main) continue;
            const Tbase_shapeEx& r = regions[i];
            lend(result, r.at(0), -1);
            const geo_rect box = r.at(0).get_bounds();
            if (r.size() < 2 || (width_of(box) < large_cut_out_in && height_of(box) < large_cut_out_in)) continue;
            for (int32_t k = 1; k < r.size(); ++k) {
                const auto& tags = r.tags();
                const int32_t own = static_cast<size_t>(k) < tags.size() ? tags[static_cast<size_t>(k)] : 1;
                lend(result, r.at(k), own < 0 ? 1 : -1);
            }
        }
    }
    return true;
}

int32_t pcb_work::show_fr4_layer(int32_t show) {
    if (!fr4_layer) {
        fr4_layer = std::make_unique<gbr_layer>(board_material_layer_name, &shared_dcode_table);
        fr4_layer->kind = layer_kind_board_material;
        fr4_layer->visible = 0;
    }
    if (show == 1)
        compute_fr4_layer();
    else
        fr4_layer->visible = 0;
    return 1;
}

void pcb_work::compute_fr4_layer() {
    if (!fr4_layer) show_fr4_layer(0);  // made, empty and hidden
    fr4_layer->clear();
    // Without polycalc no outline can be read: nothing is shown rather than
    // a rectangle that claims the outline gave no shape.
    if (bind_polycalc() != 0) {
        fr4_layer->visible = 0;
        return;
    }
    item_list traces;
    for (const layer_ptr& l : layers) {
        if (l->kind != layer_kind_gerber_outline) continue;
        std::vector<Tbase_shapeEx> regions;
        if (!l->collect_region_outlines_each(regions)) continue;
        Tbase_shapeEx material;
        if (!board_material_outline(regions, material)) continue;
        material.remove_empty();
        shapes_to_traces(material, traces);
        // The result lends the regions' shapes: let go of them before the
        // regions go.
        material.forget_all();
    }
    if (!traces.empty()) {
        fr4_layer->first_sublayer().add_items(traces);
    } else {
        // No outline shape: the board's extents stand for it. A board
        // without items has none.
        const geo_rect e = compute_extents();
        if (e.x1 <= e.x2 && e.y1 <= e.y2) {
            const geo_point corners[] = {{e.x1, e.y1}, {e.x2, e.y1}, {e.x2, e.y2}, {e.x1, e.y2}};
            fr4_layer->first_sublayer().add_polygon(polarity_dark, corners, 4);
        }
    }
    fr4_layer->visible = 1;
}

gbr_layer* pcb_work::find_parts_layer() {
    const auto first = [&]() -> gbr_layer* {
        for (const layer_ptr& l : layers)
            if (l->kind == layer_kind_find_parts) return l.get();
        return nullptr;
    };
    if (gbr_layer* l = first()) return l;
    if (add_layer(find_parts_layer_name, static_cast<int32_t>(layer_kind_find_parts)) < 0) return nullptr;
    // add_layer appends, but keep the found-parts layer last whatever came
    // along with it.
    const auto it =
        std::find_if(layers.begin(), layers.end(), [](const layer_ptr& l) { return l->kind == layer_kind_find_parts; });
    std::rotate(it, it + 1, layers.end());
    return first();
}

}  // namespace dova::boardcore
