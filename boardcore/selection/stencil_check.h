#pragma once

#include <cstdint>
#include <optional>

#include "geometry/shape_list.h"

namespace dova::boardcore {

class gbr_layer;

// What the stencil opening check gives for each side (openings, pads): the
// regions made of two or more shapes, which take no part in the rules and
// are copied as they are, and the single-shape regions that broke a rule
// (tags 1 to 6 by the rule's place in the switch order, as polycalc
// flags them).
struct stencil_check_side {
    Tbase_shapeEx several;
    Tbase_shapeEx found;
};
struct stencil_check_findings {
    stencil_check_side openings;
    stencil_check_side pads;
};

// The rules' settings. Percentages are of an area; switches in rule order:
// extra opening, missing opening, split opening, merged opening, size
// ratio, safety distance (non-zero: on).
struct stencil_check_rules {
    double safety_distance = 0.0;  // [in]
    double min_percent = 0.0;
    double max_percent = 0.0;
    uint32_t switches[6] = {};
};

// Splits both layers into regions (their cached regions dropped first) and
// has polycalc check every single-shape opening against every single-shape
// pad. Nothing when a layer's regions could not be built or polycalc is
// missing or failed.
std::optional<stencil_check_findings> check_stencil_layers(gbr_layer& openings, gbr_layer& pads,
                                                           const stencil_check_rules& rules);

}  // namespace dova::boardcore
