/*
 * Estimates how many points a drawing's entities and nested blocks will cost before they are
 * drawn. block_point_counter walks a block recursively, charging plain entities through
 * entity_points and inserts as cells times the inner block's points. Sums and products that could
 * run away stick at the largest value, so a huge drawing cannot wrap round to a small figure.
 */
#include "cad_budget.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <variant>

#include "cad_convert.h"
#include "cad_curves.h"

namespace dova::cad {

namespace {

constexpr uint64_t saturated = std::numeric_limits<uint64_t>::max();
// An ellipse is drawn in 5 degree steps: 72 steps and both ends.
constexpr uint64_t ellipse_points = 74;

}  // namespace

uint64_t saturating_add(uint64_t a, uint64_t b) {
    uint64_t r = 0;
    return __builtin_add_overflow(a, b, &r) ? saturated : r;
}

uint64_t saturating_mul(uint64_t a, uint64_t b) {
    uint64_t r = 0;
    return __builtin_mul_overflow(a, b, &r) ? saturated : r;
}

uint64_t entity_points(const dxf::dxf_entity& entity) {
    return std::visit(
        [](const auto& e) -> uint64_t {
            using T = std::decay_t<decltype(e)>;
            // A type without a branch here counts 0, so a new entity type that draws needs its
            // own.
            if constexpr (std::is_same_v<T, dxf::dxf_line>) return 2;
            else if constexpr (std::is_same_v<T, dxf::dxf_arc> || std::is_same_v<T, dxf::dxf_circle> ||
                               std::is_same_v<T, dxf::dxf_text> || std::is_same_v<T, dxf::dxf_mtext>)
                return 1;
            else if constexpr (std::is_same_v<T, dxf::dxf_ellipse>) return ellipse_points;
            else if constexpr (std::is_same_v<T, dxf::dxf_solid>) return 4;
            else if constexpr (std::is_same_v<T, dxf::dxf_lwpolyline> || std::is_same_v<T, dxf::dxf_polyline>)
                return e.vertices.size() + 1;
            else if constexpr (std::is_same_v<T, dxf::dxf_spline>)
                return std::max<uint64_t>(e.control_points.size() + e.fit_points.size() + 1, spline_samples);
            else if constexpr (std::is_same_v<T, dxf::dxf_hatch>) {
                // Each boundary vertex and edge, a spline edge's control and fit points.
                uint64_t n = 0;
                for (const dxf::dxf_hatch_loop& l : e.loops) {
                    // The extra one keeps even an empty loop from being free; a loop of four edges
                    // and no vertices counts 5.
                    n = saturating_add(n, l.vertices.size() + l.edges.size() + 1);
                    for (const dxf::dxf_hatch_edge& edge : l.edges)
                        n = saturating_add(n, edge.control_points.size() + edge.fit_points.size());
                }
                return n;
            } else return 0;  // inserts are charged by their block; the rest draw nothing
        },
        entity);
}

uint64_t insert_cells(const dxf::dxf_insert& insert) {
    // Without this test a negative count would turn into a huge unsigned number in the casts
    // below.
    if (insert.columns <= 0 || insert.rows <= 0) return 0;
    return static_cast<uint64_t>(insert.columns) * static_cast<uint64_t>(insert.rows);
}

uint64_t block_point_counter::count(const dx_ifaceBlock& block, std::size_t depth) {
    if (const auto known = known_.find(&block); known != known_.end()) return known->second;
    // The depth test comes first so that a block refused for depth is never left marked in
    // counting_. Neither refusal is stored in known_, so the block can still be counted elsewhere.
    if (depth >= max_insert_depth || !counting_.insert(&block).second) return 0;
    uint64_t total = 0;
    for (const dxf::dxf_entity& e : block.entities) {
        total = saturating_add(total, entity_points(e));
        const auto* insert = std::get_if<dxf::dxf_insert>(&e);
        if (!insert) continue;
        const dx_ifaceBlock* inner = drawing_.find_block(insert->block);
        if (!inner || insert_cells(*insert) == 0) continue;
        // With two lines in the inner block and a 10 by 10 array, this adds 100 * 4 = 400.
        total = saturating_add(total, saturating_mul(insert_cells(*insert), count(*inner, depth + 1)));
    }
    counting_.erase(&block);
    known_.emplace(&block, total);
    return total;
}

}  // namespace dova::cad
