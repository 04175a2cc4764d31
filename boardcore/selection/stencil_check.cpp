// The stencil opening check's engine: openings and pads as single-shape
// regions in two polycalc lists, the rules evaluated by polycalc, the
// offending shapes read back.
#include "selection/stencil_check.h"

#include <algorithm>
#include <iterator>

#include "document/bindings/polycalc_binding.h"
#include "model/gbr_layer.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"
#include "output/calc_shape_adders.h"

namespace dova::boardcore {

namespace {

// The layer's regions: multi-shape ones into side.several, the shapes of
// single-shape ones into list. False when the regions could not be built.
bool load_side(gbr_layer& layer, polycalc_api::list list, stencil_check_side& side) {
    layer.forget_regions();
    Tbase_shapeEx single;
    if (!layer.collect_region_outlines_split(single, side.several)) return false;
    for (int32_t i = 0; i < single.size(); ++i) add_shape_to_calc(list, single.at(i));
    return true;
}

}  // namespace

std::optional<stencil_check_findings> check_stencil_layers(gbr_layer& openings, gbr_layer& pads,
                                                           const stencil_check_rules& rules) {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto check = reinterpret_cast<polycalc_api::one_to_one_fn>(pc.one_to_one);
    if (!pc.create || !pc.destroy || !check) return std::nullopt;
    calc_list_handle opening_list(pc);
    calc_list_handle pad_list(pc);
    calc_list_handle opening_found(pc);
    calc_list_handle pad_found(pc);
    if (!opening_list.get() || !pad_list.get() || !opening_found.get() || !pad_found.get()) return std::nullopt;
    stencil_check_findings f;
    if (!load_side(openings, opening_list.get(), f.openings) || !load_side(pads, pad_list.get(), f.pads))
        return std::nullopt;
    uint32_t switches[6];
    std::copy(std::begin(rules.switches), std::end(rules.switches), switches);
    if (check(opening_list.get(), pad_list.get(), opening_found.get(), pad_found.get(), rules.safety_distance,
              rules.min_percent, rules.max_percent, switches) != 1)
        return std::nullopt;
    calc_list_read_outline(opening_found.get(), f.openings.found);
    calc_list_read_outline(pad_found.get(), f.pads.found);
    return f;
}

}  // namespace dova::boardcore
